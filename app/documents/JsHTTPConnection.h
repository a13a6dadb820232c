#pragma once
// One connection of the web-page proxy. Only GET is served (anything else gets 405). A request
// either reports a page's media item ("action=callback" with "src", "page", "title", "image" and
// optionally "sid": kJSHttpServerCallbackNotification is posted on this connection's queue) or
// asks for the bytes of another address ("url", optionally kept for "zk_cached_expired" seconds).
// Every other request, and every callback, gets the server's 404. The origin is fetched without
// blocking the server's other connections.

#include "app/documents/CachedObject.h"
#include "platform/http/HttpConnection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

inline const std::string kJSHttpServerCallbackNotification = "kJSHttpServerCallbackNotification";
// User-info key of the notification: the callback record as compact UTF-8 JSON (plat::Data).
inline const std::string kJSHttpServerUserInfoJson = "kJSHttpServerUserInfoJson";

class JsHTTPConnection : public plat::http::HttpConnection {
public:
    static constexpr const char* kUserAgent =
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_9) AppleWebKit/537.71 (KHTML, like Gecko) Version/7.0 "
        "Safari/537.71";
    static constexpr double kFetchTimeout = 60.0;
    static constexpr uint64_t kMaxOriginBytes = uint64_t(8) << 20;
    using DataCompletion = std::function<void(CachedObject::Bytes)>;

    bool supportsMethod(const std::string& method, const std::string& path) override;
    std::shared_ptr<plat::http::HttpResponse> responseFor(const std::string& method, const std::string& uri) override;

    // GETs an http or https address with the desktop user agent; the body whatever the status,
    // or none when no answer came (or it was larger than kMaxOriginBytes). Completes on a global
    // queue.
    static void getDataFromURL(const std::string& url, DataCompletion completion);
    // The address to fetch for a "url" value: decoded once more, then the characters that may
    // not stand in a URL escaped again; none when it does not decode.
    static std::optional<std::string> originURL(const std::string& url);

private:
    void postCallback(const plat::http::QueryParameters& parameters);
};
