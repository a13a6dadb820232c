/*
 * Makes the web view when the screen's view loads and takes it apart in the destructor, which has
 * nothing to undo when loadView() made none.
 */
#include "app/documents/ZKWebViewController.h"

#include "platform/core/NotificationCenter.h"

ZKWebViewController::~ZKWebViewController() {
    plat::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_webview) {
        // The delegate goes first, so that neither the blank page nor the stop can call back into
        // a screen already being destroyed.
        m_webview->setDelegate({});
        m_webview->loadHTMLString("");
        m_webview->stopLoading();
        m_webview->removeFromSuperview();
    }
}

void ZKWebViewController::loadView() {
    // The page lies between the bars, none of it under them.
    setEdgesForExtendedLayout(plat::ui::RectEdgeNone);
    ZKBaseViewControllerInTabbarController::loadView();
    if (!usesWebView()) {
        return;
    }
    auto root = view();
    m_webview = plat::web::WebView::create(root->bounds());
    m_webview->setAutoresizingMask(plat::ui::AutoresizingFlexibleWidth | plat::ui::AutoresizingFlexibleHeight);
    m_webview->setScalesPageToFit(true);
    m_webview->setDelegate(std::dynamic_pointer_cast<ZKWebViewController>(shared_from_this()));
    m_webview->setShowsLivePicture(true);  // the window shows the page as it draws
    root->addSubview(m_webview);
}
