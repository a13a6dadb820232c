// The web-page proxy checked with curl against a loopback origin that records what it is asked.

#include "app/documents/JsHTTPConnection.h"
#include "app/documents/JsHttpServer.h"
#include "app/documents/JsPageCache.h"
#include "app/receivers/ZKDeviceController.h"
#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/http/HttpClient.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/LoopbackHttpService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

using plat::http::HttpResponse;
using support::LoopbackHttpService;
using support::RecordedRequest;

constexpr double kWallStart = 1'000'000'000.0;

// One answer of the proxy as curl printed it. A status of 0 means that no complete head arrived.
struct Reply {
    int status = 0;
    std::string head;
    std::string body;
    std::optional<std::string> header(const std::string& name) const {
        // The line break before the name ties the match to the start of a line. The status line
        // comes first, so each header has one before it. Upper and lower case must match.
        auto at = head.find("\r\n" + name + ": ");
        if (at == std::string::npos) {
            return std::nullopt;
        }
        // Skips the name and four more characters: the line break (2) and the colon with its space
        // (2).
        at += name.size() + 4;
        // The last header has no line break after it, as curl() cuts the head before the blank
        // line. find() then gives npos, and substr() stops at the end of the text.
        return head.substr(at, head.find("\r\n", at) - at);
    }
};

// Runs curl with -i, which prints the head before the body, and splits the two at the first blank
// line.
Reply curl(std::vector<std::string> args) {
    std::vector<std::string> argv{"curl", "-si", "--max-time", "20"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto result = support::runProcess(argv);
    Reply reply;
    auto end = result.out.find("\r\n\r\n");
    if (end == std::string::npos) {
        return reply;
    }
    reply.head = result.out.substr(0, end);
    reply.body = result.out.substr(end + 4);
    // In "HTTP/1.1 200 OK" the status takes the three characters from index 9.
    reply.status = std::atoi(reply.head.substr(9, 3).c_str());
    return reply;
}

// Pages by path: "/slow" is held until released, "/to-file" redirects out of http, "/huge" is
// 9 MiB, "/gone" answers 404 with a body; any other path answers its own bytes.
class Origin {
    std::mutex mutex;
    HttpResponse::Answer held;

public:
    Origin()
        : service([this](const RecordedRequest& request) -> std::shared_ptr<HttpResponse> {
              if (request.path == "/slow") {
                  return HttpResponse::deferred([this](HttpResponse::Answer answer) {
                      std::lock_guard lock(mutex);
                      held = std::move(answer);
                  });
              }
              if (request.path == "/to-file") {
                  return HttpResponse::redirect("file:///etc/hostname");
              }
              if (request.path == "/huge") {
                  return HttpResponse::data(plat::Data(size_t(9) << 20, 'x'));
              }
              if (request.path == "/gone") {
                  return LoopbackHttpService::text("gone", 404);
              }
              return HttpResponse::data(pageBytes(request.path));
          }) {}

    // The random part must come out the same at each call, because tests compare an answer with a
    // second call. The path at the end makes a page served for the wrong address fail that
    // comparison.
    static plat::Data pageBytes(const std::string& path) {
        auto bytes = support::randomBytes(3000, 7);
        bytes.insert(bytes.end(), path.begin(), path.end());
        return bytes;
    }
    std::string url(const std::string& path) const { return service.baseURL() + path; }
    size_t requestCount() const { return service.requests().size(); }
    bool isHeld() {
        std::lock_guard lock(mutex);
        return bool(held);
    }
    // Call it only once isHeld() is true, as it uses the stored answer unchecked. Clearing the
    // answer makes isHeld() false again.
    void release() {
        std::lock_guard lock(mutex);
        held(HttpResponse::data(support::bytesOf("slow page")));
        held = nullptr;
    }

    // Declared last so that the mutex and the held answer exist before the service can call the
    // handler, and outlive it on destruction.
    LoopbackHttpService service;
};

class JsHttpServerTest : public ::testing::Test {
protected:
    JsHttpServerTest() {
        server->start();
        // Read after start(), when the server has its listening port.
        port = server->listeningPort();
    }
    ~JsHttpServerTest() override {
        // A started server is kept alive by its timer, so dropping the pointer without stop()
        // would not free it.
        server->stop();
        server.reset();
        ZKDeviceController::resetForTesting();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    // A GET of the proxy with the pairs url-encoded by curl.
    Reply get(const std::vector<std::string>& pairs) {
        std::vector<std::string> args{"-G"};
        for (const auto& pair : pairs) {
            args.insert(args.end(), {"--data-urlencode", pair});
        }
        args.push_back(base());
        return curl(args);
    }

    TestHome home;
    plat::testing::ManualClock clock{kWallStart};
    Origin origin;
    std::shared_ptr<JsHttpServer> server = JsHttpServer::create();
    uint16_t port = 0;
};

TEST_F(JsHttpServerTest, AddressEscapedOnceOrTwiceIsFetchedWithTheDesktopAgent) {
    // Escaped as a page escapes a query value (space as %20; a "+" would stay a "+").
    for (const std::string& value : {origin.url("/a b.html"), origin.url("/a%20b.html")}) {
        // The two values travel as "%20" and "%2520". Unescaped once they are "/a b.html" and
        // "/a%20b.html", and both must reach the origin as "/a%20b.html".
        auto reply = curl({base() + "?url=" + plat::URL::percentEscape(value, plat::URL::kUnreservedCharacters)});
        EXPECT_EQ(reply.status, 200) << value;
        EXPECT_EQ(support::bytesOf(reply.body), Origin::pageBytes("/a%20b.html")) << value;
        EXPECT_EQ(reply.header("Access-Control-Allow-Origin"), "*") << reply.head;
    }
    auto requests = origin.service.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method + " " + request.uri, "GET /a%20b.html");
        EXPECT_EQ(request.header("User-Agent"), JsHTTPConnection::kUserAgent);
    }
}

