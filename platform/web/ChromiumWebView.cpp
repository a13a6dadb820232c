#include "platform/web/ChromiumWebView.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Create.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/PageDialogs.h"
#include "platform/web/WebErrors.h"

#include <utility>

namespace plat::web {

namespace {

// Strings as they are, numbers and booleans as their script text, anything else "".
std::string answerText(const plat::Value& result) {
    const std::string type = result["type"].asString();
    if (type == "string") {
        return result["value"].asString();
    }
    if (type == "number") {
        return result.isMember("unserializableValue") ? result["unserializableValue"].asString()
                                                      : result["description"].asString();
    }
    if (type == "boolean") {
        return result["value"].asBool() ? "true" : "false";
    }
    return "";
}

}  // namespace

std::shared_ptr<ChromiumWebView> ChromiumWebView::create(const ui::Rect& frame) {
    return ui::create<ChromiumWebView>(frame);
}

ChromiumWebView::RequestMonitor ChromiumWebView::setRequestMonitor(RequestMonitor monitor) {
    return PageNavigation::setRequestMonitor(std::move(monitor));
}

ChromiumWebView::~ChromiumWebView() {
    close();
}

void ChromiumWebView::init() {
    WebView::init();
    std::string error;
    auto browser = ChromiumBrowser::shared(&error);
    if (!browser) {
        plat::logDebug("web view: " + error);
    }
    m_session = PageSession::create(*this);
    m_dialogs = PageDialogs::create(
        [this](const std::string& method, const plat::Value& params) { m_session->send(method, params); },
        shared_from_this());
    m_layout = std::make_unique<PageLayout>(*m_session, static_cast<PageLayout::Host&>(*this));
    m_pictures = std::make_unique<PagePictures>(*m_session, static_cast<PagePictures::Host&>(*this));
    m_navigation =
        std::make_unique<PageNavigation>(*m_session, static_cast<PageNavigation::Host&>(*this), *m_layout, *m_dialogs);
    if (browser) {
        m_session->open(std::move(browser));
    }
}

std::shared_ptr<ChromiumBrowser> ChromiumWebView::browser() const {
    return m_session ? m_session->browser() : nullptr;
}

void ChromiumWebView::sessionOpened(const ReadyPages::Page& page) {
    m_layout->pageOpened(page.look.metrics);
    m_pictures->pageOpened(!page.look.screencast.isNull());
}

void ChromiumWebView::sessionSetUp() {
    auto url = m_navigation->takeWaitingLoad();  // after the page's setup
    askUserAgent();
    m_layout->viewportDidChange();
    m_pictures->syncScreencast();
    m_session->sendWaiting();
    if (url) {
        m_navigation->navigate(*url);
    }
}

// The load waiting for the page fails as any other: the screen shows its error.
void ChromiumWebView::sessionFailed(const std::string& error) {
    plat::logDebug("web view: the browser session did not open: " + error);
    auto url = m_navigation->takeWaitingLoad();
    close();
    if (url) {
        reportDidFail(networkLoadError("the browser did not start: " + error, *url));
    }
}

// The load that waits for the turn's end goes ahead of anything sent.
void ChromiumWebView::sessionWillSend() {
    m_navigation->sendWaitingLoad();
}

// Kept for the synchronous call. Every page of a browser has the same agent, which its first page
// asked as it was made; the view asks only when that failed. An ask that meets a navigation is
// answered with an error: the agent is asked again at the next load's end, or when asked for while
// unknown.
void ChromiumWebView::askUserAgent() {
    if (!m_userAgent.empty() || m_userAgentAsked || !m_session->browser()) {
        return;
    }
    m_userAgent = m_session->browser()->pageUserAgent();
    if (!m_userAgent.empty()) {
        return;
    }
    m_userAgentAsked = true;
    m_session->ask("Runtime.evaluate", ChromiumBrowser::evaluateParams("navigator.userAgent"),
                   [this](const std::optional<plat::Value>& answer) {
                       m_userAgentAsked = false;
                       if (answer && !answer->isMember("exceptionDetails")) {
                           m_userAgent = answerText((*answer)["result"]);
                           m_session->browser()->setPageUserAgent(m_userAgent);
                       }
                   });
}

void ChromiumWebView::close() {
    m_closed = true;
    closePage();
}

// The page closes; the browser stays for the next web view, and makes its page now in this
// view's look.
void ChromiumWebView::closePage() {
    if (!m_session) {
        return;
    }
    m_dialogs->close();  // answered before the page goes
    m_session->close({m_layout->firstDeviceMetrics(),
                      m_pictures->everLive() ? PagePictures::screencastParams() : plat::Value(),
                      PageSession::setupCommands()});
    m_navigation->closed();
    m_pictures->closed();
}

// Loading

void ChromiumWebView::startLoad(const std::string& url) {
    if (!m_session->browser() && !reopen()) {
        reportDidFail(networkLoadError("net::ERR_FAILED", url));
        return;
    }
    m_lastLoad = url;
    m_navigation->load(url);
}

bool ChromiumWebView::reopen() {
    if (m_closed || !m_pageGone) {
        return false;
    }
    std::string error;
    auto browser = ChromiumBrowser::shared(&error);
    if (!browser) {
        plat::logDebug("web view: " + error);
        return false;
    }
    m_currentURL.reset();  // the new page's first document tells its own
    m_pageTitle.clear();
    m_userAgentAsked = false;
    m_pageGone = false;
    m_session->open(std::move(browser));
    return true;
}

bool ChromiumWebView::engineIsLoading() const {
    return m_layout->holdsFinish() || m_navigation->isLoading();
}

bool ChromiumWebView::canGoBack() {
    return m_navigation->canGoBack();
}

bool ChromiumWebView::canGoForward() {
    return m_navigation->canGoForward();
}

void ChromiumWebView::goBack() {
    m_navigation->goBack();
}

void ChromiumWebView::goForward() {
    m_navigation->goForward();
}

// A page gone with its browser, or a load that brought no document of its own (a response not
// shown), goes again as a load of its address: in another browser, or in place of the blank page.
void ChromiumWebView::reload() {
    const bool pageless = !m_session->browser() || !m_currentURL;
    if (pageless) {
        if (const auto url = m_currentURL ? m_currentURL : m_lastLoad; url && (m_session->browser() || m_pageGone)) {
            startLoad(*url);
        }
        return;
    }
    m_navigation->reload();
}

void ChromiumWebView::engineStopLoading() {
    m_navigation->stopLoading();
}

std::optional<std::string> ChromiumWebView::pendingURL() const {
    return m_navigation->pendingURL();
}

bool ChromiumWebView::navigationAllowed(const std::string& url, WebViewNavigationType type) {
    return shouldStartLoad(url, type);
}

void ChromiumWebView::navigationFailed(const plat::Error& error) {
    if (error.domain == kWebKitErrorDomain && error.code == kWebKitErrorFrameLoadInterrupted && !showsDocument()) {
        showSign(error.localizedDescription);
    }
    reportDidFail(error);
}

void ChromiumWebView::navigationSettled() {
    m_layout->refreshPageMetrics();
    askUserAgent();
}

// Scripts

// Nothing here waits for the page: what it reported is at hand, and any other script only runs.
std::string ChromiumWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    if (script == "document.title") {
        return m_pageTitle;
    }
    if (script == "navigator.userAgent") {
        askUserAgent();
        return m_userAgent;
    }
    if (script == "location.href" || script == "document.URL") {
        return m_currentURL.value_or("");
    }
    m_session->send("Runtime.evaluate", ChromiumBrowser::evaluateParams(script));
    return "";
}

