/*
 * Shows a web page and casts pictures of it to the receiver while the screen is visible. Timer
 * ticks, finished loads and ended scrolls lead to updateCacheAndSend, which casts at once or,
 * after a drag, behind a "Sending" display. A picture that isn't ready is cast later by
 * castArrivedPicture. These paths share m_anchorDate, the time of the last cast and empty while
 * stopped, m_castingTimer, absent while casting is paused, and m_hudCastPending.
 * startWebviewAndSender and stopWebviewAndSender bracket each appearance.
 */
#include "app/media/ZKStreamViewControllerBase.h"

#include "app/media/ChromecastWarningPanel.h"
#include "app/receivers/Zorkon.h"
#include "app/sending/SendToDevice.h"
#include "app/shell/ZKAppDelegate.h"
#include "app/shell/ZorkonApplication.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Create.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/VolumeView.h"
#include "platform/web/WebScrollView.h"

#include <algorithm>

namespace {

// 1.0 on a pad, the screen's scale elsewhere.
double streamScreenshotScale() {
    // The 0.0 asks for the screen's own scale; it is not a size of zero.
    return plat::DeviceInfo::shared().idiom() == plat::UserInterfaceIdiom::pad ? 1.0 : 0.0;
}

void streamNetworkRequest(bool started) {
    if (auto app = Zorkon::appDelegate()) {
        started ? app->networkRequestStarted() : app->networkRequestStopped();
    }
}

std::shared_ptr<plat::ui::BarButtonItem> streamFixedSpace() {
    return plat::ui::BarButtonItem::withSystemItem(plat::ui::BarButtonSystemItem::FixedSpace);
}

std::shared_ptr<plat::ui::BarButtonItem> streamFlexibleSpace() {
    return plat::ui::BarButtonItem::withSystemItem(plat::ui::BarButtonSystemItem::FlexibleSpace);
}

}  // namespace

// One identifier names both the storyboard and its only screen; a second call changes nothing.
void ZKStreamViewControllerBase::registerStoryboard() {
    if (plat::ui::Storyboard::isRegistered(kIdentifier)) {
        return;
    }
    plat::ui::Storyboard::Layout layout;
    layout.initialViewController = kIdentifier;
    layout.factories[kIdentifier] = [] {
        return std::static_pointer_cast<plat::ui::ViewController>(plat::ui::create<ZKStreamViewControllerBase>());
    };
    plat::ui::Storyboard::registerStoryboard(kIdentifier, std::move(layout));
}

void ZKStreamViewControllerBase::init() {
    ZKBaseViewControllerInTabbarController::init();
    // The page lies between the bars, none of it under them.
    setEdgesForExtendedLayout(plat::ui::RectEdgeNone);
    m_httpServer = JsHttpServer::create();
    // Started early so that getServerUrl has a running server behind it; viewDidLoad starts it
    // again if it has stopped by then.
    m_httpServer->start();
}

ZKStreamViewControllerBase::~ZKStreamViewControllerBase() {
    if (m_scriptUpdateTask) {
        m_scriptUpdateTask->cancel();
    }
    // Dropped first, so no tick can come while the web view is being taken down.
    m_castingTimer.reset();
    if (m_webview) {
        // Cleared before the empty page is loaded, so that load isn't reported to a screen that is
        // being destroyed.
        m_webview->setDelegate({});
        m_webview->loadHTMLString("");
        m_webview->stopLoading();
        m_webview->removeFromSuperview();
    }
    if (m_httpServer) {
        m_httpServer->stop();
    }
}

std::string ZKStreamViewControllerBase::getServerUrl() {
    return m_httpServer ? m_httpServer->getServerUrl() : std::string();
}