// The origin's 404 turns into a 200, because only the body is passed on. An origin that gives no
// answer at all is another case and ends in a 404.
TEST_F(JsHttpServerTest, OriginBodyIsAnsweredWhateverItsStatus) {
    auto reply = get({"url=" + origin.url("/gone")});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "gone");
}

TEST_F(JsHttpServerTest, KeptPagesAreServedUntilTheCleanerRemovesThem) {
    auto page = "url=" + origin.url("/kept");
    EXPECT_EQ(get({page, "zk_cached_expired=10"}).status, 200);
    clock.advance(9);
    // This request names no lifetime and is still served from the cache: the lifetime given when
    // the page was fetched counts, and the page is found by its address.
    EXPECT_EQ(get({page}).status, 200);
    EXPECT_EQ(origin.requestCount(), 1u);
    clock.advance(7);  // removed by the cleaning at +15 s
    EXPECT_EQ(support::bytesOf(get({page}).body), Origin::pageBytes("/kept"));
    EXPECT_EQ(origin.requestCount(), 2u);
    // Fetched without a lifetime: not kept.
    get({page});
    EXPECT_EQ(origin.requestCount(), 3u);
}

// The clock stands still between the first two requests, so no cleaning can come between them and
// the second finds the page. After 5 s it is gone and the origin is asked again.
TEST_F(JsHttpServerTest, LifetimeThatIsNoNumberKeepsThePageUntilTheNextCleaning) {
    auto page = "url=" + origin.url("/short");
    get({page, "zk_cached_expired=abc"});
    get({page});
    EXPECT_EQ(origin.requestCount(), 1u);
    clock.advance(5);
    get({page});
    EXPECT_EQ(origin.requestCount(), 2u);
}

TEST_F(JsHttpServerTest, OriginThatClosesUnansweredIsKeptAsAFailure) {
    std::atomic<int> connections{0};
    auto closer = plat::http::HttpServer::create();
    closer->setBindAddress("127.0.0.1");
    // Counts each connection and then turns it away, so the proxy reaches an origin that closes
    // without a word. The counter shows whether the proxy tried again or answered from its cache.
    closer->setPeerFilter([&](const std::string&) {
        ++connections;
        return false;
    });
    ASSERT_EQ(closer->start(), std::nullopt);
    auto page = "url=http://127.0.0.1:" + std::to_string(closer->listeningPort()) + "/";

    EXPECT_EQ(get({page, "zk_cached_expired=60"}).status, 404);
    EXPECT_EQ(connections, 1);
    clock.advance(59);
    EXPECT_EQ(get({page}).status, 404);
    EXPECT_EQ(connections, 1);
    // 59 + 6 = 65 s is past the lifetime of 60 s, so the kept failure is gone and the next request
    // makes the second connection.
    clock.advance(6);  // cleaned at +60 s
    EXPECT_EQ(get({page}).status, 404);
    EXPECT_EQ(connections, 2);
    closer->stop();
}

