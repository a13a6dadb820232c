// The browser sandboxes its pages unless the app runs as root: an ordinary user's pages render in
// processes under a seccomp filter, in namespaces of their own; as root the browser runs without
// its sandbox and the terminal says so once; where the sandbox cannot start, a load says why.

#include "platform/foundation/Log.h"
#include "platform/web/BrowserArguments.h"
#include "platform/web/BrowserProcess.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/tests/WebTestSupport.h"
#include "tests/support/TestHome.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace plat::web;
using plat::testing::waitUntil;

constexpr double kSandboxSeconds = 20;  // real time a page may take
constexpr uid_t kNobody = 65534;

// A process's arguments. The start of a child returns as its exec replaces our memory, before the
// kernel has set the new command line up: read at once, it may still be empty.
std::vector<std::string> commandLineOf(pid_t pid) {
    std::vector<std::string> arguments;
    waitUntil(
        [&] {
            std::istringstream line(webtest::fileText("/proc/" + std::to_string(pid) + "/cmdline"));
            for (std::string argument; std::getline(line, argument, '\0');) {
                arguments.push_back(argument);
            }
            return !arguments.empty();
        },
        kSandboxSeconds);
    return arguments;
}

// Whether a browser's command line shows it started with `expected`. A moment after its start the
// browser sets its process title: its arguments joined by spaces, then switches of its own.
bool startedWith(const std::vector<std::string>& arguments, const std::vector<std::string>& expected) {
    if (arguments == expected) {
        return true;
    }
    std::string joined;
    for (const auto& argument : expected) {
        joined += (joined.empty() ? "" : " ") + argument;
    }
    return arguments.size() == 1 && (arguments[0] == joined || arguments[0].rfind(joined + " --", 0) == 0);
}

std::string statusField(pid_t pid, const std::string& field) {
    std::istringstream status(webtest::fileText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return line.substr(line.find_first_not_of(" \t", field.size() + 1));
        }
    }
    return "";
}

std::string namespaceOf(pid_t pid, const std::string& kind) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/ns/" + kind, error).string();
}

// Runs `body` as the user nobody in a child process of its own (the test's threads and the app's
// home there are its own); the test passes when the child's body returns 0. The child's lines on
// standard error show when it fails.
void asNobody(const std::filesystem::path& home, const std::function<int()>& body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::error_code ignored;
            lchown(home.c_str(), kNobody, kNobody);
            for (const auto& entry : std::filesystem::recursive_directory_iterator(home, ignored)) {
                lchown(entry.path().c_str(), kNobody, kNobody);
            }
            setenv("HOME", home.c_str(), 1);
            if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                setresuid(kNobody, kNobody, kNobody) != 0) {
                std::fprintf(stderr, "cannot become nobody\n");
                std::_Exit(2);
            }
            prctl(PR_SET_DUMPABLE, 1);  // our own /proc files stay ours
            const int failed = body();
            ChromiumBrowser::closeShared();
            std::_Exit(failed);
        },
        testing::ExitedWithCode(0), "");
}

class ChromiumSandboxWeb : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root, to run the browser as root and as another user";
        }
        server.html("/page.html", "<title>Sandboxed</title><body style='margin:0;background:rgb(40,160,90)'></body>");
    }
    void TearDown() override { ChromiumBrowser::closeShared(); }

    // Loads the page in an unshown view; 0 once it has come in, else why not (on standard error).
    int loadPage(const std::shared_ptr<ChromiumWebView>& view) {
        view->setDelegate(delegate);
        view->loadRequest(URLRequest(server.url("/page.html")));
        if (!waitUntil([&] { return delegate->count("finish") + long(delegate->errors.size()) > 0; },
                       kSandboxSeconds) ||
            delegate->count("finish") == 0) {
            std::fprintf(stderr, "the page did not come in: %s\n",
                         delegate->errors.empty() ? "no answer" : delegate->errors.back().localizedDescription.c_str());
            return 1;
        }
        return 0;
    }

    TestHome home;
    webtest::PageServer server;
    std::shared_ptr<webtest::LoggingWebDelegate> delegate = std::make_shared<webtest::LoggingWebDelegate>();
};