// Builds the views and is not a repeatable layout pass: a second call would put another web view
// over the first.
void ZKStreamViewControllerBase::layoutSubviews() {
    const auto bounds = view()->bounds();
    m_webview = plat::web::WebView::create(bounds);
    m_webview->setAutoresizingMask(plat::ui::AutoresizingFlexibleWidth | plat::ui::AutoresizingFlexibleHeight);
    view()->addSubview(m_webview);
    m_addressField = plat::ui::TextField::create({0, 0, bounds.size.width, kAddressFieldHeight});
    m_addressField->setDelegate(std::dynamic_pointer_cast<plat::ui::TextFieldDelegate>(shared_from_this()));

    // The screen keeps the panel and its button, so the handler holds the screen weakly to avoid a
    // cycle.
    std::weak_ptr<plat::ui::ViewController> self = weak_from_this();
    auto panel = ChromecastWarningPanel::make({0, bounds.size.height - 60, bounds.size.width, 60}, [self] {
        if (auto screen = std::dynamic_pointer_cast<ZKStreamViewControllerBase>(self.lock())) {
            screen->chromecastMoreButton(screen->chromecastMoreButton());
        }
    });
    m_chromecastWarningView = panel.view;
    m_chromecastWarningLabel = panel.label;
    m_chromecastMoreButton = panel.moreButton;
    view()->addSubview(m_chromecastWarningView);
}

void ZKStreamViewControllerBase::viewDidLoad() {
    // Comes first because the lines below use the web view, the address field and the panel
    // without null checks.
    layoutSubviews();
    ZKBaseViewControllerInTabbarController::viewDidLoad();
    loadDetectionScript();
    // Taken off the view but kept by its member, so it starts hidden and can be added again.
    m_chromecastWarningView->removeFromSuperview();
    navigationItem().setTitleView(nullptr);
    m_addressField->setText(m_docURL ? m_docURL->absoluteString() : std::string());
    if (m_docURL) {
        // Every load that the screen itself begins is announced here first;
        // webViewDidFailLoadWithError later hands the error to the same object.
        m_loadFailureAlert.loadStarted();
        m_webview->loadRequest(plat::web::URLRequest::requestWithURL(*m_docURL));
    }
    const auto scrollView = m_webview->scrollView();
    // Must be read before the next line replaces it. The scroll handlers pass the end of a drag
    // and of a glide on to it.
    m_originalScrollViewDelegate = scrollView->delegate();
    scrollView->setDelegate(std::dynamic_pointer_cast<plat::ui::ScrollViewDelegate>(shared_from_this()));
    validateButtons();
    observeServerCallbacks();
    if (!m_httpServer->isRunning()) {
        m_httpServer->start();
    }
}

const std::string& ZKStreamViewControllerBase::userAgent() {
    // Asked of the page once and then kept. An empty answer isn't kept as final: the next call
    // asks again.
    if (m_userAgent.empty() && m_webview) {
        m_userAgent = m_webview->stringByEvaluatingJavaScriptFromString("navigator.userAgent");
    }
    return m_userAgent;
}

void ZKStreamViewControllerBase::viewWillAppear(bool animated) {
    ZKBaseViewControllerInTabbarController::viewWillAppear(animated);
    startWebviewAndSender();
    validateButtons();
}

void ZKStreamViewControllerBase::viewWillDisappear(bool animated) {
    ZKBaseViewControllerInTabbarController::viewWillDisappear(animated);
    stopWebviewAndSender();
    // The toolbar belongs to the navigation controller, so one shown for the entry page would
    // otherwise stay for the next screen.
    if (auto navigation = navigationController()) {
        navigation->setToolbarHidden(true, false);
    }
}

void ZKStreamViewControllerBase::didEnterBackground() {
    stopWebviewAndSender();
    m_httpServer->stop();
}

// Bar items, each made once.

std::shared_ptr<plat::ui::BarButtonItem> ZKStreamViewControllerBase::makeImageItem(
    const std::string& imageName, void (ZKStreamViewControllerBase::*action)()) {
    // The screen keeps its bar items, so their handlers must not own the screen in return.
    std::weak_ptr<plat::ui::ViewController> self = weak_from_this();
    auto item = plat::ui::BarButtonItem::withImage(
        plat::ui::imageNamed(imageName), plat::ui::BarButtonItemStyle::Plain, [self, action](plat::ui::BarButtonItem&) {
            if (auto screen = std::dynamic_pointer_cast<ZKStreamViewControllerBase>(self.lock())) {
                ((*screen).*action)();
            }
        });
    item->setWidth(kItemWidth);
    return item;
}

