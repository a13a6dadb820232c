// Connection handling checked with a raw loopback peer: first-line time-outs on the manual clock,
// header-line bounds, hooks holding the connection queue, serving a socket the program connected
// itself, and peers leaving mid-file.

#include "platform/core/ManualClock.h"
#include "platform/core/Semaphore.h"
#include "platform/http/HttpServer.h"
#include "platform/http/tests/RawClient.h"
#include "tests/support/Bytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <atomic>
#include <fstream>
#include <string>
#include <utility>

namespace {

using httptest::RawClient;
using plat::http::HttpConnection;
using plat::http::HttpResponse;
using plat::http::HttpServer;
using plat::testing::ManualClock;
using plat::testing::waitUntil;

class HelloConnection : public HttpConnection {
public:
    explicit HelloConnection(double timeout) { setReadHeaderTimeout(timeout); }
    std::shared_ptr<HttpResponse> responseFor(const std::string&, const std::string& uri) override {
        return HttpResponse::data(support::bytesOf("hello " + uri));
    }
};

struct Server {
    explicit Server(double timeout)
        : server(HttpServer::create([this, timeout] {
              ++made;
              return std::make_shared<HelloConnection>(timeout);
          })) {
        server->setBindAddress("127.0.0.1");
        EXPECT_EQ(server->start(), std::nullopt);
    }
    std::atomic<int> made{0};
    std::shared_ptr<HttpServer> server;
};

TEST(HttpServerTimeouts, SilentClientIsDroppedAfterTheFirstLineTimeout) {
    ManualClock clock;
    Server hello(5.0);
    RawClient client(hello.server->listeningPort());
    ASSERT_TRUE(waitUntil([&] { return hello.made == 1; }));

    clock.advance(4.9);
    client.readFor(0.05);
    EXPECT_FALSE(client.closed());
    clock.advance(0.1);
    client.readFor(5.0);
    EXPECT_TRUE(client.closed());
}

TEST(HttpServerTimeouts, EachRequestGetsItsOwnTimeoutAndNegativeWaitsForever) {
    ManualClock clock;
    Server patient(-1.0);
    RawClient client(patient.server->listeningPort());
    ASSERT_TRUE(waitUntil([&] { return patient.made == 1; }));
    clock.advance(3600);
    client.send("GET /late HTTP/1.1\r\nHost: x\r\n\r\n");
    auto answer = client.readFor(0.5);
    EXPECT_NE(answer.find("\r\n\r\nhello /late"), std::string::npos) << answer;
    EXPECT_FALSE(client.closed());

    Server strict(5.0);
    RawClient second(strict.server->listeningPort());
    second.send("GET /one HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_NE(second.readFor(0.5).find("hello /one"), std::string::npos);
    clock.advance(4.0);
    second.send("GET /two HTTP/1.1\r\nHost: x\r\n\r\n");  // a kept-alive connection's next request
    EXPECT_NE(second.readFor(0.5).find("hello /two"), std::string::npos);
    // The server re-arms after its answer has left, which the client can see first: step the
    // clock until the close comes, and check it came once the second request's five seconds were
    // up, and not long after.
    double closedAt = -1;
    for (double t = 4.25; t <= 10.0 && closedAt < 0; t += 0.25) {
        clock.advance(0.25);
        second.readFor(0.05);
        if (second.closed()) {
            closedAt = t;
        }
    }
    if (closedAt < 0) {
        second.readFor(5.0);  // a close due by now may still be on its way
        closedAt = second.closed() ? 10.0 : -1;
    }
    EXPECT_GE(closedAt, 9.0);
    EXPECT_TRUE(second.closed()) << "still open 6 s after the second request";
}

TEST(HttpServerLimits, HeaderLinesAreBounded) {
    Server hello(30.0);
    for (size_t length : {HttpServer::kMaxHeaderLine - 20, HttpServer::kMaxHeaderLine + 1}) {
        SCOPED_TRACE(length);
        RawClient client(hello.server->listeningPort());
        std::string field = "X-Long: " + std::string(length - 8, 'a');
        client.send("GET /a HTTP/1.1\r\nHost: x\r\n" + field + "\r\nConnection: close\r\n\r\n");
        auto answer = client.readFor(5.0);
        EXPECT_TRUE(client.closed());
        EXPECT_EQ(answer.find("hello /a") != std::string::npos, length <= HttpServer::kMaxHeaderLine) << answer;
    }
}

TEST(HttpServerLimits, RefusedPeersAreClosedBeforeAConnectionIsMade) {
    Server hello(30.0);
    std::atomic<int> asked{0};
    hello.server->setPeerFilter([&](const std::string& host) {
        ++asked;
        return host == "127.0.0.2";
    });
    RawClient client(hello.server->listeningPort());  // from 127.0.0.1
    client.send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(client.readFor(5.0), "");
    EXPECT_TRUE(client.closed());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(hello.made, 0);
}

TEST(HttpServerConnected, ServesASocketTheProgramConnected) {
    // The peer listens; the program connects out and then answers the peer's requests.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    RawClient outgoing(ntohs(address.sin_port));
    int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    auto server = HttpServer::create();  // not listening
    auto connection = std::make_shared<HelloConnection>(-1.0);
    // The first request was read before the hand-over; the rest of it comes later.
    EXPECT_EQ(server->serveConnectedSocket(::dup(outgoing.fd()), connection, support::bytesOf("GET /rev")), connection);
    std::string request = "erse HTTP/1.1\r\nHost: x\r\n\r\n";
    ::send(peer, request.data(), request.size(), 0);
    // Read the answer from the peer's side.
    std::string answer;
    char buffer[4096];
    while (answer.find("hello /reverse") == std::string::npos) {
        ssize_t count = ::recv(peer, buffer, sizeof buffer, 0);
        if (count <= 0) {
            break;
        }
        answer.append(buffer, size_t(count));
    }
    EXPECT_NE(answer.find("HTTP/1.1 200 OK"), std::string::npos) << answer;
    EXPECT_EQ(connection->peerHost(), "127.0.0.1");
    server->stop();
    ::close(peer);
    ::close(listener);
}

// A request's hooks hold the connection queue, quick hooks or not: quick ones take it from the I/O
// thread while it is idle; while it is busy, every hook waits for the block that holds it.
TEST(HttpServerQueue, HooksRunHoldingTheConnectionQueueIdleOrBusy) {
    struct Labelled : HttpConnection {
        Labelled(std::string* label, bool quick) : label(label) { setQuickHooks(quick); }
        std::shared_ptr<HttpResponse> responseFor(const std::string&, const std::string& uri) override {
            *label = plat::DispatchQueue::currentLabel();
            return HttpResponse::data(support::bytesOf("hello " + uri));
        }
        std::string* label;
    };
    for (bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "quick hooks" : "hooks that may wait");
        std::string label;
        auto server = HttpServer::create([&] { return std::make_shared<Labelled>(&label, quick); });
        server->setBindAddress("127.0.0.1");
        ASSERT_EQ(server->start(), std::nullopt);
        const auto queue = server->connectionQueue();
        auto seen = [&] {  // read while holding the queue, as the hooks write it
            std::string last;
            queue.sync([&] { last = std::exchange(label, ""); });
            return last;
        };
        RawClient client(server->listeningPort());

        client.send("GET /idle HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_NE(client.readFor(0.5).find("\r\n\r\nhello /idle"), std::string::npos);
        EXPECT_EQ(seen(), queue.label());

        plat::Semaphore held, leave;
        queue.async([&] {
            held.signal();
            leave.wait();
        });
        held.wait();
        client.send("GET /busy HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(client.readFor(0.2), "");
        leave.signal();
        EXPECT_NE(client.readFor(5.0).find("\r\n\r\nhello /busy"), std::string::npos);
        EXPECT_EQ(seen(), queue.label());
        server->stop();
    }
}

// Files go out with sendfile(), which raises SIGPIPE on a peer that has gone: that must end only
// its connection, never the process (this suite never ignores the signal).
TEST(HttpServerFilePeers, PeersLeavingMidFileEndOnlyTheirConnections) {
    TestHome home;
    auto server = HttpServer::create();
    server->setDocumentRoot(home.path());
    server->setBindAddress("127.0.0.1");
    ASSERT_EQ(server->start(), std::nullopt);
    {
        std::ofstream big(home.path() / "big.bin", std::ios::binary);
        auto bytes = support::randomBytes(32 << 20, 3);
        big.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::ofstream(home.path() / "small.txt") << "small";
    }
    for (int leaving = 0; leaving < 4; ++leaving) {
        RawClient leaver(server->listeningPort());
        leaver.send("GET /big.bin HTTP/1.1\r\nHost: here\r\n\r\n");
        char some[4096];
        ASSERT_GT(::recv(leaver.fd(), some, sizeof some, 0), 0);
        if (leaving % 2 == 0) {
            linger reset{1, 0};  // closing resets the connection
            ::setsockopt(leaver.fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        } else {
            ::shutdown(leaver.fd(), SHUT_RDWR);
        }
    }
    RawClient next(server->listeningPort());
    next.send("GET /small.txt HTTP/1.1\r\nHost: here\r\nConnection: close\r\n\r\n");
    std::string answer = next.readFor(5.0);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_TRUE(answer.ends_with("\r\n\r\nsmall")) << answer;
    server->stop();
}

}  // namespace
