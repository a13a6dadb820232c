// The browser asks the network only for what its pages need: in a network namespace of the
// test's own, whose resolver logs every name asked, a page from a loopback server is opened and
// the browser rests a minute, then as long again with the page's screen closed: the only names
// asked are the page's.

#include "platform/web/BrowserArguments.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/tests/WebTestSupport.h"
#include "tests/support/DnsLogger.h"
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
constexpr double kRestSeconds = 60;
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

class ChromiumRestNetns : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root, for a network namespace";
        }
        space = std::make_unique<support::NetNamespace>();
        resolver = std::make_unique<NamespaceResolver>(*space);
        {
            support::NetNamespace::Enter inside(*space);
            dns = std::make_unique<support::DnsLogger>(std::set<std::string>{kPageHost});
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
        dns.reset();
        resolver.reset();
        space.reset();
    }

    std::string pageURL() const {
        std::string url = server->url("/page.html");
        return url.replace(url.find("127.0.0.1"), std::string("127.0.0.1").size(), kPageHost);
    }

    TestHome home;
    std::unique_ptr<support::NetNamespace> space;
    std::unique_ptr<NamespaceResolver> resolver;
    std::unique_ptr<support::DnsLogger> dns;
    std::unique_ptr<webtest::PageServer> server;
    std::unique_ptr<webtest::BrowserOnPath> browser;
};

TEST_F(ChromiumRestNetns, OnlyThePagesNameIsAskedOpenAndClosed) {
    auto delegate = std::make_shared<webtest::LoggingWebDelegate>();
    auto view = ChromiumWebView::create({0, 0, 320, 240});
    view->setDelegate(delegate);
    view->loadRequest(URLRequest(pageURL()));
    ASSERT_TRUE(waitUntil([&] { return delegate->count("finish") > 0 || !delegate->errors.empty(); }, kPageSeconds));
    ASSERT_EQ(delegate->count("finish"), 1) << delegate->errors.back().localizedDescription;
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Resting");

    waitUntil([] { return false; }, kRestSeconds);
    const auto open = dns->names();
    EXPECT_NE(std::find(open.begin(), open.end(), kPageHost), open.end()) << "the resolver was not asked";
    EXPECT_EQ(othersThanThePages(open), std::vector<std::string>{});

    const std::shared_ptr<ChromiumBrowser> running = view->browser();
    view->close();
    view.reset();
    waitUntil([] { return false; }, kRestSeconds);
    EXPECT_EQ(othersThanThePages(dns->names()), std::vector<std::string>{});
    EXPECT_TRUE(running->isRunning()) << "the browser did not rest on";
}

}  // namespace