std::shared_ptr<plat::ui::BarButtonItem> ZKStreamViewControllerBase::makeSystemItem(
    plat::ui::BarButtonSystemItem systemItem, void (ZKStreamViewControllerBase::*action)()) {
    std::weak_ptr<plat::ui::ViewController> self = weak_from_this();
    return plat::ui::BarButtonItem::withSystemItem(systemItem, [self, action](plat::ui::BarButtonItem&) {
        if (auto screen = std::dynamic_pointer_cast<ZKStreamViewControllerBase>(self.lock())) {
            ((*screen).*action)();
        }
    });
}

const std::shared_ptr<plat::ui::BarButtonItem>& ZKStreamViewControllerBase::backBarButtonItem() {
    // Returning the same item each time matters: validateEntryPageButtons puts it in the toolbar
    // and then enables or disables it through another call to this method.
    if (!m_backBarButtonItem) {
        m_backBarButtonItem = makeImageItem("web_back", &ZKStreamViewControllerBase::goBackward);
    }
    return m_backBarButtonItem;
}

const std::shared_ptr<plat::ui::BarButtonItem>& ZKStreamViewControllerBase::forwardBarButtonItem() {
    if (!m_forwardBarButtonItem) {
        m_forwardBarButtonItem = makeImageItem("web_forward", &ZKStreamViewControllerBase::goForward);
    }
    return m_forwardBarButtonItem;
}

const std::shared_ptr<plat::ui::BarButtonItem>& ZKStreamViewControllerBase::refreshBarButtonItem() {
    if (!m_refreshBarButtonItem) {
        m_refreshBarButtonItem =
            makeSystemItem(plat::ui::BarButtonSystemItem::Refresh, &ZKStreamViewControllerBase::reload);
    }
    return m_refreshBarButtonItem;
}

const std::shared_ptr<plat::ui::BarButtonItem>& ZKStreamViewControllerBase::stopBarButtonItem() {
    if (!m_stopBarButtonItem) {
        m_stopBarButtonItem =
            makeSystemItem(plat::ui::BarButtonSystemItem::Stop, &ZKStreamViewControllerBase::stopLoad);
    }
    return m_stopBarButtonItem;
}

const std::shared_ptr<plat::ui::BarButtonItem>& ZKStreamViewControllerBase::airPlayBarButton() {
    if (!m_airPlayBarButton) {
        // No AirPlay routes here: the empty volume view only keeps the item's place.
        auto volume = plat::ui::create<plat::ui::VolumeView>(plat::ui::Rect{0, 0, 0, 0});
        volume->setBackgroundColor(plat::Color::clearColor());
        m_airPlayBarButton = plat::ui::BarButtonItem::withCustomView(volume);
    }
    return m_airPlayBarButton;
}

const std::shared_ptr<plat::ui::BarButtonItem>& ZKStreamViewControllerBase::videoQualityBarButtonItem() {
    if (!m_videoQualityBarButtonItem) {
        auto& defaults = plat::UserDefaults::standard();
        // Registered values are fallbacks, used only until a choice is stored. With the quality
        // preference at its fallback of false the item shows "video_hq".
        plat::Value registered(Json::objectValue);
        registered[kQualityPreferenceKey] = false;
        registered[kMusicDeviceQualityPreferenceKey] = true;
        defaults.registerDefaults(registered);
        m_videoQualityBarButtonItem =
            makeImageItem(defaults.boolForKey(kQualityPreferenceKey) ? "video_lq" : "video_hq",
                          &ZKStreamViewControllerBase::videoQualityAction);
    }
    return m_videoQualityBarButtonItem;
}

const std::shared_ptr<plat::ui::BarButtonItem>& ZKStreamViewControllerBase::webVideoReportBarButtonItem() {
    if (!m_webVideoReportBarButtonItem) {
        m_webVideoReportBarButtonItem = makeImageItem("report", &ZKStreamViewControllerBase::sendVideoReport);
    }
    return m_webVideoReportBarButtonItem;
}

const std::shared_ptr<plat::ui::BarButtonItem>& ZKStreamViewControllerBase::debuggingBarButton() {
    if (!m_debuggingBarButton) {
        m_debuggingBarButton =
            makeSystemItem(plat::ui::BarButtonSystemItem::Reply, &ZKStreamViewControllerBase::debuggingAction);
    }
    return m_debuggingBarButton;
}

// Bars by page kind.