TEST_F(JsHttpServerTest, CallbacksPostTheirRecordAndEverythingElseGets404) {
    std::mutex mutex;
    std::vector<std::string> posted;
    auto token = plat::NotificationCenter::defaultCenter().addObserver(
        kJSHttpServerCallbackNotification, nullptr, [&](const plat::Notification& note) {
            auto bytes = std::any_cast<plat::Data>(note.userInfo.at(kJSHttpServerUserInfoJson));
            // The callback may run on another thread than the test, so the list is touched only
            // under the mutex.
            std::lock_guard lock(mutex);
            posted.push_back(support::textOf(bytes));
        });
    const std::string url = "url=" + origin.url("/page");
    const std::string record = "src=http://v/1.mp4&page=http://p/&title=T%C3%AF&image=http://i/1.png";
    struct Case {
        std::string query;
        const char* posts;  // the JSON posted, or nullptr
    };
    // The first two queries differ only in the optional sid. The others post nothing: one lacks
    // the image, three hold "%zz", which is no valid escape, one has an unknown action beside a
    // good address, and one has neither action nor address.
    const Case cases[] = {
        {"action=callback&" + record + "&sid=7",
         R"({"image":"http://i/1.png","page":"http://p/","sid":"7","src":"http://v/1.mp4","title":"Tï"})"},
        {"action=callback&" + record,
         R"({"image":"http://i/1.png","page":"http://p/","src":"http://v/1.mp4","title":"Tï"})"},
        {"action=callback&src=a&page=b&title=c", nullptr},
        {"action=callback&src=a&page=b&title=c&image=%zz", nullptr},
        {"action=other&" + url, nullptr},
        {"action=%zz&" + url, nullptr},
        {"url=%zz", nullptr},
        {"other=1", nullptr},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard lock(mutex);
            // Emptied for each case, so that a size of 1 below means this query posted exactly
            // once.
            posted.clear();
        }
        // A callback that posts its record is answered with 404 as well, so the status can't tell
        // the cases apart. Only the posted list does.
        EXPECT_EQ(curl({base() + "?" + c.query}).status, 404) << c.query;
        std::lock_guard lock(mutex);
        if (c.posts) {
            ASSERT_EQ(posted.size(), 1u) << c.query;
            // Compares parsed values, so key order and spacing don't matter. The next check then
            // holds the text to exactly what writeJson() makes of it.
            EXPECT_EQ(plat::parseJson(posted[0]), plat::parseJson(std::string(c.posts))) << posted[0];
            EXPECT_EQ(posted[0], plat::writeJson(*plat::parseJson(posted[0])));
        } else {
            EXPECT_TRUE(posted.empty()) << c.query;
        }
    }
    EXPECT_EQ(origin.requestCount(), 0u);
    // A POST is turned down by its method, even with an address that a GET would fetch, and the
    // origin's count stays at 0.
    EXPECT_EQ(curl({"-X", "POST", base() + "?" + url}).status, 405);
    EXPECT_EQ(origin.requestCount(), 0u);
    plat::NotificationCenter::defaultCenter().removeObserver(token);
}

// Each value breaks the rule at another point: the address asked for, the target of a redirect,
// and the length of the body.
TEST_F(JsHttpServerTest, OnlyHttpPagesWithinTheSizeBoundAreFetched) {
    for (const std::string& value :
         {std::string("file:///etc/hostname"), origin.url("/to-file"), origin.url("/huge")}) {
        EXPECT_EQ(get({"url=" + value}).status, 404) << value;
    }
}

TEST_F(JsHttpServerTest, SlowOriginHoldsOnlyItsOwnRequest) {
    std::atomic<bool> slowDone{false};
    auto request = plat::http::HttpClientRequest::get(base() + "?url=" + origin.url("/slow"));
    // The test thread is busy waiting below, so the completion is sent to a global queue and does
    // not depend on that thread.
    request.completionQueue = plat::DispatchQueue::global();
    plat::http::HttpClient::send(std::move(request), [&](const plat::http::HttpResult& result) {
        EXPECT_EQ(support::textOf(result.response.body), "slow page");
        slowDone = true;
    });
    // The slow request must be waiting at the origin before the fast one is sent, or the test
    // would not show that the two overlap.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return origin.isHeld(); }));

    EXPECT_EQ(get({"url=" + origin.url("/fast")}).status, 200);
    EXPECT_FALSE(slowDone);
    origin.release();
    EXPECT_TRUE(plat::testing::waitUntil([&] { return slowDone.load(); }));
}

TEST_F(JsHttpServerTest, SecondServerEmptiesTheCacheAndReleasingEitherDropsIt) {
    auto page = "url=" + origin.url("/shared");
    get({page, "zk_cached_expired=100"});
    get({page});
    EXPECT_EQ(origin.requestCount(), 1u);

    // Making a second server empties the shared cache, so the next pair costs one more fetch: the
    // first request fetches and keeps, the second is served. That makes 2.
    auto second = JsHttpServer::create();
    get({page, "zk_cached_expired=100"});
    get({page});
    EXPECT_EQ(origin.requestCount(), 2u);

    second.reset();
    // With no cache left, a lifetime keeps nothing. Both requests that follow go to the origin,
    // and 2 + 2 = 4.
    EXPECT_EQ(JsPageCache::current(), nullptr);
    get({page, "zk_cached_expired=100"});
    get({page});
    EXPECT_EQ(origin.requestCount(), 4u);
}

// Once the test's own pointer is dropped, the timer is what still holds the server. stop() ends
// that hold, and the temporary from weak.lock() is the last owner, so the server is gone when that
// statement ends.
TEST_F(JsHttpServerTest, StartedServerLivesThroughItsTimerUntilStopped) {
    std::weak_ptr<JsHttpServer> weak = server;
    ASSERT_NE(server->cleanTask(), nullptr);
    server.reset();
    ASSERT_FALSE(weak.expired());
    weak.lock()->stop();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(JsPageCache::current(), nullptr);
    // The fixture's destructor calls stop() through this pointer, so it must not stay null.
    server = JsHttpServer::create();
}

TEST(JsHttpServerAddress, ServerUrlFollowsTheInterfaceOrder) {
    using plat::net::NetworkInterface;
    auto wifi = [](std::vector<std::string> ipv4, std::vector<std::string> ipv6) {
        NetworkInterface interface { .name = "wlan0" };
        for (auto& address : ipv4) {
            interface.ipv4.push_back({address, "255.255.255.0", ""});
        }
        interface.ipv6 = std::move(ipv6);
        return interface;
    };
    NetworkInterface cellular{.name = "wwan0", .ipv4 = {{"10.1.0.5", "255.0.0.0", ""}}};
    // The order of preference. An interface not named here is passed over, even when it has an
    // address.
    const std::vector<std::string> names{"wlan0", "wwan0", "eth1"};
    struct Case {
        std::vector<NetworkInterface> interfaces;
        std::string url;
    };
    // The last of two IPv4 addresses on wlan0 wins, and IPv4 goes before IPv6. With nothing on
    // wlan0, wwan0 is next. With IPv6 alone, the link-local fe80::1 is skipped, the zone "%wlan0"
    // is cut off and the address is put in brackets. Loopback only, or no interface at all, gives
    // 0.0.0.0.
    const Case cases[] = {
        {{wifi({"10.0.0.4", "10.0.0.5"}, {"fd00::9"}), cellular}, "http://10.0.0.5:8080"},
        {{wifi({}, {}), cellular}, "http://10.1.0.5:8080"},
        {{wifi({}, {"fe80::1", "fd00::5%wlan0"})}, "http://[fd00::5]:8080"},
        {{NetworkInterface{.name = "lo", .ipv4 = {{"127.0.0.1", "255.0.0.0", ""}}}}, "http://0.0.0.0:8080"},
        {{}, "http://0.0.0.0:8080"},
    };
    for (const auto& c : cases) {
        auto host = JsHttpServer::getIPAddress(true, JsHttpServer::getIPAddresses(c.interfaces), names);
        EXPECT_EQ(JsHttpServer::serverUrl(host, 8080), c.url);
    }
    auto both = JsHttpServer::getIPAddresses({wifi({"10.0.0.5"}, {"fd00::5"})});
    // With false as the first argument the order of the families turns round, and the IPv6 address
    // wins although wlan0 has an IPv4 one.
    EXPECT_EQ(JsHttpServer::getIPAddress(false, both, names), "fd00::5");
    EXPECT_EQ(JsHttpServer::getIPAddresses({}), std::nullopt);
}

}  // namespace
