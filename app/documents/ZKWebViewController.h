#pragma once
// The base of the document viewer: the document's address and the web view that fills the
// screen's view, with the screen as its delegate. On going away it empties and stops the page. A
// screen that shows its document otherwise (usesWebView false when the view loads) has no web
// view: webview() is null and no browser is started.

#include "app/shell/ZKBaseViewControllerInTabbarController.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"

#include <memory>
#include <optional>

class ZKWebViewController : public ZKBaseViewControllerInTabbarController,
                            public plat::web::WebViewDelegate,
                            public plat::ui::ScrollViewDelegate {
public:
    ~ZKWebViewController() override;

    void loadView() override;

    const std::optional<plat::URL>& docURL() const { return m_docURL; }
    void setDocURL(std::optional<plat::URL> url) { m_docURL = std::move(url); }
    const std::shared_ptr<plat::web::WebView>& webview() const { return m_webview; }

protected:
    virtual bool usesWebView() const { return true; }

private:
    std::optional<plat::URL> m_docURL;
    std::shared_ptr<plat::web::WebView> m_webview;
};