void ZKStreamViewControllerBase::appendLeftItems(const plat::ui::NavigationItem::Items& items) {
    auto& item = navigationItem();
    // validateButtons runs again on each load, so two or more items are taken to mean that these
    // were already added. From a single item, page kinds 1 to 3 go to 1 + 8 = 9, and the next call
    // returns here.
    if (item.leftBarButtonItems().size() >= 2) {
        return;
    }
    auto left = item.leftBarButtonItems();
    left.insert(left.end(), items.begin(), items.end());
    item.setLeftBarButtonItems(std::move(left));
}

void ZKStreamViewControllerBase::validateEntryPageButtons() {
    // Without a web view all three are false, which gives disabled arrows and the refresh item.
    const bool canGoBack = m_webview && m_webview->canGoBack();
    const bool canGoForward = m_webview && m_webview->canGoForward();
    const bool loading = m_webview && m_webview->isLoading();
    // Stop and refresh share one slot, which is why the toolbar is rebuilt whenever loading starts
    // or ends.
    setToolbarItems({streamFlexibleSpace(), loading ? stopBarButtonItem() : refreshBarButtonItem(),
                     streamFlexibleSpace(), backBarButtonItem(), streamFlexibleSpace(), forwardBarButtonItem(),
                     streamFlexibleSpace(), videoQualityBarButtonItem(), streamFlexibleSpace(), airPlayBarButton(),
                     webVideoReportBarButtonItem()});
    // While a drawing view exists the toolbar is hidden, a title takes the address field's place,
    // and the page can't be moved or reloaded from the bars.
    const bool drawing = drawingView() != nullptr;
    if (auto navigation = navigationController()) {
        navigation->setToolbarHidden(drawing);
        if (m_addressField) {
            // Measured anew on each call, as the bar's width can change between calls.
            m_addressField->setFrame({0, 0, navigation->navigationBar()->frame().size.width, kAddressFieldHeight});
        }
    }
    navigationItem().setTitleView(drawing ? nullptr : std::static_pointer_cast<plat::ui::View>(m_addressField));
    navigationItem().setTitle(drawing ? plat::localized("Sketch") : std::string());
    for (const auto& item : {refreshBarButtonItem(), stopBarButtonItem(), airPlayBarButton()}) {
        item->setEnabled(!drawing);
    }
    backBarButtonItem()->setEnabled(!drawing && canGoBack);
    forwardBarButtonItem()->setEnabled(!drawing && canGoForward);
}

// Sets the bars for the page kind. It is called on appearance, on load events and on drawing
// changes, so each branch has to bear repetition: kind 0 replaces its items, and kinds 1 to 4 rely
// on the guard in appendLeftItems. Kinds outside 0 to 7 leave the bars untouched.
void ZKStreamViewControllerBase::validateButtons() {
    switch (m_webViewType) {
        case 0:
            validateEntryPageButtons();
            break;
        case 1:
        case 2:
        case 3:
            appendLeftItems({streamFixedSpace(), backBarButtonItem(), streamFixedSpace(), airPlayBarButton(),
                             streamFixedSpace(), videoQualityBarButtonItem(), streamFixedSpace(),
                             webVideoReportBarButtonItem()});
            navigationItem().setRightBarButtonItems({});
            break;
        case 4:
            appendLeftItems({streamFixedSpace(), backBarButtonItem(), streamFixedSpace(), forwardBarButtonItem()});
            navigationItem().setRightBarButtonItems({});
            break;
        case 5:
            if (auto navigation = navigationController()) {
                navigation->setNavigationBarHidden(true);
            }
            break;
        case 6:
        case 7:
            navigationItem().setRightBarButtonItems({});
            break;
        default:
            break;
    }
}

// Actions.

void ZKStreamViewControllerBase::goBackward() {
    // Checked before the alert is told, so no load is announced that never begins.
    if (m_webview && m_webview->canGoBack()) {
        m_loadFailureAlert.loadStarted();
        m_webview->goBack();
    }
}

void ZKStreamViewControllerBase::goForward() {
    if (m_webview && m_webview->canGoForward()) {
        m_loadFailureAlert.loadStarted();
        m_webview->goForward();
    }
}

void ZKStreamViewControllerBase::reload() {
    if (m_webview) {
        m_loadFailureAlert.loadStarted();
        m_webview->reload();
    }
}

