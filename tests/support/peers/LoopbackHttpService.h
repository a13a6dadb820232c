#pragma once
// An HTTP service for tests on 127.0.0.1 and a free port: every request is recorded, then answered
// by the handler (on the server's connection queue; no answer gives 404). The fakes of the web
// services the app talks to are built on it. Readers may call from any thread.

#include "platform/foundation/Value.h"
#include "platform/http/HttpResponse.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat::http {
class HttpServer;
}

namespace support {

struct RecordedRequest {
    std::string method;
    std::string uri;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first field of that name, compared without case.
    std::optional<std::string> header(const std::string& name) const;
    // The query's pairs, percent-decoded; a later pair wins.
    std::map<std::string, std::string> query() const;
    // The body read as form fields, the same way.
    std::map<std::string, std::string> form() const;
};

class LoopbackHttpService {
public:
    using Handler = std::function<std::shared_ptr<plat::http::HttpResponse>(const RecordedRequest&)>;

    explicit LoopbackHttpService(Handler handler);
    ~LoopbackHttpService();
    LoopbackHttpService(const LoopbackHttpService&) = delete;
    LoopbackHttpService& operator=(const LoopbackHttpService&) = delete;

    uint16_t port() const;
    // "http://127.0.0.1:<port>"
    std::string baseURL() const;
    std::vector<RecordedRequest> requests() const;
    // The recorded requests to one path.
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    // Waits for the answers being made; later requests are neither recorded nor handled.
    void stop();

    static std::shared_ptr<plat::http::HttpResponse> json(const plat::Value& value, int status = 200);
    static std::shared_ptr<plat::http::HttpResponse> text(const std::string& body, int status = 200,
                                                          const std::string& contentType = "text/plain");

    class Connection;

private:
    struct Gate;
    void record(const RecordedRequest& request);

    Handler m_handler;
    std::shared_ptr<Gate> m_gate;
    std::shared_ptr<plat::http::HttpServer> m_server;
    mutable std::mutex m_mutex;  // guards m_requests
    std::vector<RecordedRequest> m_requests;
};

// Splits "a=1&b=2" into decoded pairs; a later pair wins, a piece without "=" has an empty value.
std::map<std::string, std::string> decodePairs(const std::string& text);

}  // namespace support
