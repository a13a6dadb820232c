/*
 * Turns a handler function into a recording HTTP server on loopback. A connection passes the gate,
 * records its request with the service, calls the handler and falls back to 404 when that gives
 * nothing. The gate is shared with the connections, so it outlives the service and lets late ones
 * be turned away with 503. Stopping closes the gate, waits until the answers under way are
 * finished, and only then stops the server. Query strings and form bodies are decoded by the same
 * pair splitter.
 */
#include "tests/support/peers/LoopbackHttpService.h"

#include "platform/foundation/URL.h"
#include "platform/http/HttpServer.h"

#include <strings.h>

#include <condition_variable>
#include <stdexcept>

namespace support {

// "a=1&b=x+y&a=2&c" gives a="2", b="x y" and c="". Empty pieces, as in "a=1&&b=2", are skipped.
std::map<std::string, std::string> decodePairs(const std::string& text) {
    std::map<std::string, std::string> pairs;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('&', at);
        std::string piece = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        size_t equals = piece.find('=');
        auto decode = [](std::string part) {
            for (char& c : part) {
                // Done before percent-decoding, so that an encoded plus, "%2B", stays a plus.
                c = c == '+' ? ' ' : c;
            }
            // Text that can't be percent-decoded is kept as it is, apart from the replaced pluses.
            return plat::URL::percentDecode(part).value_or(part);
        };
        if (!piece.empty()) {
            // Only the first "=" separates: "a=b=c" gives a="b=c". Without one, `equals` is npos
            // and the whole piece is the name.
            pairs[decode(piece.substr(0, equals))] =
                equals == std::string::npos ? "" : decode(piece.substr(equals + 1));
        }
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    return pairs;
}

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

std::map<std::string, std::string> RecordedRequest::query() const {
    size_t mark = uri.find('?');
    return mark == std::string::npos ? std::map<std::string, std::string>{} : decodePairs(uri.substr(mark + 1));
}

std::map<std::string, std::string> RecordedRequest::form() const {
    return decodePairs(body);
}

// Answers still being made when the service stops are waited for; later ones never reach it.
struct LoopbackHttpService::Gate {
    // Guards `open` and `answering` together; stop() relies on seeing both in step.
    std::mutex mutex;
    std::condition_variable idle;
    bool open = true;
    int answering = 0;
};

class LoopbackHttpService::Connection : public plat::http::HttpConnection {
public:
    // Takes its own share of the gate because the owner may be gone by the time a request comes;
    // m_owner is touched only after the gate has let the request in.
    explicit Connection(LoopbackHttpService* owner) : m_owner(owner), m_gate(owner->m_gate) {}
    bool supportsMethod(const std::string&, const std::string&) override { return true; }
    bool expectsRequestBody(const std::string& method) override { return method != "GET" && method != "HEAD"; }
    std::shared_ptr<plat::http::HttpResponse> responseFor(const std::string& method, const std::string& uri) override {
        {
            // The check and the count happen under one lock. Otherwise stop() could see zero
            // answers in between and let the owner go while this one still uses it.
            std::lock_guard lock(m_gate->mutex);
            if (!m_gate->open) {
                return text("stopped", 503);
            }
            ++m_gate->answering;
        }
        // Counts down in a destructor, so an exception from the handler can't leave stop() waiting
        // forever.
        struct Done {
            Gate& gate;
            ~Done() {
                std::lock_guard lock(gate.mutex);
                if (--gate.answering == 0) {
                    gate.idle.notify_all();
                }
            }
        } done{*m_gate};
        RecordedRequest recorded{method, uri, request().path, request().headers, request().bodyString()};
        // Recorded before the handler runs, so a handler that reads requests() finds its own
        // request there. No lock is held while it runs.
        m_owner->record(recorded);
        auto response = m_owner->m_handler ? m_owner->m_handler(recorded) : nullptr;
        return response ? response : text("not found", 404);
    }

private:
    LoopbackHttpService* m_owner;
    std::shared_ptr<Gate> m_gate;
};

LoopbackHttpService::LoopbackHttpService(Handler handler)
    : m_handler(std::move(handler)), m_gate(std::make_shared<Gate>()) {
    // The gate must exist by now, since each Connection copies it from the owner.
    m_server = plat::http::HttpServer::create([this] { return std::make_shared<Connection>(this); });
    m_server->setBindAddress("127.0.0.1");
    // Throws rather than leaving a test to talk to a port that isn't served.
    if (auto error = m_server->start()) {
        throw std::runtime_error("the loopback service could not start: " + error->localizedDescription);
    }
}

LoopbackHttpService::~LoopbackHttpService() {
    stop();
}

uint16_t LoopbackHttpService::port() const {
    return m_server->listeningPort();
}

std::string LoopbackHttpService::baseURL() const {
    return "http://127.0.0.1:" + std::to_string(port());
}

// Must not be called from the handler: that answer is itself counted, so the wait would never end.
// Calling it again passes the gate at once, as the destructor does after an explicit stop.
void LoopbackHttpService::stop() {
    {
        std::unique_lock lock(m_gate->mutex);
        m_gate->open = false;
        m_gate->idle.wait(lock, [this] { return m_gate->answering == 0; });
    }
    m_server->stop();
}

void LoopbackHttpService::record(const RecordedRequest& request) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
}

std::vector<RecordedRequest> LoopbackHttpService::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Compares the path exactly, without the query, on a copy of the log.
std::vector<RecordedRequest> LoopbackHttpService::requestsTo(const std::string& path) const {
    std::vector<RecordedRequest> found;
    for (const auto& request : requests()) {
        if (request.path == path) {
            found.push_back(request);
        }
    }
    return found;
}

std::shared_ptr<plat::http::HttpResponse> LoopbackHttpService::json(const plat::Value& value, int status) {
    std::string body = plat::writeJson(value);
    return plat::http::HttpResponse::data(plat::Data(body.begin(), body.end()), status,
                                          {{"Content-Type", "application/json"}});
}

std::shared_ptr<plat::http::HttpResponse> LoopbackHttpService::text(const std::string& body, int status,
                                                                    const std::string& contentType) {
    return plat::http::HttpResponse::data(plat::Data(body.begin(), body.end()), status,
                                          {{"Content-Type", contentType}});
}

}  // namespace support