void ZKStreamViewControllerBase::stopLoad() {
    validateButtons();
    if (m_webview) {
        m_webview->stopLoading();
    }
}

void ZKStreamViewControllerBase::debuggingAction() {
    // The delegate is held weakly; once it is gone the press does nothing.
    if (auto delegate = m_delegate.lock()) {
        delegate->sendRemoteMessages();
    }
}

// Address field.

std::string ZKStreamViewControllerBase::addressToOpen(const std::string& text) {
    if (text.starts_with("https://") || text.starts_with("http://")) {
        return text;
    }
    return "http://" + text + "/";
}

bool ZKStreamViewControllerBase::textFieldShouldReturn(plat::ui::TextField& textField) {
    // Loads nothing by itself: ending the edit leads to textFieldDidEndEditing, which opens the
    // address. Leaving the field in another way takes the same path.
    textField.endEditing(true);
    return true;
}

void ZKStreamViewControllerBase::textFieldDidEndEditing(plat::ui::TextField& textField) {
    if (!m_webview) {
        return;
    }
    // The page still loading is given up first, so that it can't finish after the new request has
    // begun.
    if (m_webview->isLoading()) {
        m_webview->stopLoading();
    }
    m_loadFailureAlert.loadStarted();
    m_webview->loadRequest(plat::web::URLRequest(addressToOpen(textField.text())));
}

// Page loads.

void ZKStreamViewControllerBase::webViewDidStartLoad(plat::web::WebView& webView) {
    streamNetworkRequest(true);
    // The address field shows the address loading, unless the person is typing one.
    if (const auto loading = webView.loadingURL();
        loading && !loading->empty() && m_addressField && !m_addressField->isEditing()) {
        m_addressField->setText(*loading);
    }
    validateButtons();
}

void ZKStreamViewControllerBase::webViewDidFinishLoad(plat::web::WebView& webView) {
    // Placed before the loading check, so the script also goes in at a finish reported while other
    // parts of the page are still loading.
    if (m_enableHTTPStreaming) {
        injectPageScript();
    }
    // A finish can be reported while loading goes on; address, buttons and cast wait for the last
    // one.
    if (webView.isLoading()) {
        return;
    }
    if (const auto request = webView.request(); request && !request->absoluteString().empty() && m_addressField) {
        m_addressField->setText(request->absoluteString());
    }
    streamNetworkRequest(false);
    validateButtons();
    // Casts the new page at once unless another cast went out within the interval, in which case a
    // later timer tick takes it. Here a missing anchor means "cast now", while the timer reads it
    // as "too soon".
    if (!m_anchorDate || plat::Clock::now() - *m_anchorDate >= kCastInterval) {
        updateCacheAndSend();
    }
}

void ZKStreamViewControllerBase::webViewDidFailLoadWithError(plat::web::WebView&, const plat::Error& error) {
    validateButtons();
    streamNetworkRequest(false);
    m_loadFailureAlert.loadFailed(error);
}

// Casting.

bool ZKStreamViewControllerBase::takeScreenshot(bool castOnArrival) {
    // Returns true only when a new picture has been put in the cache. False means there is no web
    // view or the picture isn't ready; callers then send nothing, so an old picture isn't cast
    // again.
    if (!m_webview) {
        return false;
    }
    std::function<void()> arrived;
    // Only a caller that wants to cast asks to be told. Without this a late picture causes no
    // cast, and a later tick asks anew.
    if (castOnArrival) {
        // The picture may come after the screen is gone, so the callback doesn't keep it alive.
        arrived = [self = weak_from_this()] {
            if (auto screen = std::dynamic_pointer_cast<ZKStreamViewControllerBase>(self.lock())) {
                screen->castArrivedPicture();
            }
        };
    }
    plat::Image picture = m_webview->newestPictureWithScale(streamScreenshotScale(), std::move(arrived));
    if (picture.isEmpty()) {
        return false;  // the page's picture is on its way
    }
    setCacheImage(std::move(picture));
    return true;
}

