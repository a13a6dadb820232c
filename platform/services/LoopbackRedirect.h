#pragma once
// A one-shot listener for a browser redirect on 127.0.0.1. It serves one path on a port the system
// chooses and takes the first request there whose "state" matches its own, answering a short page;
// later requests are refused and it stops listening kCloseDelay seconds later. A request with
// another state or to another path is refused and it goes on waiting.
// After `timeout` seconds of clock time without that request it stops and reports nothing. The
// handler runs once, on the main queue, with the address that was requested.

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plat::http {
class HttpServer;
}

namespace plat::services {

class LoopbackRedirect : public std::enable_shared_from_this<LoopbackRedirect> {
public:
    static constexpr double kDefaultTimeout = 300.0;
    static constexpr double kCloseDelay = 2.0;
    static inline const std::string kPath = "/callback";
    // Nothing when the wait timed out.
    using Handler = std::function<void(const std::optional<plat::URL>& redirect)>;

    static std::shared_ptr<LoopbackRedirect> create(Handler handler, double timeout = kDefaultTimeout);
    ~LoopbackRedirect();

    // Starts listening and the time-out.
    std::optional<plat::Error> start();
    const std::string& state() const { return m_state; }
    // "http://127.0.0.1:<port>/callback" once started (also after it stopped).
    std::string redirectURI() const;
    bool isListening() const;
    // Stops listening (after a used one's answer has left); the handler is not called.
    void cancel();

private:
    LoopbackRedirect(Handler handler, double timeout);
    // On the main queue: the first call wins.
    void finish(const std::optional<plat::URL>& redirect);

    class Connection;
    Handler m_handler;
    double m_timeout;
    std::string m_state;
    uint16_t m_port = 0;
    std::shared_ptr<std::atomic<bool>> m_used = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<plat::http::HttpServer> m_server;
};

}  // namespace plat::services
