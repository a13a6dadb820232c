// Browsing, resolving and publishing against Avahi's own tools, on the test daemon that runs in a
// loopback-only namespace.

#include "platform/net/tests/MdnsRecorders.h"
#include "tests/support/BackgroundProcess.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>

using namespace plat::net;
using nettest::MdnsRecorder;
using support::bytesOf;

namespace {

std::string addressText(const plat::Data& address) {
    sockaddr_in in{};
    if (address.size() != sizeof in) {
        return "not IPv4";
    }
    // Copied rather than cast, because a byte buffer need not be aligned for a sockaddr_in.
    std::memcpy(&in, address.data(), sizeof in);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    return in.sin_family == AF_INET ? std::string(text) + ":" + std::to_string(ntohs(in.sin_port)) : "not IPv4";
}

// A name no other test process uses at the same time.
std::string uniqueName(const std::string& stem) {
    // The process id separates processes only; two tests in one process need different stems if
    // they share a service type.
    return stem + "-" + std::to_string(getpid());
}

// The lines avahi-browse gives for `name`: "=;..." resolved lines with `resolve`, "+;..." otherwise. Each test
// browses a service type of its own, and the browse is bounded, so a service withdrawn by another test
// never leaves avahi-browse waiting on a resolve.
std::vector<std::string> browseLines(const std::string& type, const std::string& name, bool resolve) {
    // With -p the fields are separated by semicolons, -t ends the run once the current services
    // are listed, and -r resolves each of them. After 20 seconds timeout kills the tool.
    auto result = support::runProcess({"timeout", "-s", "KILL", "20", "avahi-browse", resolve ? "-rpt" : "-pt", type});
    const std::string prefix = resolve ? "=;" : "+;";
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < result.out.size()) {
        size_t end = result.out.find('\n', at);
        std::string line = result.out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // A last line without a newline moves the position to the end of the output, which ends
        // the loop.
        at = end == std::string::npos ? result.out.size() : end + 1;
        // The semicolons on both sides make the name match a whole field, so asking for "Taken-41"
        // does not pick up "Taken-41 #2".
        if (line.rfind(prefix, 0) == 0 && line.find(";" + name + ";") != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace

// Avahi's tool publishes while our browser and resolver report to one recorder. The steps follow
// the service's life, each waiting for the event the next one needs: found, resolved, TXT data
// received, removed, search stopped.
TEST(MulticastDnsMdns, FindsResolvesAndLosesAPublishedScreenBox) {
    REQUIRE_TEST_AVAHI();
    std::string name = uniqueName("Living Room");
    auto publisher = std::make_unique<support::BackgroundProcess>(std::vector<std::string>{
        "avahi-publish-service", "-s", name, "_lumobox._tcp", "8765", "deviceid=abc", "srcvers=20000"});
    auto recorder = std::make_shared<MdnsRecorder>();
    auto browser = ServiceBrowser::create(recorder);

    browser->searchForServices("_lumobox._tcp.", "");
    ASSERT_TRUE(recorder->waitFor("found " + name));
    // The start of the search has to be reported ahead of any service it finds.
    EXPECT_EQ(recorder->events.front(), "will search");
    auto service = recorder->foundNamed(name);
    EXPECT_EQ(service->type(), "_lumobox._tcp.");
    EXPECT_EQ(service->domain(), "local.");

    auto resolver = ServiceResolver::create(service, recorder);
    // Monitoring delivers the TXT data through a callback of its own, apart from the resolved
    // service, so the test waits for "txt" separately below and assumes no order between the two.
    resolver->startMonitoring();
    resolver->resolveWithTimeout(5.0);
    ASSERT_TRUE(recorder->waitFor("resolved"));
    EXPECT_EQ(recorder->resolved->port(), 8765);
    ASSERT_EQ(recorder->resolved->addresses().size(), 1u);
    EXPECT_EQ(addressText(recorder->resolved->addresses()[0]), "127.0.0.1:8765");
    EXPECT_FALSE(recorder->resolved->hostName().empty());
    // The expected record is what the tool was given as "deviceid=abc" and "srcvers=20000", split
    // at the equals sign. It is compared twice: as held by the resolved service, and as decoded
    // from the raw update.
    TXTRecord expected{{"deviceid", bytesOf("abc")}, {"srcvers", bytesOf("20000")}};
    EXPECT_EQ(recorder->resolved->txtRecord(), expected);
    ASSERT_TRUE(recorder->waitFor("txt"));
    EXPECT_EQ(NetService::dictionaryFromTXTRecordData(recorder->txtUpdates.front()), expected);

    publisher->stop();
    // Ending the tool withdraws its service, which the browser, still searching, has to notice.
    ASSERT_TRUE(recorder->waitFor("removed " + name));
    browser->stop();
    // The stop is waited for so that the thread check after it covers this last callback too.
    ASSERT_TRUE(recorder->waitFor("did stop search"));
    EXPECT_FALSE(recorder->offMainThread);
}

// The reverse direction: our publisher announces a service and Avahi's own browser has to see it,
// with its port and TXT entries, and then see it go.
TEST(MulticastDnsMdns, PublishedServiceIsListedByAvahiBrowseUntilStopped) {
    REQUIRE_TEST_AVAHI();
    std::string name = uniqueName("LumoraPublisher");
    auto recorder = std::make_shared<MdnsRecorder>();
    auto publisher = ServicePublisher::create(name, "_lumopub._tcp.", 4321,
                                              {{"deviceid", bytesOf("xyz")}, {"srcvers", bytesOf("20000")}}, recorder);

    publisher->publish();
    ASSERT_TRUE(recorder->waitFor("published")) << ::testing::PrintToString(recorder->events);
    EXPECT_EQ(recorder->events.front(), "will publish");
    auto lines = browseLines("_lumopub._tcp", name, true);
    // avahi-browse prints a line for each interface and protocol a service is seen on, so a single
    // line means it is announced on just one.
    ASSERT_EQ(lines.size(), 1u);
    // Address and port are neighbouring fields; the closing semicolon keeps 4321 from matching the
    // start of a longer number such as 43210.
    EXPECT_NE(lines[0].find(";127.0.0.1;4321;"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"deviceid=xyz\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"srcvers=20000\""), std::string::npos) << lines[0];

    publisher->stop();
    ASSERT_TRUE(recorder->waitFor("did stop"));
    // Other daemons drop the service a moment after its goodbye.
    EXPECT_TRUE(plat::testing::waitUntil([&] { return browseLines("_lumopub._tcp", name, false).empty(); }));
}

// Two publishers want one name. The one that comes second has to end up published under a changed
// name, seen both by itself and by a browser: "Taken-41" becomes "Taken-41 #2".
TEST(MulticastDnsMdns, TakenNameIsRenamedAndPublished) {
    REQUIRE_TEST_AVAHI();
    std::string name = uniqueName("Taken");
    support::BackgroundProcess peer({"avahi-publish-service", name, "_lumotaken._tcp", "1111"});
    auto watcher = std::make_shared<MdnsRecorder>();
    auto browser = ServiceBrowser::create(watcher);
    browser->searchForServices("_lumotaken._tcp", "");
    // The peer must hold the name before our publisher asks for it; without this wait either of
    // them could get it first, and the rename would not be certain.
    ASSERT_TRUE(watcher->waitFor("found " + name));

    // A second recorder keeps the publisher's events apart from those of the browser.
    auto recorder = std::make_shared<MdnsRecorder>();
    auto publisher = ServicePublisher::create(name, "_lumotaken._tcp", 2222, {}, recorder);
    publisher->publish();
    ASSERT_TRUE(recorder->waitFor("published")) << ::testing::PrintToString(recorder->events);
    EXPECT_EQ(publisher->name(), name + " #2");
    EXPECT_TRUE(watcher->waitFor("found " + name + " #2"));
}

TEST(MulticastDnsMdns, ResolvingAServiceWhosePublisherVanishedTimesOut) {
    REQUIRE_TEST_AVAHI();
    // Stands in for the clock before the resolver exists, so its five-second time-out is driven by
    // the advances below and not by real time.
    plat::testing::ManualClock clock;
    std::string name = uniqueName("Vanishing");
    auto peer = std::make_unique<support::BackgroundProcess>(
        std::vector<std::string>{"avahi-publish-service", name, "_lumogone._tcp", "3333"});
    auto recorder = std::make_shared<MdnsRecorder>();
    auto browser = ServiceBrowser::create(recorder);
    browser->searchForServices("_lumogone._tcp", "");
    ASSERT_TRUE(recorder->waitFor("found " + name));
    peer->stop();
    // Resolving starts only once the removal has been seen, so the service is known to have gone.
    ASSERT_TRUE(recorder->waitFor("removed " + name));

    // The recorder still holds the removed service, which is how a vanished one can be handed to
    // the resolver.
    auto resolver = ServiceResolver::create(recorder->foundNamed(name), recorder);
    resolver->resolveWithTimeout(5.0);
    ASSERT_TRUE(recorder->waitFor("will resolve"));
    // 4.9 seconds fall just short of the 5.0 second limit and the further 0.1 reaches it, so the
    // pair of checks pins the time-out to its exact moment.
    clock.advance(4.9);
    EXPECT_FALSE(recorder->has("did not resolve -72007"));
    clock.advance(0.1);
    // Checked without waiting: the failure has to be logged by the time the advance returns.
    EXPECT_TRUE(recorder->has("did not resolve -72007"));
    EXPECT_FALSE(recorder->has("resolved"));
}

// Without a system bus no daemon can come: every operation fails with a clear error instead of
// waiting.
TEST(MulticastDns, NoDaemonFailsWithAClearError) {
    // Copied into a string before setenv, which may invalidate the pointer getenv gave. An unset
    // variable and an empty one both end up as an empty string, and both are unset again at the
    // end.
    std::string saved = std::getenv("DBUS_SYSTEM_BUS_ADDRESS") ? std::getenv("DBUS_SYSTEM_BUS_ADDRESS") : "";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/lumora-no-bus", 1);
    auto recorder = std::make_shared<MdnsRecorder>();
    auto browser = ServiceBrowser::create(recorder);
    auto resolver =
        ServiceResolver::create(std::make_shared<NetService>("Box", "_lumoscreen._tcp.", "local."), recorder);
    auto publisher = ServicePublisher::create("Box", "_lumotest._tcp", 1, {}, recorder);

    browser->searchForServices("_lumoscreen._tcp.", "");
    resolver->resolveWithTimeout(5.0);
    publisher->publish();
    // Waits for exactly three events, one failure from each operation; a "will search", "will
    // resolve" or "will publish" among them would break the comparison that follows.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return recorder->events.size() == 3; }));
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"did not search -72000", "did not resolve -72000", "did not publish -72000"}));
    // The recorder keeps only the latest error, so with the order checked above this is the
    // publisher's.
    EXPECT_EQ(recorder->error["NSLocalizedDescription"].asString(), "multicast DNS is not available");
    EXPECT_EQ(recorder->error[kNetServicesErrorDomain].asString(), "NSNetServicesErrorDomain");