void ChromiumWebView::evaluateJavaScript(const std::string& script, JavaScriptDone done) {
    auto answer = std::make_shared<JavaScriptDone>(std::move(done));
    if (!m_session->browser()) {
        DispatchQueue::main().async([answer] { (*answer)("", scriptUnansweredError("The web view has no page.")); });
        return;
    }
    const long owed = m_session->owe([answer] { (*answer)("", scriptUnansweredError("The web view closed.")); });
    m_session->ask("Runtime.evaluate", ChromiumBrowser::evaluateParams(script),
                   [this, owed, answer](const std::optional<plat::Value>& result) {
                       if (!m_session->settle(owed)) {
                           return;
                       }
                       if (!result) {
                           (*answer)("", scriptUnansweredError("The page did not answer."));
                       } else if (const plat::Value* exception = plat::findMember(*result, "exceptionDetails")) {
                           const plat::Value& thrown = (*exception)["exception"];
                           (*answer)("",
                                     scriptExceptionError(thrown.get("description", (*exception)["text"]).asString()));
                       } else {
                           (*answer)(answerText((*result)["result"]), std::nullopt);
                       }
                   });
}

// Events

void ChromiumWebView::sessionEvent(const std::string& method, const plat::Value& params) {
    if (method == ChromiumBrowser::kBrowserEnded) {
        browserEnded();
    } else if (method == "Inspector.targetCrashed") {
        plat::logDebug("web view: the page's renderer ended");
        m_dialogs->close();  // the page answers no dialog any more
        m_navigation->closed();
        pageGone(pageEndedLoadError(m_currentURL.value_or("")));
    } else if (method == "Page.downloadWillBegin") {
        m_navigation->downloadWillBegin(params);
    } else if (method == "Runtime.executionContextCreated") {
        const plat::Value& context = params["context"];
        if (context["auxData"]["isDefault"].asBool() &&
            context["auxData"]["frameId"].asString() == m_session->mainFrame()) {
            m_dialogs->contextCreated(context["id"].asInt64());
        }
    } else if (method == PageDialogs::kOpening) {
        m_layout->finishNow();  // its layout answer waits for the dialog: a page that finished says so now
        m_dialogs->opened(params);
    } else if (method == PageDialogs::kClosed) {
        m_dialogs->closedByPage();
    } else if (method == "Page.frameStartedLoading") {
        m_navigation->frameStartedLoading(params["frameId"].asString());
    } else if (method == "Page.frameStoppedLoading") {
        m_navigation->frameStoppedLoading(params["frameId"].asString());
    } else if (method == "Page.frameRequestedNavigation") {
        m_navigation->frameRequestedNavigation(params["frameId"].asString(), params["reason"].asString());
    } else if (method == "Page.frameNavigated") {
        const plat::Value& frame = params["frame"];
        if (!frame.isMember("parentId")) {
            m_pageGone = false;
            m_currentURL = frame["url"].asString() + frame["urlFragment"].asString();
            m_pageTitle.clear();  // the new document tells its own
            m_navigation->mainFrameNavigated();
            m_dialogs->documentIn(params["type"].asString() == "BackForwardCacheRestore");
            m_pictures->documentReplaced();
        }
        m_pictures->distrustLiveFrames();
    } else if (method == "Page.navigatedWithinDocument") {
        m_pictures->distrustLiveFrames();
        if (params["frameId"].asString() == m_session->mainFrame()) {
            m_currentURL = params["url"].asString();
            m_navigation->navigatedWithinMainFrame();
            m_dialogs->moveEnded();
        }
    } else if (method == "Page.frameDetached") {
        m_navigation->frameDetached(params["frameId"].asString());
    } else if (method == "Network.requestWillBeSent") {
        m_navigation->requestWillBeSent(params);
    } else if (method == "Fetch.requestPaused") {
        m_navigation->requestPaused(params);
    } else if (method == "Network.responseReceived") {
        m_navigation->responseReceived(params);
    } else if (method == "Network.loadingFailed") {
        m_navigation->loadingFailed(params);
    } else if (method == ChromiumBrowser::kScreencastFrame) {
        m_pictures->screencastFrame(params);
    } else if (method == "Runtime.bindingCalled" && params["name"].asString() == PageSession::kPageMovedBinding) {
        m_layout->refreshPageMetrics();
    } else if (method == "Runtime.bindingCalled" && params["name"].asString() == PageSession::kPageTitleBinding) {
        m_pageTitle = params["payload"].asString();
    }
}

