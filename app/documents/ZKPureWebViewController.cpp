/*
 * Builds the screen around one web view and fills a navigation bar whose items act on it. The web
 * view is made in loadView and the items in viewDidLoad, an order that matters because an item
 * captures the web view known when it is made. Loading waits for viewDidAppear. Paths that start a
 * load tell m_loadFailureAlert first, and the delegate callbacks pass navigations and errors to
 * the same object. The screen holds the web view weakly, so each use locks it and does nothing
 * when it is gone.
 */
#include "app/documents/ZKPureWebViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Create.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/web/URLRequest.h"

// One constant names the storyboard, its initial controller and the factory entry. The last two
// must stay equal, or the initial controller has no factory under its name.
void ZKPureWebViewController::registerStoryboard() {
    if (plat::ui::Storyboard::isRegistered(kStoryboardName)) {
        return;
    }
    plat::ui::Storyboard::Layout layout;
    layout.initialViewController = kStoryboardName;
    layout.factories[kStoryboardName] = [] {
        return std::static_pointer_cast<plat::ui::ViewController>(plat::ui::create<ZKPureWebViewController>());
    };
    plat::ui::Storyboard::registerStoryboard(kStoryboardName, std::move(layout));
}

void ZKPureWebViewController::loadView() {
    // The page lies between the bars, none of it under them.
    setEdgesForExtendedLayout(plat::ui::RectEdgeNone);
    ZKBaseViewController::loadView();
    auto root = view();
    auto webView = plat::web::WebView::create(root->bounds());
    webView->setAutoresizingMask(plat::ui::AutoresizingFlexibleWidth | plat::ui::AutoresizingFlexibleHeight);
    // shared_from_this() gives the base controller's pointer, hence the cast back to this class to
    // get a delegate. It needs a shared_ptr that already owns the screen, so this can't move into
    // a constructor.
    webView->setDelegate(std::dynamic_pointer_cast<ZKPureWebViewController>(shared_from_this()));
    webView->setShowsLivePicture(true);  // the window shows the page as it draws
    root->addSubview(webView);
    // The local pointer ends with this function. From then on the root view's subview list keeps
    // the web view alive, and webview() returns null once that hold is gone.
    m_webview = webView;
}

void ZKPureWebViewController::viewDidLoad() {
    ZKBaseViewController::viewDidLoad();
    configureButtons();
}

void ZKPureWebViewController::viewDidAppear(bool animated) {
    ZKBaseViewController::viewDidAppear(animated);
    auto webView = webview();
    // Without a URL nothing is loaded and no load is announced. The alert hears of the load before
    // the request is made, so a failure that comes back at once already belongs to it.
    if (webView && m_url) {
        m_loadFailureAlert.loadStarted();
        webView->loadRequest(plat::web::URLRequest::requestWithURL(*m_url));
    }
}

// Can run again, as stopLoad() does: the items are kept in members, so the same objects are set
// each time. The type is read here and setWebViewType() does not refresh the bar, so set the type
// before the view loads.
void ZKPureWebViewController::configureButtons() {
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false);
    }
    if (m_webViewType == kHelpWebViewType) {
        // One fixed space serves all four gaps.
        auto fixed = plat::ui::BarButtonItem::withSystemItem(plat::ui::BarButtonSystemItem::FixedSpace);
        navigationItem().setRightBarButtonItems({});
        navigationItem().setLeftBarButtonItems({navigationBackBarButtonItem(), fixed, backBarButtonItem(), fixed,
                                                forwardBarButtonItem(), fixed, refreshBarButtonItem(), fixed,
                                                stopBarButtonItem()});
    } else {
        navigationItem().setLeftBarButtonItem(navigationBackBarButtonItem());
    }
}

std::shared_ptr<plat::ui::BarButtonItem> ZKPureWebViewController::navigationBackBarButtonItem() {
    if (!m_navigationBackBarButtonItem) {
        // The app's own name, else a fixed word.
        const auto title = plat::Bundle::main().infoString("CFBundleDisplayName").value_or("BACK");
        // The screen owns the item and the item owns this action, so a strong pointer here would
        // keep both alive for good.
        std::weak_ptr<plat::ui::ViewController> weakSelf = shared_from_this();
        m_navigationBackBarButtonItem = plat::ui::BarButtonItem::withTitle(
            title, plat::ui::BarButtonItemStyle::Bordered, [weakSelf](plat::ui::BarButtonItem&) {
                if (auto self = std::dynamic_pointer_cast<ZKPureWebViewController>(weakSelf.lock())) {
                    self->dismiss();
                }
            });
    }
    return m_navigationBackBarButtonItem;
}

