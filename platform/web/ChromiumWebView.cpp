#include "platform/web/ChromiumWebView.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Create.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/PageDialogs.h"
#include "platform/web/PageNavigation.h"
#include "platform/web/PagePictures.h"
#include "platform/web/ReadyPages.h"
#include "platform/web/WebErrors.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace plat::web {

namespace {

constexpr const char* kEmptyPage = "about:blank";

// The browser's answer to a page command that needs the page's document while the next document
// is about to take its place (from the navigation's answer to its commit).
constexpr const char* kBetweenDocuments = "Not attached to an active page";

plat::Value object() {
    return plat::Value(Json::objectValue);
}

// The page tells the view when it scrolled, resized or grew by itself, once a frame at most: the
// view then reads its layout again. It tells its title once its document is parsed and whenever
// the title changes. Only the top frame tells.
constexpr const char* kPageMovedBinding = "lumoraPageMoved";
constexpr const char* kPageTitleBinding = "lumoraPageTitle";

std::string pageReportScript() {
    return std::string(
               "(() => { if (window !== window.top) return; let told = false; const tell = () => { if (told) "
               "return; told = true; requestAnimationFrame(() => { told = false; ") +
           kPageMovedBinding +
           "(''); }); };"
           " addEventListener('scroll', tell, {passive: true}); addEventListener('resize', tell);"
           " let title = null; const titled = () => { if (document.title !== title) { title = document.title; " +
           kPageTitleBinding +
           "(title); } };"
           " const grows = new ResizeObserver(tell); const watch = () => { grows.observe(document.documentElement);"
           " if (document.body) grows.observe(document.body); titled(); new MutationObserver(titled).observe("
           "document.head || document.documentElement, {subtree: true, childList: true, characterData: true}); };"
           " if (document.readyState === 'loading') addEventListener('DOMContentLoaded', watch); else watch(); })()";
}

// The page's bindings and its report script, before its first document of the view's.
std::vector<std::pair<std::string, plat::Value>> sessionSetup() {
    std::vector<std::pair<std::string, plat::Value>> commands;
    for (const char* name : {kPageMovedBinding, kPageTitleBinding}) {
        plat::Value binding = plat::Value(Json::objectValue);
        binding["name"] = name;
        commands.emplace_back("Runtime.addBinding", binding);
    }
    plat::Value script = plat::Value(Json::objectValue);
    script["source"] = pageReportScript();
    commands.emplace_back("Page.addScriptToEvaluateOnNewDocument", script);
    return commands;
}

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
    m_pictures = std::make_unique<PagePictures>(*this);
    m_navigation = std::make_unique<PageNavigation>(*this);
    m_dialogs =
        PageDialogs::create([this](const std::string& method, const plat::Value& params) { send(method, params); });
    std::string error;
    m_browser = ChromiumBrowser::shared(&error);
    if (!m_browser) {
        plat::logDebug("web view: " + error);
        return;
    }
    openSession();
}

// Nothing here waits: the page comes ready from the browser's pages made ahead, or once the browser
// is up. A page handed to a view closed meanwhile is closed.
void ChromiumWebView::openSession() {
    m_opening = true;
    std::weak_ptr<ChromiumWebView> weak = std::static_pointer_cast<ChromiumWebView>(shared_from_this());
    std::weak_ptr<ChromiumBrowser> browser = m_browser;
    ReadyPages::take(m_browser, [weak, browser](std::optional<ReadyPages::Page> page, const std::string& error) {
        auto self = weak.lock();
        if (!self || !self->m_browser || !self->m_opening) {
            if (auto alive = browser.lock(); page && alive) {
                plat::Value target = object();
                target["targetId"] = page->targetId;
                alive->send("Target.closeTarget", target);
            }
            return;
        }
        if (!page) {
            self->sessionFailed(error);
            return;
        }
        self->sessionOpened(*page);
    });
}

