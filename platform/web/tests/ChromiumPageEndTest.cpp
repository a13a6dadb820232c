// A page that ends under the person (its browser or its renderer gone) or one the view cannot show
// (a response a browser would save) is said on the view in place of a picture, and gives none to
// cast; the person's natural moves bring a page back: reload, or an address typed. Nothing is saved
// and the browser keeps its files in the app's home: the person's own home holds nothing new after
// a run with a fresh profile.

#include "platform/core/ManualClock.h"
#include "platform/core/RunLoop.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/WebErrors.h"
#include "platform/web/tests/WebTestSupport.h"
#include "platform/web/tests/WebViewAnswers.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace plat::web;
using plat::testing::waitUntil;
using webtest::nearColour;

constexpr double kEndSeconds = 20;  // real time a page may take

const uint32_t kPageGreen = plat::premultipliedPixel(0, 170, 0, 255);
const uint32_t kSignWhite = plat::premultipliedPixel(255, 255, 255, 255);

// While it lives, the person's home (HOME) is a fresh folder, and browsers start with it.
class PersonsHome {
public:
    PersonsHome() {
        char pattern[] = "/tmp/lumora-person-XXXXXX";
        m_path = mkdtemp(pattern);
        const char* home = std::getenv("HOME");
        m_previous = home ? std::optional<std::string>(home) : std::nullopt;
        setenv("HOME", m_path.c_str(), 1);
        ChromiumBrowser::closeShared();
    }
    ~PersonsHome() {
        ChromiumBrowser::closeShared();
        m_previous ? setenv("HOME", m_previous->c_str(), 1) : unsetenv("HOME");
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    PersonsHome(const PersonsHome&) = delete;
    PersonsHome& operator=(const PersonsHome&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::optional<std::string> m_previous;
};

// Every file and folder under `folder`, relative to it.
std::vector<std::string> entriesUnder(const std::filesystem::path& folder) {
    std::vector<std::string> entries;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        entries.push_back(std::filesystem::relative(it->path(), folder).string());
    }
    return entries;
}

// The files under `folder` that a saved `name` would be (the file, or one on its way).
std::vector<std::string> savedCopiesUnder(const std::filesystem::path& folder, const std::string& name) {
    std::vector<std::string> copies;
    for (const auto& entry : entriesUnder(folder)) {
        const std::string file = std::filesystem::path(entry).filename().string();
        if (file.find(name) != std::string::npos || file.rfind("Unconfirmed", 0) == 0 ||
            file.find(".crdownload") != std::string::npos) {
            copies.push_back(entry);
        }
    }
    return copies;
}

class ChromiumPageEndWeb : public ::testing::Test {
protected:
    void SetUp() override {
        server.html("/green.html", "<title>Green</title><body style='margin:0;background:#00aa00'>green</body>");
        server.html("/page.php", "<?php echo 'hello'; ?>", "application/x-httpd-php");
        view->setDelegate(delegate);
        view->setShowsLivePicture(true);
    }

    std::string url(const std::string& path) const { return server.url(path); }
    // A pixel of the window in the view, above where a sign's words go.
    uint32_t windowPixel() { return shown.window->snapshot(1).pixel(512, 200); }
    // Loads the green page by `move` and waits until the window shows it.
    void loadGreen(const std::function<void()>& move) {
        delegate->take();
        move();
        ASSERT_TRUE(waitUntil([&] { return delegate->count("finish") > 0 || !delegate->errors.empty(); }, kEndSeconds));
        ASSERT_TRUE(delegate->errors.empty()) << delegate->errors.front().localizedDescription;
        EXPECT_EQ(support::pageAnswer(*view, "document.title"), "Green");
        EXPECT_TRUE(waitUntil([&] { return nearColour(windowPixel(), kPageGreen); }, kEndSeconds)) << "the window";
        EXPECT_EQ(view->signText(), "");
        delegate->take();
    }
    // The page has gone with `error`: said once, on the view in place of its picture, and no
    // picture to cast.
    void expectGone(const plat::Error& error) {
        ASSERT_TRUE(waitUntil([&] { return !delegate->errors.empty(); }, kEndSeconds));
        plat::RunLoop::main().runFor(0.3);
        EXPECT_EQ(delegate->take(),
                  std::vector<std::string>{"fail " + error.domain + " " + std::to_string(error.code)});
        EXPECT_EQ(delegate->errors.back().localizedDescription, error.localizedDescription);
        EXPECT_TRUE(endsPage(delegate->errors.back()));
        delegate->errors.clear();
        EXPECT_EQ(view->signText(), error.localizedDescription);
        EXPECT_TRUE(nearColour(windowPixel(), kSignWhite)) << "the dead page still shows";
        EXPECT_TRUE(view->newestPictureWithScale(1, nullptr).isEmpty());
        EXPECT_TRUE(view->pictureWithScale(1).isEmpty());
        EXPECT_FALSE(view->isLoading());
    }
    // The move that brings the page back.
    void bringBack(const std::string& move) {
        loadGreen([&] { move == "reload" ? view->reload() : view->loadRequest(URLRequest(url("/green.html"))); });
    }

