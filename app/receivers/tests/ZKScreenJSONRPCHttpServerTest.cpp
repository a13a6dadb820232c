// The phone-side JSON-RPC server checked with curl on loopback, and its connections' first-line
// time-outs on the manual clock.

#include "app/receivers/ZKJSONRPCConnection.h"
#include "app/receivers/ZKScreenJSONRPCConnection.h"
#include "app/receivers/ZKScreenJSONRPCHttpServer.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/core/ProgrammingError.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/http/tests/RawClient.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

using httptest::RawClient;
using plat::testing::ManualClock;
using plat::testing::waitUntil;
using support::runProcess;

// A bundle of the test's own: Info.plist at the top, one page in "web".
class TestBundle {
public:
    // Info.plist lies beside "web", not in it, so a test can ask for a file that exists but is
    // outside the served directory. The variable is set before the bundle is reset, so that the
    // next lookup finds the new location.
    explicit TestBundle(const TestHome& home) : m_root(home.path() / "bundle") {
        std::filesystem::create_directories(m_root / "web");
        plat::files::writeFileAtomically(m_root / "Info.plist", std::string("secret"));
        plat::files::writeFileAtomically(m_root / "web" / "page.txt", std::string("page"));
        const char* previous = std::getenv("LUMORA_BUNDLE");
        // Copied into a string at once, because the setenv below may invalidate the pointer that
        // getenv returned.
        m_previous = previous ? previous : "";
        setenv("LUMORA_BUNDLE", m_root.c_str(), 1);
        plat::Bundle::resetForTesting();
    }
    // Resets the bundle again after putting the variable back, or later tests would go on using
    // this test's directory.
    ~TestBundle() {
        setenv("LUMORA_BUNDLE", m_previous.c_str(), 1);
        plat::Bundle::resetForTesting();
    }

private:
    std::filesystem::path m_root;
    std::string m_previous;
};