// Events before this are the blank page's own: the view hears none of them. A page made without
// the view's bindings and report script gets them first: the browser applies commands that meet a
// navigation only once the next document is in, too late for its report, so the page stays
// opening (its loads and commands waiting) until each is answered.
void ChromiumWebView::sessionOpened(const ReadyPages::Page& page) {
    m_mainFrame = page.targetId;
    m_session = page.sessionId;
    m_pageDeviceMetrics = page.look.metrics;
    m_pictures->pageOpened(!page.look.screencast.isNull());
    std::weak_ptr<ChromiumWebView> weak = std::static_pointer_cast<ChromiumWebView>(shared_from_this());
    m_browser->setEventHandler(m_session, [weak](const std::string& method, const plat::Value& params) {
        if (auto self = weak.lock()) {
            self->handleEvent(method, params);
        }
    });
    if (!page.look.setup.empty()) {
        pageSetUp();
        return;
    }
    const auto setup = sessionSetup();
    auto unanswered = std::make_shared<size_t>(setup.size());
    for (const auto& [method, params] : setup) {
        m_browser->ask(
            method, params, m_session,
            [weak, unanswered, method = method](std::optional<plat::Value> result, const std::string& error) {
                auto self = weak.lock();
                if (!self || !self->m_opening) {
                    return;  // closed meanwhile
                }
                if (!result) {
                    plat::logDebug("web view: " + method + ": " + error);
                }
                if (--*unanswered == 0) {
                    self->pageSetUp();
                }
            },
            ChromiumBrowser::kStartTimeout);
    }
}

void ChromiumWebView::pageSetUp() {
    m_opening = false;
    auto url = std::exchange(m_loadWhenOpen, std::nullopt);  // after the page's setup
    askUserAgent();
    viewportDidChange();
    m_pictures->syncScreencast();
    for (auto& work : std::exchange(m_untilOpen, {})) {
        work();
    }
    if (url) {
        m_navigation->navigate(*url);
    }
}

// Kept for the synchronous call. Every page of a browser has the same agent, which its first page
// asked as it was made; the view asks only when that failed. An ask that meets a navigation is
// answered with an error: the agent is asked again at the next load's end, or when asked for while
// unknown.
void ChromiumWebView::askUserAgent() {
    if (!m_userAgent.empty() || m_userAgentAsked || !m_browser) {
        return;
    }
    m_userAgent = m_browser->pageUserAgent();
    if (!m_userAgent.empty()) {
        return;
    }
    m_userAgentAsked = true;
    ask("Runtime.evaluate", ChromiumBrowser::evaluateParams("navigator.userAgent"),
        [this](const std::optional<plat::Value>& answer) {
            m_userAgentAsked = false;
            if (answer && !answer->isMember("exceptionDetails")) {
                m_userAgent = answerText((*answer)["result"]);
                m_browser->setPageUserAgent(m_userAgent);
            }
        });
}

// The load waiting for the page fails as any other: the screen shows its error.
void ChromiumWebView::sessionFailed(const std::string& error) {
    plat::logDebug("web view: the browser session did not open: " + error);
    auto url = std::exchange(m_loadWhenOpen, std::nullopt);
    close();
    if (url) {
        reportDidFail(networkLoadError("the browser did not start: " + error, *url));
    }
}

void ChromiumWebView::send(const std::string& method, const plat::Value& params) {
    sendWaitingLoad();
    if (m_browser && m_opening) {
        m_untilOpen.push_back([this, method, params] { send(method, params); });
    } else if (m_browser) {
        m_browser->send(method, params, m_session);
    }
}

long ChromiumWebView::ask(const std::string& method, const plat::Value& params, Answered answered,
                          std::function<void()> refused) {
    if (!m_browser) {
        return 0;
    }
    if (m_opening) {
        m_untilOpen.push_back([this, method, params, answered, refused] { ask(method, params, answered, refused); });
        return 0;
    }
    sendWaitingLoad();
    std::weak_ptr<ChromiumWebView> weak = std::static_pointer_cast<ChromiumWebView>(shared_from_this());
    return m_browser->ask(
        method, params, m_session,
        [weak, method, answered = std::move(answered), refused = std::move(refused)](std::optional<plat::Value> result,
                                                                                     const std::string& error) {
            auto self = weak.lock();
            if (!self || !self->m_browser) {
                return;
            }
            if (!result && refused && error == kBetweenDocuments) {
                refused();
                return;
            }
            if (!result) {
                plat::logDebug("web view: " + method + ": " + error);
            }
            answered(result);
        },
        kCommandTimeout);
}

