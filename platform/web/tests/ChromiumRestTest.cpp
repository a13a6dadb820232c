// The browser asks the network only for what its pages need: in a network namespace of the
// test's own, whose resolver logs every name asked and answers each (any other name with an
// address of its own, so that a connection to it would be seen), and which has a way out as a
// connected machine has (offline, the browser holds back asks it makes online), a page from a
// loopback server is opened and the browser rests five minutes, then two with the page's screen
// closed: the only names asked are the page's, the only address contacted is the page's, plainly
// (no TLS try first, though the page's name says it serves HTTPS too), and no helper starts that
// a page at rest does not need.

#include "platform/web/BrowserArguments.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/tests/WebTestSupport.h"
#include "tests/support/DnsLogger.h"
#include "tests/support/LoopbackContacts.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace plat::web;
using plat::testing::waitUntil;

constexpr const char* kPageHost = "pages.lumora.test";
constexpr const char* kElsewhere = "127.0.0.2";  // where every other name leads
// The browser's own timers run in real time.
constexpr double kOpenSeconds = 5 * 60;
constexpr double kClosedSeconds = 2 * 60;
constexpr double kPageSeconds = 20;  // real time a page may take

// The namespace's resolver, as `ip netns exec` shows it to the programs it runs.
class NamespaceResolver {
public:
    explicit NamespaceResolver(const support::NetNamespace& space) : m_folder("/etc/netns/" + space.name()) {
        removeStale();
        std::filesystem::create_directories(m_folder);
        std::ofstream(m_folder / "resolv.conf") << "nameserver 127.0.0.1\n";
    }
    ~NamespaceResolver() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    // Those of namespaces gone with a test process that died (its namespaces are removed by now).
    static void removeStale() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/etc/netns", ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("lumora-test-", 0) == 0 && !std::filesystem::exists("/run/netns/" + name, ignored)) {
                std::filesystem::remove_all(entry.path(), ignored);
            }
        }
    }

    std::filesystem::path m_folder;
};

// Gives the namespace a link with a default route, so that the browser sees itself online. The
// link's other end is in the namespace too, and no one there answers for the gateway: nothing
// sent that way goes anywhere.
void giveAWayOut(const support::NetNamespace& space) {
    space.ip({"link", "add", "lan0", "type", "veth", "peer", "name", "lan1"});
    space.ip({"addr", "add", "10.77.0.2/24", "dev", "lan0"});
    space.ip({"link", "set", "lan0", "up"});
    space.ip({"link", "set", "lan1", "up"});
    space.ip({"route", "add", "default", "via", "10.77.0.1", "dev", "lan0"});
}

// Names other than the page's host and its records (such as its HTTPS record, _port._https.host).
std::vector<std::string> othersThanThePages(const std::vector<std::string>& names) {
    const std::string suffix = std::string(".") + kPageHost;
    std::vector<std::string> others;
    for (const auto& name : names) {
        const bool pages = name == kPageHost || (name.size() > suffix.size() &&
                                                 name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
        if (!pages) {
            others.push_back(name);
        }
    }
    return others;
}

// The kinds of the browser's helpers ("renderer", "utility network.mojom.NetworkService") that a
// page at rest does not need.
std::vector<std::string> unneededHelpers(pid_t browser) {
    static const std::set<std::string> needed = {"zygote", "gpu-process", "renderer",
                                                 "utility network.mojom.NetworkService",
                                                 "utility storage.mojom.StorageService"};
    std::vector<std::string> unneeded;
    for (const auto& [pid, commandLine] : webtest::helpersOf(browser)) {
        std::string kind = webtest::switchOf(commandLine, "type");
        if (const std::string sub = webtest::switchOf(commandLine, "utility-sub-type"); !sub.empty()) {
            kind += " " + sub;
        }
        if (needed.count(kind) == 0) {
            unneeded.push_back(kind.empty() ? commandLine.substr(0, commandLine.find('\0')) : kind);
        }
    }
    return unneeded;
}

class ChromiumRestNetns : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root, for a network namespace";
        }
        space = std::make_unique<support::NetNamespace>();
        giveAWayOut(*space);
        resolver = std::make_unique<NamespaceResolver>(*space);
        {
            support::NetNamespace::Enter inside(*space);
            dns = std::make_unique<support::DnsLogger>(std::set<std::string>{kPageHost}, kElsewhere);
            contacts = std::make_unique<support::LoopbackContacts>();
            server = std::make_unique<webtest::PageServer>();
        }
        server->html("/page.html", "<title>Resting</title><body>A page at rest</body>");
        browser = std::make_unique<webtest::BrowserOnPath>(
            home.path(),
            "exec ip netns exec " + space->name() + " " + BrowserArguments::kDistributionProgram + " \"$@\"");
    }
    void TearDown() override {
        browser.reset();
        server.reset();
        contacts.reset();
        dns.reset();
        resolver.reset();
        space.reset();
    }

    std::string pageURL() const {
        std::string url = server->url("/page.html");
        return url.replace(url.find("127.0.0.1"), std::string("127.0.0.1").size(), kPageHost);
    }
    // Contacts other than the resolver and the page's plain connections.
    std::vector<std::string> othersThanThePagesContacts() const {
        const std::string page = "tcp " + server->url("").substr(std::string("http://").size());
        std::vector<std::string> others;
        for (const auto& contact : contacts->contacts()) {
            if (contact != "udp 127.0.0.1:53" && contact != page) {
                others.push_back(contact);
            }
        }
        return others;
    }

    TestHome home;
    std::unique_ptr<support::NetNamespace> space;
    std::unique_ptr<NamespaceResolver> resolver;
    std::unique_ptr<support::DnsLogger> dns;
    std::unique_ptr<support::LoopbackContacts> contacts;
    std::unique_ptr<webtest::PageServer> server;
    std::unique_ptr<webtest::BrowserOnPath> browser;
};

TEST_F(ChromiumRestNetns, OnlyThePagesNameAndAddressAreAskedOpenAndClosed) {
    auto delegate = std::make_shared<webtest::LoggingWebDelegate>();
    auto view = ChromiumWebView::create({0, 0, 320, 240});
    view->setDelegate(delegate);
    view->loadRequest(URLRequest(pageURL()));
    ASSERT_TRUE(waitUntil([&] { return delegate->count("finish") > 0 || !delegate->errors.empty(); }, kPageSeconds));
    ASSERT_EQ(delegate->count("finish"), 1) << delegate->errors.back().localizedDescription;
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Resting");
    const std::shared_ptr<ChromiumBrowser> running = view->browser();
    ASSERT_TRUE(running);

    waitUntil([] { return false; }, kOpenSeconds);
    const auto open = dns->names();
    EXPECT_NE(std::find(open.begin(), open.end(), kPageHost), open.end()) << "the resolver was not asked";
    EXPECT_EQ(othersThanThePages(open), std::vector<std::string>{});
    EXPECT_EQ(othersThanThePagesContacts(), std::vector<std::string>{});
    EXPECT_EQ(unneededHelpers(running->pid()), std::vector<std::string>{});

    view->close();
    view.reset();
    waitUntil([] { return false; }, kClosedSeconds);
    EXPECT_EQ(othersThanThePages(dns->names()), std::vector<std::string>{});
    EXPECT_EQ(othersThanThePagesContacts(), std::vector<std::string>{});
    EXPECT_EQ(unneededHelpers(running->pid()), std::vector<std::string>{});
    EXPECT_TRUE(running->isRunning()) << "the browser did not rest on";
}

}  // namespace