// A picture the last cast asked the page for has come: it goes now rather than a tick later, unless
// casting stopped or a cast behind the sending display is on its way.
void ZKStreamViewControllerBase::castArrivedPicture() {
    // The timer is absent during a drag, while drawing and after a stop, so a picture that arrives
    // then is dropped. One that arrives during a load is dropped too, as the finished page brings
    // its own cast.
    if (!m_castingTimer || !m_anchorDate || m_hudCastPending || (m_webview && m_webview->isLoading())) {
        return;
    }
    // Moved forward so that the timer counts its interval from this cast and doesn't repeat it at
    // the next tick.
    m_anchorDate = plat::Clock::now();
    // The callback carries no picture, so it is fetched again here; if it still isn't there, this
    // call asks for another notice.
    if (takeScreenshot(true)) {
        sendImageToSend();
    }
}

void ZKStreamViewControllerBase::sendImageToSend() {
    // Both a missing and an empty image are left unsent, so the receiver keeps what it shows.
    if (const auto image = imageToSend(); image && !image->isEmpty()) {
        SendToDevice::sendImage(shared_from_this(), *image);
    }
}

void ZKStreamViewControllerBase::startWebviewAndSender() {
    if (m_webview) {
        m_webview->setDelegate(std::dynamic_pointer_cast<plat::web::WebViewDelegate>(shared_from_this()));
        // Casts take the page's newest live frame where it can stand for the page.
        m_webview->setShowsLivePicture(true);
    }
    // Only fills the cache: nothing is sent and no notice is asked for. With the anchor set just
    // below, the timer's first cast comes about one interval later.
    takeScreenshot();
    m_anchorDate = plat::Clock::now();
    installDispatchTimer();
}

void ZKStreamViewControllerBase::stopWebviewAndSender() {
    if (m_webview) {
        // Removed before stopLoading, so breaking off a load isn't reported as a failure and
        // raises no alert.
        m_webview->setDelegate({});
        m_webview->setShowsLivePicture(false);
    }
    // With the delegate gone no finish or failure will arrive to report the request's end, so it
    // is reported here.
    streamNetworkRequest(false);
    if (m_webview) {
        m_webview->stopLoading();
    }
    releaseDispatchTimer();
    // An empty anchor marks casting as stopped; castArrivedPicture checks it and drops pictures
    // that come late.
    m_anchorDate.reset();
}

void ZKStreamViewControllerBase::installDispatchTimer() {
    // Several paths end by calling this, such as both scroll handlers and the end of drawing; a
    // timer already running keeps its rhythm.
    if (m_castingTimer) {
        return;
    }
    std::weak_ptr<plat::ui::ViewController> self = weak_from_this();
    // The screen owns the timer, so the tick holds the screen weakly and does nothing once it is
    // gone.
    m_castingTimer = std::make_unique<plat::DispatchTimer>(plat::DispatchQueue::main(), kCastInterval, [self] {
        auto screen = std::dynamic_pointer_cast<ZKStreamViewControllerBase>(self.lock());
        // A cast behind the sending display is on its way: this tick would only repeat it.
        if (!screen || screen->m_hudCastPending || (screen->m_webview && screen->m_webview->isLoading())) {
            return;
        }
        // No anchor (casting stopped) counts as too soon.
        if (!screen->m_anchorDate || plat::Clock::now() - *screen->m_anchorDate < kCastInterval) {
            return;
        }
        screen->updateCacheAndSend();
    });
    m_castingTimer->start();
}

void ZKStreamViewControllerBase::releaseDispatchTimer() {
    if (m_castingTimer) {
        m_castingTimer->cancel();
        m_castingTimer.reset();
    }
}

