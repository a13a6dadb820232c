#pragma once
// A scripted web for screen tests. While a FakeWeb lives (one at a time, on the main thread),
// WebView::create makes FakeWebViews that show its pages by URL: load events on the main queue
// timed by plat::Clock, answers to scripts (on the main queue for evaluateJavaScript; at once only
// the title, user agent and address, as a Chromium web view), navigations the page makes at given
// times, a failure and a picture. Every load and every script given to a view is recorded. A URL without a page loads
// as an empty page. A view that scales pages to fit shows a page's width across its own.

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Geometry.h"
#include "platform/web/WebView.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat::web {

struct FakeWebPage {
    std::string title;
    ui::Size documentSize;  // CSS pixels; empty: the view's size
    int frames = 1;         // frames that load, the main one included
    double loadDuration = 0;
    // Answers by exact script text, then the function (nothing: ""). "document.title" answers
    // the title unless given here.
    std::map<std::string, std::string> answers;
    std::function<std::optional<std::string>(const std::string& script)> answer;
    // Navigations the page makes itself: seconds after it finished loading, and the URL.
    std::vector<std::pair<double, std::string>> navigations;
    // The main frame fails with this error instead of finishing.
    std::optional<plat::Error> failure;
    std::optional<plat::Image> picture;
};

class FakeWeb {
public:
    FakeWeb();
    ~FakeWeb();
    FakeWeb(const FakeWeb&) = delete;
    FakeWeb& operator=(const FakeWeb&) = delete;

    static FakeWeb* current();

    void addPage(const std::string& url, FakeWebPage page);
    const FakeWebPage* page(const std::string& url) const;

    // URLs loaded, in order (after the delegate allowed them).
    const std::vector<std::string>& loads() const { return m_loads; }
    // Scripts evaluated, in order.
    const std::vector<std::string>& scripts() const { return m_scripts; }

    void recordLoad(const std::string& url) { m_loads.push_back(url); }
    void recordScript(const std::string& script) { m_scripts.push_back(script); }

private:
    WebView::Factory m_previous;
    std::map<std::string, FakeWebPage> m_pages;
    std::vector<std::string> m_loads;
    std::vector<std::string> m_scripts;
};

}  // namespace plat::web
