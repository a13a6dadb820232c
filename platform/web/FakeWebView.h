#pragma once
// A web view that shows the pages of the installed FakeWeb (see there).

#include "platform/web/WebView.h"

#include <memory>
#include <string>
#include <vector>

namespace plat::web {

struct FakeWebPage;

class FakeWebView : public WebView {
public:
    static std::shared_ptr<FakeWebView> create(const ui::Rect& frame = {});

    using WebView::WebView;

    bool canGoBack() override { return m_index > 0; }
    bool canGoForward() override { return m_index + 1 < m_history.size(); }
    void goBack() override;
    void goForward() override;
    void reload() override;
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script) override;
    void evaluateJavaScript(const std::string& script, JavaScriptDone done) override;
    void close() override;

protected:
    void startLoad(const std::string& url) override;
    void engineStopLoading() override;
    bool engineIsLoading() const override { return m_loading; }
    std::optional<std::string> currentURL() const override;
    plat::Image capturePicture() override;
    PageMetrics pageMetrics() override;
    void scrollPageTo(const ui::Point& cssPosition) override { m_scroll = cssPosition; }
    void setPageScale(double scale) override { m_scale = scale; }
    void viewportDidChange() override;

private:
    void show(const std::string& url);
    // The page's answer to a script (see FakeWebPage::answers).
    std::string pageAnswer(const std::string& script) const;
    void finish(unsigned generation);
    void pageNavigates(unsigned generation, const std::string& url);
    const FakeWebPage* currentPage() const;
    // With scalesPageToFit, the page's width fills the view's.
    void fitPageWidth();
    std::weak_ptr<FakeWebView> weakSelf();

    std::vector<std::string> m_history;
    size_t m_index = 0;
    bool m_loading = false;
    bool m_closed = false;
    unsigned m_generation = 0;  // a newer load or stop ends an older one's events
    ui::Point m_scroll;
    double m_scale = 1;
};

}  // namespace plat::web