TEST_F(ChromiumSandboxWeb, AsRootTheBrowserRunsWithoutItAndTheTerminalSaysSoOnce) {
    plat::LogCapture log;
    for (int run = 0; run < 2; ++run) {
        auto browser = ChromiumBrowser::launch();
        ASSERT_TRUE(browser);
        // The arguments reach the browser's own program as the app wrote them.
        std::vector<std::string> expected{BrowserArguments::program()};
        for (const auto& argument : BrowserArguments::forProfile(browser->folder() / "profile", true)) {
            expected.push_back(argument);
        }
        const auto arguments = commandLineOf(browser->pid());
        EXPECT_TRUE(startedWith(arguments, expected)) << (arguments.empty() ? "" : arguments[0]);
        EXPECT_EQ(std::count(expected.begin(), expected.end(), BrowserArguments::kNoSandbox), 1);
        browser->close();
    }
    const auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), BrowserProcess::kRootLine), 1);
}

TEST_F(ChromiumSandboxWeb, AnOrdinaryUsersPagesRenderSandboxed) {
    asNobody(home.path(), [&] {
        auto view = ChromiumWebView::create({0, 0, 320, 240});
        if (loadPage(view) != 0 || view->stringByEvaluatingJavaScriptFromString("document.title") != "Sandboxed") {
            std::fprintf(stderr, "the page did not show\n");
            return 1;
        }
        const pid_t browser = view->browser()->pid();
        const auto arguments = commandLineOf(browser);
        if (std::find(arguments.begin(), arguments.end(), BrowserArguments::kNoSandbox) != arguments.end()) {
            std::fprintf(stderr, "the browser was told to run without its sandbox\n");
            return 1;
        }
        const auto renderers = webtest::renderersOf(browser);
        int failed = renderers.empty() ? 1 : 0;
        for (pid_t renderer : renderers) {
            const std::string seccomp = statusField(renderer, "Seccomp");
            const bool ownUser = namespaceOf(renderer, "user") != namespaceOf(browser, "user");
            const bool ownPid = namespaceOf(renderer, "pid") != namespaceOf(browser, "pid");
            std::fprintf(stderr, "renderer %d: uid %s, Seccomp %s, own user namespace %d, own pid namespace %d\n",
                         int(renderer), statusField(renderer, "Uid").c_str(), seccomp.c_str(), int(ownUser),
                         int(ownPid));
            failed |= seccomp != "2" || !ownUser || !ownPid;
        }
        view->close();
        return failed;
    });
}

// A system where programs may make no user namespace, and so the browser no sandbox: the browser
// ends at its start, and the load says why.
TEST_F(ChromiumSandboxWeb, WhereTheSandboxCannotStartALoadSaysWhy) {
    asNobody(home.path(), [&] {
        webtest::BrowserOnPath browser(
            home.path(),
            "exec unshare --user --map-root-user sh -c 'echo 1 > /proc/sys/user/max_user_namespaces &&"
            " exec unshare --user --map-user=1000 --map-group=1000 " +
                std::string(BrowserArguments::kDistributionProgram) + " \"$@\"' sh \"$@\"");
        plat::LogCapture log;
        auto view = ChromiumWebView::create({0, 0, 320, 240});
        if (loadPage(view) == 0) {
            std::fprintf(stderr, "the page came in without a sandbox\n");
            return 1;
        }
        const std::string said = delegate->errors.back().localizedDescription;
        const auto lines = log.lines();
        const bool told = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("chromium: its page sandbox cannot start here: No usable sandbox!", 0) == 0;
        });
        std::fprintf(stderr, "the load said: %s\n", said.c_str());
        for (const auto& line : lines) {
            std::fprintf(stderr, "logged: %s\n", line.c_str());
        }
        view->close();
        return said.find(BrowserProcess::kNoSandboxLine) != std::string::npos && told ? 0 : 1;
    });
}

}  // namespace