    // The browser says it would save a response as the load ends: its failure waits for that alone.
    plat::testing::ManualClock clock;
    TestHome home;
    PersonsHome person;
    webtest::PageServer server;
    std::shared_ptr<webtest::LoggingWebDelegate> delegate = std::make_shared<webtest::LoggingWebDelegate>();
    webtest::ShownChromiumWebView shown;
    std::shared_ptr<ChromiumWebView>& view = shown.view;
};

// Killed under a shown page, twice: each time the view says so in place of the page, and reload,
// then an address typed, start another browser and load the page.
TEST_F(ChromiumPageEndWeb, AfterItsBrowserEndedReloadAndThenATypedAddressEachLoadThePage) {
    ASSERT_NO_FATAL_FAILURE(loadGreen([&] { view->loadRequest(URLRequest(url("/green.html"))); }));
    for (const std::string move : {"reload", "typed address"}) {
        SCOPED_TRACE(move);
        ASSERT_TRUE(view->browser());
        const pid_t pid = view->browser()->pid();
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        expectGone(browserEndedLoadError(""));
        EXPECT_FALSE(view->browser());

        ASSERT_NO_FATAL_FAILURE(bringBack(move));
        ASSERT_TRUE(view->browser());
        EXPECT_NE(view->browser()->pid(), pid);
    }
}

// The page's renderer killed, twice: the view says so in place of the page, the browser goes on,
// and reload, then an address typed, bring the page back.
TEST_F(ChromiumPageEndWeb, AKilledRendererIsSaidAndReloadOrATypedAddressBringsThePageBack) {
    ASSERT_NO_FATAL_FAILURE(loadGreen([&] { view->loadRequest(URLRequest(url("/green.html"))); }));
    const auto browser = view->browser();
    for (const std::string move : {"reload", "typed address"}) {
        SCOPED_TRACE(move);
        const auto renderers = webtest::renderersOf(browser->pid());
        ASSERT_FALSE(renderers.empty());
        for (pid_t renderer : renderers) {
            kill(renderer, SIGKILL);
        }
        expectGone(pageEndedLoadError(""));
        EXPECT_EQ(view->browser(), browser);

        ASSERT_NO_FATAL_FAILURE(bringBack(move));
        EXPECT_EQ(view->browser(), browser);
    }
}

// A start page the browser would save (a script served as what it is), and then the same from a
// shown page: each load fails as one the view cannot show; nothing is saved anywhere. Where no page
// shows yet, the view says so and gives no picture; a shown page stays.
TEST_F(ChromiumPageEndWeb, AResponseTheBrowserWouldSaveIsSaidAndNothingIsWritten) {
    const plat::Error notShown = notShownLoadError("");
    view->loadRequest(URLRequest(url("/page.php")));
    ASSERT_TRUE(waitUntil([&] { return !delegate->errors.empty(); }, kEndSeconds));
    plat::RunLoop::main().runFor(0.3);
    EXPECT_EQ(delegate->take(),
              (std::vector<std::string>{"ask " + url("/page.php"), "start", "fail WebKitErrorDomain 102"}));
    EXPECT_EQ(delegate->errors.back().localizedDescription, notShown.localizedDescription);
    EXPECT_FALSE(endsPage(delegate->errors.back()));
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->signText(), notShown.localizedDescription);
    EXPECT_TRUE(view->newestPictureWithScale(1, nullptr).isEmpty());
    EXPECT_TRUE(support::pagePicture(*view, 1).isEmpty());
    delegate->errors.clear();
    view->reload();  // the address again, not the blank page under it
    ASSERT_TRUE(waitUntil([&] { return !delegate->errors.empty(); }, kEndSeconds));
    plat::RunLoop::main().runFor(0.3);
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"start", "fail WebKitErrorDomain 102"}));
    EXPECT_FALSE(view->request());
    EXPECT_EQ(view->signText(), notShown.localizedDescription);

    delegate->errors.clear();
    ASSERT_NO_FATAL_FAILURE(loadGreen([&] { view->loadRequest(URLRequest(url("/green.html"))); }));
    view->loadRequest(URLRequest(url("/page.php")));
    ASSERT_TRUE(waitUntil([&] { return !delegate->errors.empty(); }, kEndSeconds));
    plat::RunLoop::main().runFor(0.3);
    EXPECT_EQ(delegate->take(),
              (std::vector<std::string>{"ask " + url("/page.php"), "start", "fail WebKitErrorDomain 102"}));
    EXPECT_EQ(view->signText(), "");
    EXPECT_EQ(support::pageAnswer(*view, "document.title"), "Green");
    EXPECT_TRUE(nearColour(windowPixel(), kPageGreen));

    EXPECT_EQ(savedCopiesUnder(person.path(), "page"), std::vector<std::string>{});
    EXPECT_EQ(savedCopiesUnder(home.path(), "page.php"), std::vector<std::string>{});
}

// A run with a fresh profile: a live page, its renderer crashing (a crash report), a reload, a
// response refused, the page and the browser closed. The person's home holds nothing new.
TEST_F(ChromiumPageEndWeb, TheBrowserLeavesThePersonsHomeAsItWas) {
    ASSERT_NO_FATAL_FAILURE(loadGreen([&] { view->loadRequest(URLRequest(url("/green.html"))); }));
    for (pid_t renderer : webtest::renderersOf(view->browser()->pid())) {
        kill(renderer, SIGSEGV);
    }
    ASSERT_TRUE(waitUntil([&] { return !delegate->errors.empty(); }, kEndSeconds));
    delegate->errors.clear();
    ASSERT_NO_FATAL_FAILURE(bringBack("reload"));
    view->loadRequest(URLRequest(url("/page.php")));
    ASSERT_TRUE(waitUntil([&] { return !delegate->errors.empty(); }, kEndSeconds));
    view->close();
    ChromiumBrowser::closeShared();
    plat::RunLoop::main().runFor(1.0);  // what the browser's helpers still write as they end

    EXPECT_EQ(entriesUnder(person.path()), std::vector<std::string>{});
}

}  // namespace
