#pragma once
// What the web view tests share: a delegate that logs what it is asked and told, a page server on
// 127.0.0.1 that serves pages by path and remembers every path asked for, a page that holds the
// next one's document back, a colour match that allows for JPEG's losses, a chromium on the PATH
// in front of the real one, and the browser's renderers.

#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/http/HttpConnection.h"
#include "platform/http/HttpServer.h"
#include "platform/http/HttpStreamWriter.h"
#include "platform/ui/Window.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace webtest {

using namespace plat::web;

// Logs "start", "finish", "fail <domain> <code>" and "ask <url>"; answers asks with `allow`.
class LoggingWebDelegate : public WebViewDelegate {
public:
    std::vector<std::string> events;
    std::vector<plat::Error> errors;
    std::function<bool(const std::string& url)> allow = [](const std::string&) { return true; };

    bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const URLRequest& request,
                                                         WebViewNavigationType) override {
        events.push_back("ask " + request.absoluteString());
        return allow(request.absoluteString());
    }
    bool respondsToWebViewShouldStartLoadWithRequestNavigationType() const override { return true; }
    void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override { events.push_back("finish"); }
    void webViewDidFailLoadWithError(WebView&, const plat::Error& error) override {
        events.push_back("fail " + error.domain + " " + std::to_string(error.code));
        errors.push_back(error);
    }

    long count(const std::string& event) const { return std::count(events.begin(), events.end(), event); }
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

// Requests may still come in after the server is gone (its stop does not wait for the handlers on
// their way, and the app's browser outlives a test's page): they find the shared state alive.
class PageServer {
public:
    using Responder = std::function<std::shared_ptr<plat::http::HttpResponse>()>;

    PageServer() {
        m_server = plat::http::HttpServer::create([state = m_state] { return std::make_shared<Connection>(state); });
        m_server->setBindAddress("127.0.0.1");
        m_server->start();
    }
    ~PageServer() {
        m_server->stop();
        std::lock_guard lock(m_state->mutex);
        m_state->stalled.clear();  // they hold their connections, which hold the state
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_server->listeningPort()) + path;
    }
    void html(const std::string& path, const std::string& body, const std::string& type = "text/html") {
        std::lock_guard lock(m_state->mutex);
        m_state->responders[path] = [body, type] {
            return plat::http::HttpResponse::data(plat::Data(body.begin(), body.end()), 200, {{"Content-Type", type}});
        };
    }
    void redirect(const std::string& path, const std::string& location) {
        std::lock_guard lock(m_state->mutex);
        m_state->responders[path] = [location] { return plat::http::HttpResponse::redirect(location); };
    }
    // A page whose answer never comes.
    void stall(const std::string& path) {
        std::lock_guard lock(m_state->mutex);
        std::weak_ptr<State> weak = m_state;
        m_state->responders[path] = [weak] {
            return plat::http::HttpResponse::stream(
                [weak](std::shared_ptr<plat::http::HttpStreamWriter> writer) {
                    if (auto state = weak.lock()) {
                        std::lock_guard guard(state->mutex);
                        state->stalled.push_back(std::move(writer));
                    }
                },
                200, {{"Content-Type", "text/html"}});
        };
    }
    std::vector<std::string> paths() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->paths;
    }

private:
    struct State {
        std::mutex mutex;
        std::map<std::string, Responder> responders;
        std::vector<std::string> paths;
        std::vector<std::shared_ptr<plat::http::HttpStreamWriter>> stalled;
    };
    class Connection : public plat::http::HttpConnection {
    public:
        explicit Connection(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::shared_ptr<plat::http::HttpResponse> responseFor(const std::string&, const std::string&) override {
            Responder responder;
            {
                std::lock_guard lock(m_state->mutex);
                m_state->paths.push_back(request().path);
                auto found = m_state->responders.find(request().path);
                if (found != m_state->responders.end()) {
                    responder = found->second;
                }
            }
            return responder ? responder() : nullptr;
        }

    private:
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::shared_ptr<plat::http::HttpServer> m_server;
};

// A shown window of 1024 x 768 points, one pixel a point, filled by a Chromium web view.
struct ShownChromiumWebView {
    explicit ShownChromiumWebView(double width = 1024, double height = 768) {
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 1.0);
        window = plat::ui::Window::create({0, 0, width, height});
        window->makeKeyAndVisible();
        view = ChromiumWebView::create({0, 0, width, height});
        window->addSubview(view);
    }
    ~ShownChromiumWebView() { view->close(); }

    std::shared_ptr<plat::ui::Window> window;
    std::shared_ptr<ChromiumWebView> view;
};

