#pragma once
// The HTTP client, on libcurl. Requests run on one worker thread of the client; each completes
// once, on its request's completion queue (main by default), with the response or an error of
// kHttpErrorDomain saying what failed: status, content type, transport, time-out or cancelled.
// Connect and total time-outs count on plat::Clock from the call. Only http and https are spoken,
// redirects included. HTTPS peers are checked against the system's authorities, or only against
// the PEM bundle named by the setting "httpsCAFile" when it is set.

#include "platform/foundation/SettingKeys.h"
#include "platform/http/HttpClientRequest.h"
#include "platform/http/HttpClientResponse.h"

#include <memory>
#include <string>

namespace plat::http {

inline const std::string kHttpsCAFileSetting{plat::SettingKeys::httpsCAFile.name()};

class HttpTask {
public:
    virtual ~HttpTask() = default;
    // Completes the request with the Cancelled error unless it has completed already.
    virtual void cancel() = 0;
};

class HttpClient {
public:
    static std::shared_ptr<HttpTask> send(HttpClientRequest request, HttpCompletion completion);
    // Waits for the answer on the calling thread (never the completion queue, which is not used).
    static HttpResult sendSynchronously(HttpClientRequest request);
};

}  // namespace plat::http