// Gives `item` an action that holds the web view and the screen weakly. m_webview is copied now,
// not at the tap: an item made before loadView() would hold an empty pointer, and the callers
// cache their items. `action` is a plain function pointer, so it takes only lambdas without
// captures.
std::shared_ptr<plat::ui::BarButtonItem> ZKPureWebViewController::makeWebViewItem(
    std::shared_ptr<plat::ui::BarButtonItem> item, void (*action)(plat::web::WebView&), bool startsLoad) {
    std::weak_ptr<plat::web::WebView> weakWebView = m_webview;
    std::weak_ptr<plat::ui::ViewController> weakSelf = shared_from_this();
    item->setAction([weakWebView, weakSelf, action, startsLoad](plat::ui::BarButtonItem&) {
        auto self = std::dynamic_pointer_cast<ZKPureWebViewController>(weakSelf.lock());
        if (self && startsLoad) {
            self->m_loadFailureAlert.loadStarted();
        }
        if (auto webView = weakWebView.lock()) {
            action(*webView);
        }
    });
    return item;
}

// The empty action is a placeholder that makeWebViewItem() replaces. startsLoad keeps its default
// of true, since a step through the history is a load too.
std::shared_ptr<plat::ui::BarButtonItem> ZKPureWebViewController::makeArrowItem(const char* imageName,
                                                                                void (*action)(plat::web::WebView&)) {
    auto item =
        plat::ui::BarButtonItem::withImage(plat::ui::imageNamed(imageName), plat::ui::BarButtonItemStyle::Plain, {});
    item->setWidth(18.0);
    return makeWebViewItem(item, action);
}

std::shared_ptr<plat::ui::BarButtonItem> ZKPureWebViewController::backBarButtonItem() {
    if (!m_backBarButtonItem) {
        m_backBarButtonItem = makeArrowItem(kBackArrowImageName, [](plat::web::WebView& web) { web.goBack(); });
    }
    return m_backBarButtonItem;
}

std::shared_ptr<plat::ui::BarButtonItem> ZKPureWebViewController::forwardBarButtonItem() {
    if (!m_forwardBarButtonItem) {
        m_forwardBarButtonItem =
            makeArrowItem(kForwardArrowImageName, [](plat::web::WebView& web) { web.goForward(); });
    }
    return m_forwardBarButtonItem;
}

std::shared_ptr<plat::ui::BarButtonItem> ZKPureWebViewController::refreshBarButtonItem() {
    if (!m_refreshBarButtonItem) {
        m_refreshBarButtonItem =
            makeWebViewItem(plat::ui::BarButtonItem::withSystemItem(plat::ui::BarButtonSystemItem::Refresh),
                            [](plat::web::WebView& web) { web.reload(); });
    }
    return m_refreshBarButtonItem;
}

std::shared_ptr<plat::ui::BarButtonItem> ZKPureWebViewController::stopBarButtonItem() {
    if (!m_stopBarButtonItem) {
        // Passes false for startsLoad: stopping begins no load, so the alert must not count a new
        // one.
        m_stopBarButtonItem = makeWebViewItem(
            plat::ui::BarButtonItem::withSystemItem(plat::ui::BarButtonSystemItem::Stop),
            [](plat::web::WebView& web) { web.stopLoading(); }, false);
    }
    return m_stopBarButtonItem;
}

void ZKPureWebViewController::goBackward() {
    // The history is checked before loadStarted(), so a step that can't be made is not announced
    // as a load.
    if (auto webView = webview(); webView && webView->canGoBack()) {
        m_loadFailureAlert.loadStarted();
        webView->goBack();
    }
}

void ZKPureWebViewController::goForward() {
    if (auto webView = webview(); webView && webView->canGoForward()) {
        m_loadFailureAlert.loadStarted();
        webView->goForward();
    }
}

void ZKPureWebViewController::reload() {
    if (auto webView = webview()) {
        m_loadFailureAlert.loadStarted();
        webView->reload();
    }
}

// Puts the bar back in place first, which happens even when there is no web view left to stop.
void ZKPureWebViewController::stopLoad() {
    configureButtons();
    if (auto webView = webview()) {
        webView->stopLoading();
    }
}

bool ZKPureWebViewController::webViewShouldStartLoadWithRequestNavigationType(plat::web::WebView&,
                                                                              const plat::web::URLRequest&,
                                                                              plat::web::WebViewNavigationType type) {
    // No navigation is refused here. The call only lets the alert know the kind of navigation
    // before the page starts to load.
    m_loadFailureAlert.navigationStarts(type);
    return true;
}

void ZKPureWebViewController::webViewDidFailLoadWithError(plat::web::WebView&, const plat::Error& error) {
    m_loadFailureAlert.loadFailed(error);
}