// The page closes; the browser stays for the next web view, and makes its page now.
void ChromiumWebView::close() {
    if (m_dialogs) {
        m_dialogs->close();  // answered before the page goes
    }
    if (m_browser) {
        if (!m_session.empty()) {
            m_browser->closeSession(m_session);
        }
        if (!m_mainFrame.empty()) {
            plat::Value target = object();
            target["targetId"] = m_mainFrame;
            m_browser->send("Target.closeTarget", target);
            ReadyPages::expectLook({m_firstDeviceMetrics,
                                    m_pictures->everLive() ? PagePictures::screencastParams() : plat::Value(),
                                    sessionSetup()});
            ReadyPages::prepare(m_browser);
        }
        m_browser.reset();
    }
    m_opening = false;
    m_untilOpen.clear();
    m_untilDocumentIn.clear();
    m_loadWhenOpen.reset();
    m_navigation->closed();
    m_pictures->closed();
    // Answers still on their way are none; their callers hear so from the main queue.
    for (auto& owed : std::exchange(m_owed, {})) {
        DispatchQueue::main().async(std::move(owed.second));
    }
}

long ChromiumWebView::owe(std::function<void()> none) {
    const long number = ++m_owedMade;
    m_owed[number] = std::move(none);
    return number;
}

bool ChromiumWebView::settle(long owed) {
    return m_owed.erase(owed) > 0;
}

// Loading

void ChromiumWebView::startLoad(const std::string& url) {
    if (!m_browser) {
        reportDidFail(networkLoadError("net::ERR_FAILED", url));
        return;
    }
    if (m_opening) {
        m_loadWhenOpen = url;  // the newest load goes once the page is ready
        return;
    }
    // The empty page goes at the end of this turn, before anything sent later: a stop or the view's
    // close meanwhile cancels it. A screen that closes its view empties it first, and the browser
    // would start a renderer process (and another kept spare) for the empty page of a page it closes.
    if (url == kEmptyPage) {
        const bool waiting = m_loadWhenOpen.has_value();
        m_loadWhenOpen = url;
        if (!waiting) {
            std::weak_ptr<ChromiumWebView> weak = std::static_pointer_cast<ChromiumWebView>(shared_from_this());
            DispatchQueue::main().async([weak] {
                if (auto self = weak.lock()) {
                    self->sendWaitingLoad();
                }
            });
        }
        return;
    }
    m_loadWhenOpen.reset();  // a newer load
    m_navigation->navigate(url);
}

void ChromiumWebView::sendWaitingLoad() {
    if (!m_browser || m_opening || !m_loadWhenOpen) {
        return;
    }
    m_navigation->navigate(*std::exchange(m_loadWhenOpen, std::nullopt));
}

bool ChromiumWebView::engineIsLoading() const {
    return m_loadWhenOpen.has_value() || m_finishAfterLayout || m_navigation->isLoading();
}

void ChromiumWebView::askOnceIn(const std::string& method, const plat::Value& params, Answered answered,
                                std::function<bool()> stillWanted, int refusals) {
    if (!answered) {
        answered = [](const std::optional<plat::Value>&) {};
    }
    ask(method, params, answered, [this, method, params, answered, stillWanted, refusals] {
        if (refusals >= kRefusedAsksAgain) {
            plat::logDebug("web view: " + method + ": " + kBetweenDocuments);
            answered(std::nullopt);
            return;
        }
        whenDocumentIn([this, method, params, answered, stillWanted, refusals] {
            if (!stillWanted || stillWanted()) {
                askOnceIn(method, params, answered, stillWanted, refusals + 1);
            }
        });
    });
}

void ChromiumWebView::whenDocumentIn(std::function<void()> work) {
    m_untilDocumentIn.push_back(std::move(work));
}