void ChromiumWebView::browserEnded() {
    plat::logDebug("web view: the browser ended under the page");
    const std::string url = m_currentURL.value_or("");
    closePage();
    pageGone(browserEndedLoadError(url));
}

// The screen says so to the person; the picture of the page is gone with it.
void ChromiumWebView::pageGone(const plat::Error& error) {
    m_pageGone = true;
    m_pictures->closed();
    showSign(error.localizedDescription);
    reportDidFail(error);
}

bool ChromiumWebView::showsDocument() const {
    return !m_pageGone && m_currentURL && !m_currentURL->empty();
}

// Layout (PageLayout)

void ChromiumWebView::viewportDidChange() {
    m_layout->viewportDidChange();
}

PageMetrics ChromiumWebView::pageMetrics() {
    return m_layout->pageMetrics(bounds().size);
}

void ChromiumWebView::scrollPageTo(const ui::Point& cssPosition) {
    m_layout->scrollPageTo(cssPosition);
}

void ChromiumWebView::setPageScale(double scale) {
    m_layout->setPageScale(scale);
}

void ChromiumWebView::layoutWillChange() {
    m_pictures->distrustLiveFrames();
}

bool ChromiumWebView::layoutHeldByDialog() const {
    return m_dialogs->holdsPage();
}

// The blank page a page made ahead starts on is no picture of the page.
void ChromiumWebView::picturesLiveFrameCame() {
    if (showsDocument() && *m_currentURL != "about:blank") {
        pageDidShow();
    }
}

std::shared_ptr<ui::AlertView> ChromiumWebView::dialogAlert() const {
    return m_dialogs ? m_dialogs->shownAlert() : nullptr;
}

// Pictures (PagePictures)

long ChromiumWebView::liveFrameCount() const {
    return m_pictures->liveFrameCount();
}

long ChromiumWebView::liveFrameDecodeCount() const {
    return m_pictures->liveFrameDecodeCount();
}

long ChromiumWebView::screenshotCount() const {
    return m_pictures->screenshotCount();
}

bool ChromiumWebView::pictureOnItsWay() const {
    return m_pictures->pictureOnItsWay();
}

void ChromiumWebView::capture(const std::string& format, std::function<void(plat::Image)> done) {
    m_pictures->capture(format, std::move(done));
}

// No document of the view's (none came yet, or the page has gone): no picture, and none asked.
plat::Image ChromiumWebView::capturePicture() {
    return showsDocument() ? m_pictures->capturePicture() : plat::Image();
}

plat::Image ChromiumWebView::newestPicture(std::function<void()> arrived) {
    return showsDocument() ? m_pictures->newestPicture(std::move(arrived)) : plat::Image();
}

void ChromiumWebView::capturePictureLater(std::function<void(plat::Image)> done) {
    if (!showsDocument()) {
        done(plat::Image());
        return;
    }
    m_pictures->capturePictureLater(std::move(done));
}

void ChromiumWebView::setShowsLivePicture(bool shows) {
    m_pictures->setShowsLivePicture(shows);
}

}  // namespace plat::web
