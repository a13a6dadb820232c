#pragma once
// One connection of an HttpServer. A server makes one per accepted socket through its factory;
// subclasses override the hooks to serve their own requests. The server reads one request at a
// time: it asks supportsMethod() (405 with "Connection: close" when not), hands the body to
// processBodyData() piece by piece when expectsRequestBody() (the server skips it otherwise),
// then writes what responseFor() returns (no response: 404 with an empty body).
//
// Every hook of the connections of one server runs on that server's serial connection queue, so
// one connection's hooks never run at the same time. A connection whose hooks never wait for
// another thread says so with setQuickHooks(): a request of it without a body then holds an idle
// queue from the server's I/O thread for its hooks, sparing two thread hand-overs. By default GET
// and HEAD are supported and serve files under the document root; POST and PUT expect a body,
// which is kept in request().

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/http/HttpQuery.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/HttpResponse.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace plat::http {

namespace detail {
class HttpSession;
}

class HttpConnection {
public:
    static constexpr double kDefaultReadHeaderTimeout = 30.0;

    virtual ~HttpConnection() = default;

    virtual bool supportsMethod(const std::string& method, const std::string& path);
    virtual bool expectsRequestBody(const std::string& method);
    // Called before the first piece of a body.
    virtual void prepareForBody(uint64_t /*contentLength*/) {}
    virtual void processBodyData(const Data& chunk);
    virtual std::shared_ptr<HttpResponse> responseFor(const std::string& method, const std::string& uri);
    // The socket closed: `error` is empty after a normal end or a local stop.
    virtual void didClose(const std::optional<Error>& /*error*/) {}

    // Seconds the first line of each request may take to arrive; negative waits without limit.
    double readHeaderTimeout() const { return m_readHeaderTimeout; }
    void setReadHeaderTimeout(double seconds) { m_readHeaderTimeout = seconds; }

    const HttpRequest& request() const { return m_request; }
    // The current request's query parameters (see HttpQuery.h).
    QueryParameters parameters() const { return queryParametersOf(m_request.uri); }
    HttpRequest& request() { return m_request; }
    // Set before the connection is served (in its constructor or factory).
    void setQuickHooks(bool quick) { m_quickHooks = quick; }
    bool hasQuickHooks() const { return m_quickHooks; }

    const std::string& peerHost() const { return m_peerHost; }
    uint16_t peerPort() const { return m_peerPort; }
    const std::filesystem::path& documentRoot() const { return m_documentRoot; }

    // The file under the document root that a request path names, or none when the path is
    // malformed, leaves the root or names no regular file.
    std::optional<std::filesystem::path> fileForPath(const std::string& path) const;

private:
    friend class detail::HttpSession;
    std::atomic<double> m_readHeaderTimeout{kDefaultReadHeaderTimeout};
    HttpRequest m_request;
    bool m_quickHooks = false;
    std::string m_peerHost;
    uint16_t m_peerPort = 0;
    std::filesystem::path m_documentRoot;
};

}  // namespace plat::http