void ChromiumWebView::documentIn() {
    for (auto& work : std::exchange(m_untilDocumentIn, {})) {
        work();
    }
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

void ChromiumWebView::reload() {
    m_navigation->reload();
}

void ChromiumWebView::engineStopLoading() {
    m_navigation->stopLoading();
}

std::optional<std::string> ChromiumWebView::pendingURL() const {
    return m_loadWhenOpen ? m_loadWhenOpen : m_navigation->pendingURL();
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
    send("Runtime.evaluate", ChromiumBrowser::evaluateParams(script));
    return "";
}

void ChromiumWebView::evaluateJavaScript(const std::string& script, JavaScriptDone done) {
    auto answer = std::make_shared<JavaScriptDone>(std::move(done));
    if (!m_browser) {
        DispatchQueue::main().async([answer] { (*answer)("", scriptUnansweredError("The web view has no page.")); });
        return;
    }
    const long owed = owe([answer] { (*answer)("", scriptUnansweredError("The web view closed.")); });
    ask("Runtime.evaluate", ChromiumBrowser::evaluateParams(script),
        [this, owed, answer](const std::optional<plat::Value>& result) {
            if (!settle(owed)) {
                return;
            }
            if (!result) {
                (*answer)("", scriptUnansweredError("The page did not answer."));
            } else if (const plat::Value* exception = plat::findMember(*result, "exceptionDetails")) {
                const plat::Value& thrown = (*exception)["exception"];
                (*answer)("", scriptExceptionError(thrown.get("description", (*exception)["text"]).asString()));
            } else {
                (*answer)(answerText((*result)["result"]), std::nullopt);
            }
        });
}

// Events

void ChromiumWebView::handleEvent(const std::string& method, const plat::Value& params) {
    if (method == ChromiumBrowser::kBrowserEnded) {
        browserEnded();
    } else if (method == "Runtime.executionContextCreated") {
        const plat::Value& context = params["context"]["auxData"];
        if (context["isDefault"].asBool() && context["frameId"].asString() == m_mainFrame) {
            documentIn();
        }
    } else if (method == "Page.domContentEventFired" || method == "Page.loadEventFired") {
        documentIn();
    } else if (method == PageDialogs::kOpening) {
        reportFinishAfterLayout();  // its layout answer waits for the dialog: a page that finished says so now
        m_dialogs->opened(params);
    } else if (method == PageDialogs::kClosed) {
        m_dialogs->closedByPage();
    } else if (method == "Page.frameStartedLoading") {
        m_navigation->frameStartedLoading(params["frameId"].asString());
    } else if (method == "Page.frameStoppedLoading") {
        if (params["frameId"].asString() == m_mainFrame) {
            documentIn();
        }
        m_navigation->frameStoppedLoading(params["frameId"].asString());
    } else if (method == "Page.frameRequestedNavigation") {
        m_navigation->frameRequestedNavigation(params["frameId"].asString(), params["reason"].asString());
    } else if (method == "Page.frameNavigated") {
        const plat::Value& frame = params["frame"];
        if (!frame.isMember("parentId")) {
            m_currentURL = frame["url"].asString() + frame["urlFragment"].asString();
            m_pageTitle.clear();  // the new document tells its own
            m_navigation->mainFrameNavigated();
            m_dialogs->documentIn();
            m_pictures->documentReplaced();
        }
        m_pictures->distrustLiveFrames();
    } else if (method == "Page.navigatedWithinDocument") {
        m_pictures->distrustLiveFrames();
        if (params["frameId"].asString() == m_mainFrame) {
            m_currentURL = params["url"].asString();
            m_navigation->navigatedWithinMainFrame();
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
    } else if (method == "Runtime.bindingCalled" && params["name"].asString() == kPageMovedBinding) {
        refreshPageMetrics();
    } else if (method == "Runtime.bindingCalled" && params["name"].asString() == kPageTitleBinding) {
        m_pageTitle = params["payload"].asString();
    }
}

// The screen hears it once, as a failed load, and says so to the person; the view is closed, and the
// next one starts a browser.
void ChromiumWebView::browserEnded() {
    plat::logDebug("web view: the browser ended under the page");
    const std::string url = m_currentURL.value_or("");
    close();
    reportDidFail(browserEndedLoadError(url));
}

void ChromiumWebView::reportFinishAfterLayout() {
    if (std::exchange(m_finishAfterLayout, false)) {
        reportDidFinish();
    }
}

// Layout and pictures

void ChromiumWebView::viewportDidChange() {
    if (!m_browser || m_opening) {
        return;
    }
    m_pictures->distrustLiveFrames();
    ++m_viewportChanges;
    ++m_localSets;
    // Chromium reads a size of 0 as no override at all (its window's size): an empty view keeps
    // the page at its last size.
    if (int(bounds().width()) <= 0 || int(bounds().height()) <= 0) {
        m_viewportSettling = false;
        if (m_finishAfterLayout) {
            refreshPageMetrics();
        }
        return;
    }
    plat::Value params = object();
    params["width"] = int(bounds().width());
    params["height"] = int(bounds().height());
    params["deviceScaleFactor"] = ui::Screen::mainScreen().scale();
    params["mobile"] = scalesPageToFit();
    if (m_firstDeviceMetrics.isNull()) {
        m_firstDeviceMetrics = params;
    }
    // A page made ahead in this size, or one that has it already, need not change.
    if (!m_viewportSettling && params == m_pageDeviceMetrics) {
        refreshPageMetrics();
        return;
    }
    m_viewportSettling = true;
    std::weak_ptr<ChromiumWebView> weak = std::static_pointer_cast<ChromiumWebView>(shared_from_this());
    auto fitted = [weak, params] {
        if (auto self = weak.lock()) {
            self->applyViewport(params, [weak] {
                if (auto self = weak.lock()) {
                    self->m_viewportSettling = false;
                    self->refreshPageMetrics();
                }
            });
        }
    };
    // A page that fits its width keeps its old scale (or loses its viewport) when resized in
    // place: it goes through the new size unscaled first, and is fitted again from there.
    if (scalesPageToFit()) {
        plat::Value unscaled = params;
        unscaled["mobile"] = false;
        applyViewport(unscaled, fitted);
    } else {
        fitted();
    }
}

// The page learns of a new size a few frames later: the layout read after a change waits for it.
void ChromiumWebView::applyViewport(const plat::Value& metrics, std::function<void()> then) {
    m_pageDeviceMetrics = metrics;
    send("Emulation.setDeviceMetricsOverride", metrics);
    const std::string width = std::to_string(metrics["width"].asInt());
    const std::string height = std::to_string(metrics["height"].asInt());
    plat::Value params = object();
    params["expression"] =
        "new Promise(done => { let frames = 0; const check = () => { const v = visualViewport;"
        " if ((Math.abs(v.width * v.scale - " +
        width + ") < 1 && Math.abs(v.height * v.scale - " + height + ") < 1) || ++frames > " +
        std::to_string(kViewportFrames) + ") done(frames); else setTimeout(check, 16); }; check(); })";
    params["awaitPromise"] = true;
    ask("Runtime.evaluate", params, [this, change = m_viewportChanges, then = std::move(then)](const auto&) {
        if (change == m_viewportChanges) {
            then();
        }
    });
}

void ChromiumWebView::refreshPageMetrics() {
    if (!m_browser) {
        return;
    }
    if (m_metricsAsked) {
        m_metricsWanted = true;
        return;
    }
    m_metricsAsked = true;
    ask("Page.getLayoutMetrics", {}, [this, asked = m_localSets](const std::optional<plat::Value>& layout) {
        m_metricsAsked = false;
        bool again = std::exchange(m_metricsWanted, false);
        if (layout && asked == m_localSets) {
            const plat::Value& content = (*layout)["cssContentSize"];
            const plat::Value& visual = (*layout)["cssVisualViewport"];
            PageMetrics metrics;
            metrics.documentSize = {content["width"].asDouble(), content["height"].asDouble()};
            metrics.scrollPosition = {visual["pageX"].asDouble(), visual["pageY"].asDouble()};
            metrics.pageScale = visual.get("scale", 1.0).asDouble();
            m_metrics = metrics;
            updateScrollView();
        } else if (layout && !m_viewportSettling) {
            again = true;  // older than a scroll or scale set since; a size's steps ask themselves
        }
        if (again) {
            refreshPageMetrics();
        }
        if (!m_metricsAsked && !m_viewportSettling) {
            reportFinishAfterLayout();
        }
    });
}

PageMetrics ChromiumWebView::pageMetrics() {
    if (m_metrics) {
        return *m_metrics;
    }
    PageMetrics metrics;
    metrics.documentSize = bounds().size;
    return metrics;
}

void ChromiumWebView::scrollPageTo(const ui::Point& cssPosition) {
    plat::Value params = object();
    params["expression"] =
        "window.scrollTo(" + std::to_string(cssPosition.x) + "," + std::to_string(cssPosition.y) + ")";
    send("Runtime.evaluate", params);
    m_scrollsUnflushed = true;
    ++m_localSets;
    if (m_metrics) {
        m_metrics->scrollPosition = cssPosition;
    }
    m_pictures->distrustLiveFrames();
}

void ChromiumWebView::setPageScale(double scale) {
    plat::Value params = object();
    params["pageScaleFactor"] = scale;
    send("Emulation.setPageScaleFactor", params);
    ++m_localSets;
    if (m_metrics) {
        m_metrics->pageScale = scale;
    }
    m_pictures->distrustLiveFrames();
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

plat::Image ChromiumWebView::capturePicture() {
    return m_pictures->capturePicture();
}

plat::Image ChromiumWebView::newestPicture(std::function<void()> arrived) {
    return m_pictures->newestPicture(std::move(arrived));
}

void ChromiumWebView::capturePictureLater(std::function<void(plat::Image)> done) {
    m_pictures->capturePictureLater(std::move(done));
}

void ChromiumWebView::setShowsLivePicture(bool shows) {
    m_pictures->setShowsLivePicture(shows);
}

}  // namespace plat::web
