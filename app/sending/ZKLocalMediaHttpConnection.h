#pragma once
// A connection of a transmitter's media file server, through which a receiver fetches the local
// file being played: "GET /LocalVideo.html?location=<path>" answers with that file, byte ranges
// included. The location, once given, stays with the connection for its later requests that carry
// none. Only the file and host of the server's ZKLocalMediaShare are served: another file named
// by "location" and every request from another host get 404. Other requests of the allowed host
// are served from the document root.
//
// A GET is refused (405) when it declares a body of kMaxGetBodyLength bytes or more. Subclasses
// name the receiver kind and change nothing else; make their factory with connectionClass<T>().

#include "app/sending/ZKLocalMediaShare.h"
#include "platform/foundation/URL.h"
#include "platform/http/HttpConnection.h"
#include "platform/http/HttpServer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class ZKLocalMediaHttpConnection : public plat::http::HttpConnection {
public:
    static constexpr const char* kLocalVideoPath = "/LocalVideo.html";
    static constexpr uint64_t kMaxGetBodyLength = 50;

    // Its hooks only look the file up: they never wait.
    explicit ZKLocalMediaHttpConnection(std::shared_ptr<const ZKLocalMediaShare> share) : m_share(std::move(share)) {
        setQuickHooks(true);
    }

    // The factory of a server whose connections are `Connection`s sharing `share`.
    template <typename Connection>
    static plat::http::HttpServer::ConnectionFactory connectionClass(std::shared_ptr<const ZKLocalMediaShare> share) {
        return [share = std::move(share)] { return std::make_shared<Connection>(share); };
    }

    // "http://<address>:<port>/LocalVideo.html?location=<path>", the path escaped as a query value
    // so that "&", "+", "#", "?" and "%" in a file name reach the server as they are.
    static std::string localVideoURL(const std::string& address, uint16_t port, const std::string& path);

    // Like every hook, on the server's connection queue.
    std::optional<plat::URL> mediaLocation() const { return m_mediaLocation; }
    void setMediaLocation(std::optional<plat::URL> location) { m_mediaLocation = std::move(location); }

    bool supportsMethod(const std::string& method, const std::string& path) override;
    void prepareForBody(uint64_t /*contentLength*/) override {}
    std::shared_ptr<plat::http::HttpResponse> responseFor(const std::string& method, const std::string& uri) override;

private:
    std::shared_ptr<const ZKLocalMediaShare> m_share;
    std::optional<plat::URL> m_mediaLocation;
};