    // The environment belongs to the whole process, so it is put back for the tests that run after
    // this one.
    if (saved.empty()) {
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    } else {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
    }
}

// Decodes hand-built TXT data case by case, then encodes a dictionary and decodes it again.
TEST(NetService, TXTRecordDataDecoding) {
    struct Case {
        std::string name;
        plat::Data wire;
        TXTRecord expected;
    };
    // Builds one TXT string: a length byte, then the text, so "a=1" becomes 3, 'a', '=', '1'. The
    // length has to fit in that byte, so a text may have at most 255 characters.
    auto entry = [](const std::string& text) {
        plat::Data data{uint8_t(text.size())};
        data.insert(data.end(), text.begin(), text.end());
        return data;
    };
    auto join = [](std::initializer_list<plat::Data> parts) {
        plat::Data data;
        for (const auto& part : parts) {
            data.insert(data.end(), part.begin(), part.end());
        }
        return data;
    };
    // The first equals sign splits key from value, so "k=a=b" gives "a=b" for k. A key without one
    // and a key with nothing after it both decode to an empty value. In the case with a bad
    // length, 9 bytes are announced and 3 follow: decoding ends there, but the entry before it is
    // kept.
    const std::vector<Case> cases = {
        {"pairs",
         join({entry("deviceid=abc"), entry("srcvers=20000")}),
         {{"deviceid", bytesOf("abc")}, {"srcvers", bytesOf("20000")}}},
        {"key alone and empty value", join({entry("flag"), entry("empty=")}), {{"flag", {}}, {"empty", {}}}},
        {"value holds '=' and raw bytes",
         join({entry("k=a=b"), {4, 'r', '=', 0xff, 0xfe}}),
         {{"k", bytesOf("a=b")}, {"r", {0xff, 0xfe}}}},
        {"empty key and empty string skipped", join({entry("=x"), {0}, entry("a=1")}), {{"a", bytesOf("1")}}},
        {"first of a repeated key wins", join({entry("a=1"), entry("a=2")}), {{"a", bytesOf("1")}}},
        {"length past the end stops", join({entry("a=1"), {9, 'b', '=', '2'}}), {{"a", bytesOf("1")}}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetService::dictionaryFromTXTRecordData(c.wire), c.expected) << c.name;
    }
    // "long=" and 300 bytes make 305, more than the 255 a length byte can express. The encoder
    // leaves that entry out, and the other two survive the round trip.
    TXTRecord record{{"deviceid", bytesOf("abc")}, {"flag", {}}, {"long", plat::Data(300, 'x')}};
    TXTRecord kept{{"deviceid", bytesOf("abc")}, {"flag", {}}};
    EXPECT_EQ(NetService::dictionaryFromTXTRecordData(NetService::dataFromTXTRecordDictionary(record)), kept);
}
