/*
 * Waits on the local machine for one browser redirect and passes it to a handler, or passes
 * nothing when the time runs out. Call start() before redirectURI(), because the port is known
 * only then. Each connection checks the request and claims a flag shared with its owner; the first
 * to claim it sends the address to finish() on the main queue. The handler is emptied as it is
 * used, so it runs at most once.
 */
#include "platform/services/LoopbackRedirect.h"

#include "platform/core/DispatchQueue.h"
#include "platform/crypto/RandomBytes.h"
#include "platform/foundation/Base64.h"
#include "platform/http/HttpServer.h"

#include <atomic>

namespace plat::services {

namespace {

std::shared_ptr<plat::http::HttpResponse> page(const std::string& text, int status) {
    std::string html = "<!DOCTYPE html><html><body><p>" + text + "</p></body></html>";
    return plat::http::HttpResponse::data(
        plat::Data(html.begin(), html.end()), status,
        {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}});
}

}  // namespace

// Holds its owner weakly, because the owner holds the server, whose factory makes these
// connections. The state and flag are its own copies, so it can answer even when the owner is
// gone.
class LoopbackRedirect::Connection : public plat::http::HttpConnection {
public:
    Connection(std::weak_ptr<LoopbackRedirect> owner, std::string state, std::shared_ptr<std::atomic<bool>> used)
        : m_owner(std::move(owner)), m_state(std::move(state)), m_used(std::move(used)) {}

    bool supportsMethod(const std::string& method, const std::string&) override { return method == "GET"; }

    std::shared_ptr<plat::http::HttpResponse> responseFor(const std::string&, const std::string& uri) override {
        // The request gives only path and query, so a host is put in front to make a full address
        // that can be parsed.
        auto url = plat::URL::parse("http://127.0.0.1" + uri);
        if (!url || url->path() != kPath) {
            return page("Not found.", 404);
        }
        auto parameters = this->parameters();
        // Checked before the flag is claimed, so a request with a missing or wrong state gets 400
        // and the right one can still follow.
        if (auto state = parameters.find("state"); state == parameters.end() || state->second != m_state) {
            return page("This sign-in request is not the one the app is waiting for.", 400);
        }
        // exchange() returns the old value: the first valid request sees false and goes on, a
        // repeat sees true and gets 410.
        if (m_used->exchange(true)) {
            return page("This sign-in has already been used.", 410);
        }
        plat::DispatchQueue::main().async([owner = m_owner, redirect = *url] {
            if (auto self = owner.lock()) {
                self->finish(redirect);
            }
        });
        return page("You can close this window and return to the app.", 200);
    }

private:
    std::weak_ptr<LoopbackRedirect> m_owner;
    std::string m_state;
    std::shared_ptr<std::atomic<bool>> m_used;
};

std::shared_ptr<LoopbackRedirect> LoopbackRedirect::create(Handler handler, double timeout) {
    return std::shared_ptr<LoopbackRedirect>(new LoopbackRedirect(std::move(handler), timeout));
}

// The 24 random bytes become 32 base64url characters, new for each listener.
LoopbackRedirect::LoopbackRedirect(Handler handler, double timeout)
    : m_handler(std::move(handler)), m_timeout(timeout), m_state(plat::base64URLEncode(plat::randomBytes(24))) {}

LoopbackRedirect::~LoopbackRedirect() {
    cancel();
}

std::optional<plat::Error> LoopbackRedirect::start() {
    m_server = plat::http::HttpServer::create();
    m_server->setBindAddress("127.0.0.1");
    // Port 0 lets the system choose a free port, which is read back after the start.
    m_server->setPort(0);
    m_server->setPeerFilter([](const std::string& host) { return host == "127.0.0.1"; });
    m_server->setConnectionFactory([weak = weak_from_this(), state = m_state, used = m_used] {
        return std::make_shared<Connection>(weak, state, used);
    });
    if (auto error = m_server->start()) {
        m_server.reset();
        return error;
    }
    m_port = m_server->listeningPort();
    // The timer is not stopped when a redirect arrives; it then finds the handler already emptied.
    plat::DispatchQueue::main().after(m_timeout, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->finish(std::nullopt);
        }
    });
    return std::nullopt;
}

std::string LoopbackRedirect::redirectURI() const {
    return m_port ? "http://127.0.0.1:" + std::to_string(m_port) + kPath : "";
}

bool LoopbackRedirect::isListening() const {
    return m_server && m_server->isRunning();
}

void LoopbackRedirect::cancel() {
    m_handler = nullptr;
    // Once used, the server stops by itself after the answer has left.
    if (m_server && !m_used->exchange(true)) {
        m_server->stop();
    }
}

void LoopbackRedirect::finish(const std::optional<plat::URL>& redirect) {
    // Needed for the time-out, where no request has claimed the flag: a redirect that comes late
    // is then refused.
    m_used->store(true);
    if (!redirect && m_server) {
        m_server->stop();
    } else if (m_server) {
        // The browser's answer is still on its way out: stop once it has had time to leave.
        plat::DispatchQueue::main().after(kCloseDelay, [server = m_server] { server->stop(); });
    }
    // Taken out before the call, since the handler may cancel or release this listener.
    auto handler = std::move(m_handler);
    m_handler = nullptr;
    if (handler) {
        handler(redirect);
    }
}

}  // namespace plat::services
