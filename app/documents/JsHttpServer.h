#pragma once
// The web-page proxy that each sending browser runs: an HTTP server on a port the system picks,
// announced as "_http._tcp.", whose JsHTTPConnections fetch pages for the browser's pages and
// relay their media callbacks. Making a server installs a new empty page cache for the whole
// process; releasing any server drops it. While started, a repeating 5 s run-loop timer on the
// starting thread's run loop removes expired pages, and keeps the server alive until stop().
//
// Only peers at a loopback address, at one of this computer's own addresses or at the connected
// receiver's address are served; every other connection is closed unread.

#include "platform/http/HttpServer.h"
#include "platform/net/NetworkInterface.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class Timer;
}
namespace plat::net {
class ServicePublisher;
}

class JsHttpServer : public std::enable_shared_from_this<JsHttpServer> {
public:
    static constexpr double kCleanInterval = 5.0;
    static constexpr const char* kServiceType = "_http._tcp.";
    using Addresses = std::map<std::string, std::string>;

    static std::shared_ptr<JsHttpServer> create();
    ~JsHttpServer();
    JsHttpServer(const JsHttpServer&) = delete;
    JsHttpServer& operator=(const JsHttpServer&) = delete;

    // A failure to listen is not reported: the port then reads 0.
    void start();
    void stop();
    bool isRunning() const;
    uint16_t listeningPort() const;
    std::shared_ptr<plat::Timer> cleanTask() const;

    // "http://<address>:<port>", the address from getIPAddress(true), an IPv6 one in brackets.
    std::string getServerUrl() const;
    // The first present address of the Wi-Fi, cellular and second interface (see
    // addressInterfaceNames), each IPv4 first or IPv6 first; "0.0.0.0" when none is.
    std::string getIPAddress(bool preferIPv4) const;
    void cleanExpiredCache();

    // "<interface>/ipv4" and "<interface>/ipv6" for each listed interface, the last address of a
    // family winning, IPv6 without its zone; none when nothing is listed.
    static std::optional<Addresses> getIPAddresses(const std::vector<plat::net::NetworkInterface>& interfaces);
    static std::string getIPAddress(bool preferIPv4, const std::optional<Addresses>& addresses,
                                    const std::vector<std::string>& interfaceNames);
    static std::string serverUrl(const std::string& host, uint16_t port);
    // The Wi-Fi interface, then those named by the settings "cellularInterface" and
    // "secondInterface"; an absent one is left out.
    static std::vector<std::string> addressInterfaceNames();
    static bool admitsPeer(const std::string& host);

private:
    JsHttpServer();

    std::shared_ptr<plat::http::HttpServer> m_server;
    std::shared_ptr<plat::Timer> m_cleanTask;  // while started
    std::shared_ptr<plat::net::ServicePublisher> m_publisher;
};
