#pragma once
// Shows one web page inside the app and casts nothing. The page at `url` loads again on every
// appearance; kind 4 (the help page) adds back, forward, refresh and stop to the navigation bar,
// and those act on the web view itself. The back-to-app item dismisses the screen. A failed load
// raises one alert for each load the user started, one at a time.

#include "app/documents/WebLoadFailureAlert.h"
#include "app/shell/ZKBaseViewController.h"
#include "app/shell/ZKWebPageScreen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>

class ZKPureWebViewController : public ZKBaseViewController, public ZKWebPageScreen, public plat::web::WebViewDelegate {
public:
    static constexpr int32_t kHelpWebViewType = 4;
    // Resource names of the history arrows.
    inline static const char* const kBackArrowImageName = "web_back_arrow";
    inline static const char* const kForwardArrowImageName = "web_forward_arrow";

    // Registers the storyboard "ZKPureWebViewController" once.
    static void registerStoryboard();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    const std::optional<plat::URL>& url() const { return m_url; }
    void setUrl(std::optional<plat::URL> url) override { m_url = std::move(url); }
    int32_t webViewType() const { return m_webViewType; }
    void setWebViewType(int type) override { m_webViewType = type; }
    std::shared_ptr<plat::web::WebView> webview() const { return m_webview.lock(); }

    void configureButtons();

    std::shared_ptr<plat::ui::BarButtonItem> navigationBackBarButtonItem();
    std::shared_ptr<plat::ui::BarButtonItem> backBarButtonItem();
    std::shared_ptr<plat::ui::BarButtonItem> forwardBarButtonItem();
    std::shared_ptr<plat::ui::BarButtonItem> refreshBarButtonItem();
    std::shared_ptr<plat::ui::BarButtonItem> stopBarButtonItem();

    void goBackward();
    void goForward();
    void reload();
    void stopLoad();

    bool webViewShouldStartLoadWithRequestNavigationType(plat::web::WebView& webView,
                                                         const plat::web::URLRequest& request,
                                                         plat::web::WebViewNavigationType type) override;
    bool respondsToWebViewShouldStartLoadWithRequestNavigationType() const override { return true; }
    void webViewDidFailLoadWithError(plat::web::WebView& webView, const plat::Error& error) override;
    bool respondsToWebViewDidFailLoadWithError() const override { return true; }

private:
    // An item whose action runs on the web view while it exists; one that starts a load is the
    // user's.
    std::shared_ptr<plat::ui::BarButtonItem> makeWebViewItem(std::shared_ptr<plat::ui::BarButtonItem> item,
                                                             void (*action)(plat::web::WebView&),
                                                             bool startsLoad = true);
    std::shared_ptr<plat::ui::BarButtonItem> makeArrowItem(const char* imageName, void (*action)(plat::web::WebView&));

    std::optional<plat::URL> m_url;
    int32_t m_webViewType = 0;
    std::weak_ptr<plat::web::WebView> m_webview;  // held by the view
    std::shared_ptr<plat::ui::BarButtonItem> m_navigationBackBarButtonItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_backBarButtonItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_forwardBarButtonItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_refreshBarButtonItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_stopBarButtonItem;
    WebLoadFailureAlert m_loadFailureAlert;
};