// A server with its dispatcher, its bundle and one counting handler. Members are built in
// declaration order, so the test bundle is already in place when the server is created.
struct PlayerServer {
    PlayerServer() : server(ZKScreenJSONRPCHttpServer::create()) {
        dispatcher->registerBlockForNotification(
            [this](const auto&, const auto&) {
                // The handler runs on a thread of the server while the test reads the counter, so
                // both take the lock.
                std::lock_guard lock(mutex);
                ++played;
                // Stays true once any call has come on the main queue.
                onMain = onMain || plat::DispatchQueue::currentLabel() == "main";
            },
            "lumoraplayer.onplay");
        server->setJrpcDispatcher(dispatcher);
        server->setAllowedPeer("127.0.0.1");
    }
    // Passing no connection class leaves the choice to the server. "started" is checked right
    // after the call, so success has to be reported before startWithConnectionClass returns.
    void start(ZKScreenJSONRPCHttpServer::ConnectionClass connectionClass = nullptr) {
        bool started = false;
        server->startWithConnectionClass(
            connectionClass, [&] { started = true; },
            [](const plat::Error& error) { ADD_FAILURE() << error.localizedDescription; });
        EXPECT_TRUE(started);
    }
    // Asks the server for its port each time, so start() must have been called.
    std::string url(const std::string& path = "/jsonrpc") const {
        return "http://127.0.0.1:" + std::to_string(server->listeningPort()) + path;
    }
    // curl's output: the answer (with its header when asked) and then the status on its own line.
    support::ProcessResult curl(std::vector<std::string> options, const std::string& path = "/jsonrpc",
                                const std::string& input = {}) const {
        // The -w format adds a line break and the status after the body; curl writes 000 when no
        // HTTP answer came. The time limit keeps a silent server from hanging the test.
        std::vector<std::string> argv{"curl", "-s", "--max-time", "10", "-w", "\n%{http_code}"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(url(path));
        return runProcess(argv, input);
    }
    int playCount() {
        std::lock_guard lock(mutex);
        return played;
    }

    TestHome home;
    TestBundle bundle{home};
    std::shared_ptr<ZKJSONRPCDispatcher> dispatcher = ZKJSONRPCDispatcher::create();
    std::shared_ptr<ZKScreenJSONRPCHttpServer> server;
    std::mutex mutex;
    int played = 0;
    bool onMain = false;
};

std::string status(const support::ProcessResult& result) {
    // The last line break is the one added by -w, so "page\n200" splits into "page" and "200" even
    // if the body has line breaks of its own.
    return result.out.substr(result.out.rfind('\n') + 1);
}

std::string body(const support::ProcessResult& result) {
    return result.out.substr(0, result.out.rfind('\n'));
}

TEST(ScreenJSONRPCServer, NotificationsRunTheirHandlerAndRequestsGetAnEmptyResult) {
    PlayerServer player;
    player.start();

    // Without an "id" this is a notification, which has no JSON-RPC answer: the 404 with an empty
    // body is the expected reply although the handler ran.
    auto played = player.curl({"-d", R"({"jsonrpc":"2.0","method":"lumoraplayer.onplay"})"});
    EXPECT_EQ(status(played), "404");
    EXPECT_EQ(body(played), "");
    EXPECT_EQ(player.playCount(), 1);
    EXPECT_FALSE(player.onMain);

    // A request is answered even though no handler is registered for its method, and the path does
    // not matter.
    auto answered = player.curl({"-d", R"({"jsonrpc":"2.0","method":"nobody.handles","id":7})"}, "/any/path");
    EXPECT_EQ(status(answered), "200");
    // jq sorts the keys and removes spacing, so the check does not depend on how the server orders
    // its JSON.
    EXPECT_EQ(runProcess({"jq", "-S", "-c", "."}, body(answered)).out,
              "{\"id\":7,\"jsonrpc\":\"2.0\",\"result\":null}\n");

    // A batch, an empty body, broken JSON and a response object are all turned down. The batch
    // holds a valid onplay call, so the unchanged count proves that it was not unpacked.
    for (const char* bad : {R"([{"jsonrpc":"2.0","method":"lumoraplayer.onplay"}])", "", "{not json",
                            R"({"jsonrpc":"2.0","result":1,"id":1})"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(status(player.curl({"--data-binary", bad})), "404");
    }
    EXPECT_EQ(player.playCount(), 1);
}

TEST(ScreenJSONRPCServer, OtherMethodsFilesAndLimits) {
    PlayerServer player;
    player.start();

    auto put = player.curl({"-i", "-X", "PUT", "-d", "{}"});
    EXPECT_EQ(status(put), "405");
    EXPECT_NE(put.out.find("Connection: close"), std::string::npos) << put.out;

    EXPECT_EQ(body(player.curl({}, "/page.txt")), "page");
    // Without --path-as-is curl would fold "/../" away before sending. The file does exist, so the
    // 404 shows that the path does not lead out of "web".
    EXPECT_EQ(status(player.curl({"--path-as-is"}, "/../Info.plist")), "404");

    // 2 << 20 is 2,097,152 spaces. Leading blanks are valid JSON, so only the size can be the
    // reason for the 413. The body goes through standard input because it is too long for a
    // command-line argument.
    auto large = std::string(2 << 20, ' ') + R"({"jsonrpc":"2.0","method":"lumoraplayer.onplay"})";
    EXPECT_EQ(status(player.curl({"--data-binary", "@-"}, "/jsonrpc", large)), "413");
    EXPECT_EQ(player.playCount(), 0);
}

TEST(ScreenJSONRPCServer, ServesOnlyTheAllowedPeer) {
    PlayerServer player;
    player.start();
    const std::vector<std::string> onplay{"-d", R"({"jsonrpc":"2.0","method":"lumoraplayer.onplay"})"};

    auto options = onplay;
    options.insert(options.begin(), {"--interface", "127.0.0.2"});
    EXPECT_EQ(status(player.curl(options)), "000");
    player.server->setAllowedPeer("");
    EXPECT_EQ(status(player.curl(onplay)), "000");
    EXPECT_EQ(player.playCount(), 0);
    // The change takes effect on the running server: the same request passes again, and 404 is the
    // usual reply to a notification.
    player.server->setAllowedPeer("127.0.0.1");
    EXPECT_EQ(status(player.curl(onplay)), "404");
    EXPECT_EQ(player.playCount(), 1);
}

TEST(ScreenJSONRPCServer, StartNeedsADispatcherAndAFreePort) {
    PlayerServer player;
    player.start();

    auto second = ZKScreenJSONRPCHttpServer::create();
    // A missing dispatcher is an error of the caller and throws; it does not go through the
    // failure callback.
    EXPECT_THROW(second->startWithConnectionClass(nullptr, nullptr, nullptr), plat::ProgrammingError);
    second->setJrpcDispatcher(player.dispatcher);
    // The first server still holds this port, so the start fails at run time and is told through
    // the failure callback, without a throw.
    second->setPort(player.server->listeningPort());
    int successes = 0;
    std::optional<plat::Error> failed;
    second->startWithConnectionClass(
        nullptr, [&] { ++successes; }, [&](const plat::Error& error) { failed = error; });
    EXPECT_EQ(successes, 0);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(second->isRunning());

    // A dispatcher taken away after the start: accepted connections are closed and logged.
    plat::LogCapture log;
    player.server->setJrpcDispatcher(nullptr);
    EXPECT_EQ(status(player.curl({"-d", "{}"})), "000");
    EXPECT_TRUE(log.contains("JsonRPC dispatcher is nil, set it!"));
}

// Answers every POST with "ok" and counts how often the connection ended.
class Delegate : public ZKJSONRPCConnectionDelegate {
public:
    std::shared_ptr<plat::http::HttpResponse> didReceiveHTTPRequestMessage(
        const plat::http::HttpRequest& message) override {
        // Sends the body back, so the test can see that it arrived complete.
        return plat::http::HttpResponse::data(support::bytesOf("ok " + message.bodyString()));
    }
    void JSONRPCConnectionDidDisconnect(ZKJSONRPCConnection&, const std::optional<plat::Error>&) override { ++ended; }
    // Atomic because the test polls it while the server's side counts.
    std::atomic<int> ended{0};
};

TEST(ScreenJSONRPCServer, FirstLineTimeoutsOnTheClock) {
    ManualClock clock;
    PlayerServer player;
    auto delegate = std::make_shared<Delegate>();
    std::atomic<int> made{0};
    std::atomic<double> timeout{30.0};
    // Runs for each accepted connection and reads "timeout" then, so a new value affects only
    // later connections.
    player.start([&](const std::shared_ptr<ZKScreenHTTPConfig>&) {
        auto connection = std::make_shared<ZKJSONRPCConnection>();
        EXPECT_EQ(connection->readHeaderTimeout(), 30.0);
        connection->setReadHeaderTimeout(timeout);
        connection->setDelegate(delegate);
        ++made;
        return connection;
    });

    RawClient silent(player.server->listeningPort());
    // The clock may move only once the connection exists, or the 29.9 s would not count against
    // its time-out.
    ASSERT_TRUE(waitUntil([&] { return made == 1; }));
    clock.advance(29.9);
    silent.readFor(0.05);
    EXPECT_FALSE(silent.closed());
    clock.advance(0.1);
    silent.readFor(5.0);
    EXPECT_TRUE(silent.closed());
    ASSERT_TRUE(waitUntil([&] { return delegate->ended == 1; }));

    // A negative value switches the time-out off: after an hour on the clock the connection still
    // answers, and it stays open afterwards.
    timeout = -1.0;
    RawClient patient(player.server->listeningPort());
    ASSERT_TRUE(waitUntil([&] { return made == 2; }));
    clock.advance(3600);
    patient.send("POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\n{}");
    EXPECT_NE(patient.readFor(0.5).find("\r\n\r\nok {}"), std::string::npos);
    EXPECT_FALSE(patient.closed());

    RawClient longLine(player.server->listeningPort());
    // "POST /" is 6 bytes, so 8191 bytes go out with no line end. The time-out is still off, so it
    // is the length that closes the connection, without an answer.
    longLine.send("POST /" + std::string(8191 - 6, 'a'));
    EXPECT_EQ(longLine.readFor(5.0), "");
    EXPECT_TRUE(longLine.closed());
}

}  // namespace