// A page that keeps its renderer busy 1.5 s as it is left (a long pagehide): the next page's
// document waits to come in meanwhile.
inline std::string heldPage(const std::string& body) {
    return body +
           "<script>addEventListener('pagehide', () => { const end = Date.now() + 1500; while (Date.now() < end) {}"
           " });</script>";
}

// Loads `path` from a held page and returns once the server has answered it and its document
// waits to come in (0.3 s later); false when the server was not asked for it in time.
inline bool loadBehindHeldPage(WebView& view, const PageServer& server, const std::string& path, double seconds) {
    const size_t served = server.paths().size();
    view.loadRequest(URLRequest(server.url(path)));
    const bool answered = plat::testing::waitUntil(
        [&] {
            const auto paths = server.paths();
            return std::find(paths.begin() + long(served), paths.end(), path) != paths.end();
        },
        seconds);
    plat::testing::waitUntil([] { return false; }, 0.3);
    return answered;
}

// Each channel within 8 of the colour expected.
inline bool nearColour(uint32_t pixel, uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((pixel >> shift) & 0xff) - int((expected >> shift) & 0xff)) > 8) {
            return false;
        }
    }
    return true;
}

// While it lives, the browsers started run a shell script named chromium in `folder`, first on
// the PATH: `body`, given the browser's arguments as "$@". The app's browser is closed on the way
// in and out, so that the next one starts through it, and the one after without it.
class BrowserOnPath {
public:
    BrowserOnPath(const std::filesystem::path& folder, const std::string& body) {
        ChromiumBrowser::closeShared();
        const std::filesystem::path script = folder / "chromium";
        std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_exec |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
        const char* path = std::getenv("PATH");
        m_path = path ? std::optional<std::string>(path) : std::nullopt;
        setenv("PATH", (folder.string() + ":" + m_path.value_or("/usr/bin")).c_str(), 1);
    }
    ~BrowserOnPath() {
        ChromiumBrowser::closeShared();
        m_path ? setenv("PATH", m_path->c_str(), 1) : unsetenv("PATH");
    }
    BrowserOnPath(const BrowserOnPath&) = delete;
    BrowserOnPath& operator=(const BrowserOnPath&) = delete;

private:
    std::optional<std::string> m_path;
};

inline std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The value of `--name=` in a process's command line ("" without it). Chromium's helpers rewrite
// theirs into one line, its arguments apart by spaces.
inline std::string switchOf(const std::string& commandLine, const std::string& name) {
    const std::string prefix = "--" + name + "=";
    for (size_t at = commandLine.find(prefix); at != std::string::npos; at = commandLine.find(prefix, at + 1)) {
        if (at == 0 || commandLine[at - 1] == '\0' || commandLine[at - 1] == ' ') {
            const size_t start = at + prefix.size();
            return commandLine.substr(start, commandLine.find_first_of(std::string(" \0", 2), start) - start);
        }
    }
    return "";
}

// The processes the browser started (its process group), by number, with their command lines.
inline std::vector<std::pair<pid_t, std::string>> helpersOf(pid_t browser) {
    std::vector<std::pair<pid_t, std::string>> helpers;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = pid_t(std::stol(name));
        if (pid != browser && getpgid(pid) == browser) {
            helpers.emplace_back(pid, fileText(entry.path() / "cmdline"));
        }
    }
    return helpers;
}

// The renderers the browser started.
inline std::vector<pid_t> renderersOf(pid_t browser) {
    std::vector<pid_t> renderers;
    for (const auto& [pid, commandLine] : helpersOf(browser)) {
        if (switchOf(commandLine, "type") == "renderer") {
            renderers.push_back(pid);
        }
    }
    return renderers;
}

}  // namespace webtest
