// Deferred answers: one slow connection does not hold the others, the first answer counts from
// any thread, and an answer dropped unmade gives 404.

#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/http/HttpServer.h"
#include "platform/http/tests/RawClient.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using httptest::RawClient;
using plat::http::HttpConnection;
using plat::http::HttpResponse;
using plat::http::HttpServer;
using plat::testing::waitUntil;

// "/held" waits until the test releases it; "/drop" never answers; others answer at once on a
// global queue.
struct DeferringServer {
    // Each connection hands the server a deferred response and the URI decides what becomes of its
    // answer: stored for the test to release, called from a global queue, or let go. Connections
    // keep a bare pointer to this object, so it has to outlive their use of it.
    DeferringServer() {
        server = HttpServer::create([this] {
            struct Connection : HttpConnection {
                explicit Connection(DeferringServer* owner) : owner(owner) {}
                std::shared_ptr<HttpResponse> responseFor(const std::string&, const std::string& uri) override {
                    // owner is copied into the lambda, which therefore does not reach back through
                    // the connection.
                    return HttpResponse::deferred([owner = owner, uri](HttpResponse::Answer answer) {
                        if (uri == "/held") {
                            std::lock_guard lock(owner->mutex);
                            // Stored under the lock because the test's thread polls isHeld()
                            // meanwhile.
                            owner->held = std::move(answer);
                        } else if (uri != "/drop") {
                            // The block takes its own copy of answer, since it may run after this
                            // callback has returned. For "/drop" nothing keeps a copy, which is
                            // how that answer ends unmade.
                            plat::DispatchQueue::global().async([answer, uri] {
                                answer(HttpResponse::data(support::bytesOf("got " + uri)));
                                // Must have no effect: the tests compare whole bodies, so any
                                // trace of "twice" would fail them.
                                answer(HttpResponse::data(support::bytesOf("twice")));
                            });
                        }
                    });
                }
                DeferringServer* owner;
            };
            return std::make_shared<Connection>(this);
        });
        server->setBindAddress("127.0.0.1");
        EXPECT_EQ(server->start(), std::nullopt);
    }
    bool isHeld() {
        std::lock_guard lock(mutex);
        return bool(held);
    }
    // Call only after isHeld() has returned true, as there is no answer to call before that. The
    // answer is made on the caller's thread, and 201 tells it from the 200 of the others.
    void release(const std::string& text) {
        std::lock_guard lock(mutex);
        held(HttpResponse::data(support::bytesOf(text), 201));
        // Clearing it lets the used answer go and makes isHeld() false again.
        held = nullptr;
    }

    std::mutex mutex;
    HttpResponse::Answer held;
    // Declared last, so it is released before the mutex and the held answer that the hooks use.
    std::shared_ptr<HttpServer> server;
};

// Reads one whole reply (header and Content-Length bytes), waiting at most 5 s for it.
std::string readReply(RawClient& client) {
    std::string reply;
    for (int round = 0; round < 50; ++round) {
        reply += client.readFor(0.1);
        auto end = reply.find("\r\n\r\n");
        auto length = reply.find("Content-Length: ");
        // A kept-alive connection does not close after a reply, so the end is found by counting.
        // "Content-Length: " is 16 characters long, and for the body "late" the reply is whole
        // once 4 bytes follow the empty line.
        if (end != std::string::npos && length != std::string::npos &&
            reply.size() >= end + 4 + std::stoul(reply.substr(length + 16))) {
            break;
        }
    }
    // When time runs out this returns whatever came, and the caller's checks show the partial
    // text.
    return reply;
}

// A reply whose header never ended counts as having no body.
std::string bodyOf(const std::string& reply) {
    auto end = reply.find("\r\n\r\n");
    return end == std::string::npos ? "" : reply.substr(end + 4);
}

TEST(HttpServerDeferred, SlowAnswerHoldsOnlyItsConnection) {
    DeferringServer deferring;
    RawClient slow(deferring.server->listeningPort());
    slow.send("GET /held HTTP/1.1\r\nHost: x\r\n\r\n");
    // The slow request must really be waiting before the fast one is sent, or the test would prove
    // nothing; release() also depends on it.
    ASSERT_TRUE(waitUntil([&] { return deferring.isHeld(); }));

    RawClient fast(deferring.server->listeningPort());
    fast.send("GET /fast HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    auto reply = fast.readFor(5.0);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
    EXPECT_EQ(bodyOf(reply), "got /fast");
    // Still silent after the fast connection has been served, so the held answer was neither made
    // early nor given up.
    EXPECT_EQ(slow.readFor(0.05), "");

    deferring.release("late");
    auto late = readReply(slow);
    EXPECT_TRUE(late.starts_with("HTTP/1.1 201")) << late;
    EXPECT_EQ(bodyOf(late), "late");
    // The connection goes on with its next request.
    slow.send("GET /next HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // The close asked for here ends the read, so no counting is needed.
    EXPECT_EQ(bodyOf(slow.readFor(5.0)), "got /next");
}

// The callback returns without calling or keeping its answer. The server must notice that and
// reply, or the client would wait for its whole 5 seconds.
TEST(HttpServerDeferred, AnswerDroppedUnmadeGives404) {
    DeferringServer deferring;
    RawClient client(deferring.server->listeningPort());
    client.send("GET /drop HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    auto reply = client.readFor(5.0);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 404")) << reply;
    EXPECT_TRUE(client.closed());
}

}  // namespace