void ZKStreamViewControllerBase::updateCacheAndSend() {
    const auto scrollView = m_webview ? m_webview->scrollView() : nullptr;
    // The display is wanted once after a drag. If the page is being dragged again the cast goes
    // out without it, and the flag stays set for the next call.
    if (m_shouldShowHud && !(scrollView && scrollView->isDragging())) {
        const auto navigation = navigationController();
        // Covers the bars as well when there is a navigation controller, and otherwise just this
        // view.
        const auto hudView = navigation ? navigation->view() : view();
        plat::ui::ProgressHUD::showHUDAddedTo(hudView, true)->setLabelText(plat::localized("Sending") + "...");
        m_shouldShowHud = false;
        // Holds back timer ticks and arrived pictures until the delayed cast below has run, so the
        // same page isn't sent twice.
        m_hudCastPending = true;
        std::weak_ptr<plat::ui::ViewController> self = weak_from_this();
        std::weak_ptr<plat::ui::View> weakHudView = hudView;
        // The cast waits kHudDelay behind the display. Both captures are weak, as the screen or
        // the covered view may be gone by then.
        plat::DispatchQueue::main().after(kHudDelay, [self, weakHudView] {
            auto screen = std::dynamic_pointer_cast<ZKStreamViewControllerBase>(self.lock());
            if (!screen) {
                return;
            }
            // Cleared before the picture is requested; otherwise castArrivedPicture would still
            // see a pending cast and drop the picture asked for here.
            screen->m_hudCastPending = false;
            screen->m_anchorDate = plat::Clock::now();
            if (screen->takeScreenshot(true)) {
                screen->sendImageToSend();
            }
            // Hidden even when no picture was ready; that one is cast on arrival without the
            // display.
            if (auto hud = weakHudView.lock()) {
                plat::ui::ProgressHUD::hideHUDForView(hud, true);
            }
        });
        return;
    }
    // Set whether or not a picture is ready, so the timer waits a full interval before it asks
    // again.
    m_anchorDate = plat::Clock::now();
    if (takeScreenshot(true)) {
        sendImageToSend();
    }
}

// Scrolling.

void ZKStreamViewControllerBase::scrollViewWillBeginDragging(plat::ui::ScrollView&) {
    // No casts by timer while the page moves under the finger; the scroll end handlers cast and
    // bring the timer back.
    releaseDispatchTimer();
    m_shouldShowHud = true;
}

void ZKStreamViewControllerBase::scrollViewDidEndDragging(plat::ui::ScrollView&, bool decelerate) {
    // When the page glides on, the cast and the timer are left to scrollViewDidEndDecelerating,
    // which sees the final position.
    if (!decelerate) {
        updateCacheAndSend();
        installDispatchTimer();
    }
    const auto original = m_originalScrollViewDelegate;
    const auto scrollView = m_webview ? m_webview->scrollView() : nullptr;
    // This screen took the web view's own delegate's place, so the event is passed on, but only if
    // that delegate handles it.
    if (original && scrollView && original->respondsToScrollViewDidEndDragging()) {
        original->scrollViewDidEndDragging(*scrollView, decelerate);
    }
}

void ZKStreamViewControllerBase::scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) {
    // A finger can catch the page as it slows down. The cast is then left to the end of that new
    // drag.
    if (!scrollView.isDragging()) {
        updateCacheAndSend();
    }
    installDispatchTimer();
    const auto original = m_originalScrollViewDelegate;
    const auto webScrollView = m_webview ? m_webview->scrollView() : nullptr;
    if (original && webScrollView && original->respondsToScrollViewDidEndDecelerating()) {
        original->scrollViewDidEndDecelerating(*webScrollView);
    }
}

// Drawing.

void ZKStreamViewControllerBase::drawingViewWillEnable() {
    // Timed page pictures stop while drawing, so they don't compete with the sketch;
    // drawingViewDidDisable starts them again.
    releaseDispatchTimer();
}

void ZKStreamViewControllerBase::drawingViewDidEnable(const std::shared_ptr<ZKDrawingView>& drawingView) {
    ZKBaseViewControllerInTabbarController::drawingViewDidEnable(drawingView);
    // Runs after the base's part because it reads drawingView() to choose between the drawing and
    // the browsing bars.
    validateButtons();
    // With the timer off this is the one cast of the page made on entering drawing; later ones
    // follow finished strokes.
    updateCacheAndSend();
}

void ZKStreamViewControllerBase::drawingViewDidDisable(const std::shared_ptr<ZKDrawingView>& drawingView) {
    ZKBaseViewControllerInTabbarController::drawingViewDidDisable(drawingView);
    validateButtons();
    // Sends nothing at once: the page without the drawing goes out with a later tick of the timer.
    installDispatchTimer();
}

void ZKStreamViewControllerBase::drawingViewDidEndDrawing(ZKDrawingView&) {
    validateButtons();
    // Takes no new page picture; it sends what imageToSend() gives at this moment.
    sendImageToSend();
}
