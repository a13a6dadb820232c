#include "platform/web/ChromiumWebView.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/Create.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/LiveFrameDecoder.h"
#include "platform/web/ReadyPages.h"
#include "platform/web/ScreencastFrame.h"
#include "platform/web/WebErrors.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace plat::web {

namespace {

std::mutex g_monitorMutex;
ChromiumWebView::RequestMonitor g_monitor;

constexpr int kJpegQuality = 90;
constexpr const char* kEmptyPage = "about:blank";

// The browser's answer to a page command that needs the page's document while the next document
// is about to take its place (from the navigation's answer to its commit).
constexpr const char* kBetweenDocuments = "Not attached to an active page";

std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    std::string scheme = colon == std::string::npos ? "" : url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return scheme;
}

bool isNetworkScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

// Schemes the browser loads itself, without a network request to pause.
bool isLocalScheme(const std::string& scheme) {
    return scheme == "file" || scheme == "data" || scheme == "about" || scheme == "blob";
}

WebViewNavigationType typeForReason(const std::string& reason) {
    if (reason == "anchorClick") {
        return WebViewNavigationType::LinkClicked;
    }
    if (reason == "formSubmissionGet" || reason == "formSubmissionPost") {
        return WebViewNavigationType::FormSubmitted;
    }
    if (reason == "reload") {
        return WebViewNavigationType::Reload;
    }
    if (reason == "historySameDocument" || reason == "historyDifferentDocument") {
        return WebViewNavigationType::BackForward;
    }
    return WebViewNavigationType::Other;
}

plat::Value object() {
    return plat::Value(Json::objectValue);
}

// The clock of the screencast frames' timestamps.
double secondsSinceEpoch() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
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

// alert() is dismissed, confirm() and prompt() hear Cancel, in every frame, without a dialog: a
// dialog that opens as the page's next document comes in cannot be answered, and holds the page.
constexpr const char* kDialogScript =
    "window.alert = function alert() {}; window.confirm = function confirm() { return false; };"
    " window.prompt = function prompt() { return null; };";

// The page's bindings, its report script and its dialogs, before its first document of the view's.
std::vector<std::pair<std::string, plat::Value>> sessionSetup() {
    std::vector<std::pair<std::string, plat::Value>> commands;
    for (const char* name : {kPageMovedBinding, kPageTitleBinding}) {
        plat::Value binding = plat::Value(Json::objectValue);
        binding["name"] = name;
        commands.emplace_back("Runtime.addBinding", binding);
    }
    for (const std::string& source : {pageReportScript(), std::string(kDialogScript)}) {
        plat::Value script = plat::Value(Json::objectValue);
        script["source"] = source;
        commands.emplace_back("Page.addScriptToEvaluateOnNewDocument", script);
    }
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

plat::Value screencastParams() {
    plat::Value params = object();
    params["format"] = "jpeg";
    params["quality"] = kJpegQuality;
    params["everyNthFrame"] = 1;
    return params;
}

plat::Value screenshotParams(const std::string& format) {
    plat::Value params = object();
    params["format"] = format;
    params["optimizeForSpeed"] = true;
    if (format == "jpeg") {
        params["quality"] = kJpegQuality;
    }
    return params;
}

std::optional<plat::Image> decodedShot(const plat::Value& shot, const std::string& format) {
    auto bytes = plat::base64Decode(shot["data"].asString());
    if (!bytes) {
        return std::nullopt;
    }
    auto image = format == "jpeg" ? plat::decodeJPEG(*bytes) : plat::decodePNG(*bytes);
    if (image) {
        image->setScale(ui::Screen::mainScreen().scale());
    }
    return image;
}

}  // namespace

std::shared_ptr<ChromiumWebView> ChromiumWebView::create(const ui::Rect& frame) {
    return ui::create<ChromiumWebView>(frame);
}

ChromiumWebView::RequestMonitor ChromiumWebView::setRequestMonitor(RequestMonitor monitor) {
    std::lock_guard lock(g_monitorMutex);
    return std::exchange(g_monitor, std::move(monitor));
}

ChromiumWebView::~ChromiumWebView() {
    close();
}

void ChromiumWebView::init() {
    WebView::init();
    m_frameDecoder = LiveFrameDecoder::create();
    std::string error;
    m_browser = ChromiumBrowser::shared(&error);
    if (!m_browser) {
        plat::log("web view: " + error);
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

// Events before this are the blank page's own: the view hears none of them.
void ChromiumWebView::sessionOpened(const ReadyPages::Page& page) {
    m_opening = false;
    auto url = std::exchange(m_loadWhenOpen, std::nullopt);  // after the page's setup
    m_mainFrame = page.targetId;
    m_session = page.sessionId;
    m_pageDeviceMetrics = page.look.metrics;
    m_screencasting = !page.look.screencast.isNull();
    std::weak_ptr<ChromiumWebView> weak = std::static_pointer_cast<ChromiumWebView>(shared_from_this());
    m_browser->setEventHandler(m_session, [weak](const std::string& method, const plat::Value& params) {
        if (auto self = weak.lock()) {
            self->handleEvent(method, params);
        }
    });
    if (page.look.setup.empty()) {
        for (const auto& [method, params] : sessionSetup()) {
            send(method, params);
        }
    }
    askUserAgent();
    viewportDidChange();
    syncScreencast();
    for (auto& work : std::exchange(m_untilOpen, {})) {
        work();
    }
    if (url) {
        navigate(*url);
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
    plat::log("web view: the browser session did not open: " + error);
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
                plat::log("web view: " + method + ": " + error);
            }
            answered(result);
        },
        kCommandTimeout);
}

// The page closes; the browser stays for the next web view, and makes its page now.
void ChromiumWebView::close() {
    if (m_browser) {
        if (!m_session.empty()) {
            m_browser->closeSession(m_session);
        }
        if (!m_mainFrame.empty()) {
            plat::Value target = object();
            target["targetId"] = m_mainFrame;
            m_browser->send("Target.closeTarget", target);
            ReadyPages::expectLook(
                {m_firstDeviceMetrics, m_everLive ? screencastParams() : plat::Value(), sessionSetup()});
            ReadyPages::prepare(m_browser);
        }
        m_browser.reset();
    }
    m_opening = false;
    m_untilOpen.clear();
    m_untilDocumentIn.clear();
    m_loadWhenOpen.reset();
    m_frames.clear();
    m_history = plat::Value();  // no page to go back or forward in
    m_pictureOnItsWay = false;
    m_pictureArrived = nullptr;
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
    navigate(url);
}

void ChromiumWebView::navigate(const std::string& url) {
    m_approvedURL = url;
    ++m_pageMoves;
    m_browser->approve(m_session, url);
    plat::Value params = object();
    params["url"] = url;
    send("Page.navigate", params);
}

void ChromiumWebView::sendWaitingLoad() {
    if (!m_browser || m_opening || !m_loadWhenOpen) {
        return;
    }
    navigate(*std::exchange(m_loadWhenOpen, std::nullopt));
}

bool ChromiumWebView::isApproved(const std::string& url) {
    if (m_approvedURL && *m_approvedURL == url) {
        m_approvedURL.reset();
        return true;
    }
    return false;
}

// The browser reports a stopped load late, or loses a stop that comes while a page is handed to
// its renderer: the view ends its loads here, as cancelled, and stops a page committed after it.
void ChromiumWebView::engineStopLoading() {
    if (auto url = std::exchange(m_loadWhenOpen, std::nullopt)) {
        reportDidStart();
        reportDidFail(cancelledLoadError(*url));
        if (m_opening || !m_browser) {
            return;  // no load of the page's yet
        }
    }
    movePage("Page.stopLoading", plat::Value());
    reportFinishAfterLayout();
    std::vector<std::string> loading;
    for (auto& [frameId, frame] : m_frames) {
        if (frame.loading && !frame.suppressed) {
            if (!frame.failure) {
                frame.failure = cancelledLoadError(m_currentURL.value_or(""));
            }
            loading.push_back(frameId);
        }
    }
    for (const auto& frameId : loading) {
        frameStoppedLoading(frameId);
    }
    m_stopPending = !loading.empty();
}

bool ChromiumWebView::engineIsLoading() const {
    return m_loadWhenOpen.has_value() || m_finishAfterLayout ||
           std::any_of(m_frames.begin(), m_frames.end(),
                       [](const auto& entry) { return entry.second.loading && !entry.second.suppressed; });
}

// The blank page a page made ahead starts on opens the history: no page to go back to.
int ChromiumWebView::firstPageInHistory(const plat::Value& history) {
    const plat::Value& entries = history["entries"];
    int first = 0;
    while (first < int(entries.size()) && entries[Json::ArrayIndex(first)]["url"].asString() == "about:blank") {
        ++first;
    }
    return first;
}

// The history as the page last reported it: nothing here waits for the page.
bool ChromiumWebView::canGoBack() {
    return m_history["currentIndex"].asInt() > firstPageInHistory(m_history);
}

bool ChromiumWebView::canGoForward() {
    return m_history["currentIndex"].asInt() + 1 < int(m_history["entries"].size());
}

// Asked after each navigation of the main frame; the answer comes before its load's did-finish.
// Asked as the new document commits, the page may refuse: it is asked again once that is in.
void ChromiumWebView::refreshHistory() {
    askOnceIn("Page.getNavigationHistory", object(), [this](const std::optional<plat::Value>& history) {
        if (history) {
            m_history = *history;
        }
    });
}

void ChromiumWebView::askOnceIn(const std::string& method, const plat::Value& params, Answered answered,
                                std::function<bool()> stillWanted, int refusals) {
    if (!answered) {
        answered = [](const std::optional<plat::Value>&) {};
    }
    ask(method, params, answered, [this, method, params, answered, stillWanted, refusals] {
        if (refusals >= kRefusedAsksAgain) {
            plat::log("web view: " + method + ": " + kBetweenDocuments);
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

// A stop, reload or step refused meanwhile goes again only if the page was not moved since.
void ChromiumWebView::movePage(const std::string& method, const plat::Value& params) {
    askOnceIn(method, params, nullptr, [this, moved = ++m_pageMoves] { return moved == m_pageMoves; });
}

void ChromiumWebView::whenDocumentIn(std::function<void()> work) {
    m_untilDocumentIn.push_back(std::move(work));
}

void ChromiumWebView::documentIn() {
    for (auto& work : std::exchange(m_untilDocumentIn, {})) {
        work();
    }
}

// The step counts at once: a second step before the page answers goes on from it.
void ChromiumWebView::navigateHistory(int step) {
    int index = m_history["currentIndex"].asInt() + step;
    const plat::Value& entries = m_history["entries"];
    if (index < firstPageInHistory(m_history) || index >= int(entries.size())) {
        return;
    }
    m_frames[m_mainFrame].type = WebViewNavigationType::BackForward;
    plat::Value params = object();
    params["entryId"] = entries[Json::ArrayIndex(index)]["id"];
    m_history["currentIndex"] = index;
    movePage("Page.navigateToHistoryEntry", params);
}

void ChromiumWebView::goBack() {
    navigateHistory(-1);
}

void ChromiumWebView::goForward() {
    navigateHistory(1);
}

void ChromiumWebView::reload() {
    m_frames[m_mainFrame].type = WebViewNavigationType::Reload;
    movePage("Page.reload", plat::Value());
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
    } else if (method == "Page.frameStartedLoading") {
        frameStartedLoading(params["frameId"].asString());
    } else if (method == "Page.frameStoppedLoading") {
        if (params["frameId"].asString() == m_mainFrame) {
            documentIn();
        }
        frameStoppedLoading(params["frameId"].asString());
    } else if (method == "Page.frameRequestedNavigation") {
        m_frames[params["frameId"].asString()].type = typeForReason(params["reason"].asString());
    } else if (method == "Page.frameNavigated") {
        const plat::Value& frame = params["frame"];
        if (!frame.isMember("parentId")) {
            m_currentURL = frame["url"].asString() + frame["urlFragment"].asString();
            m_pageTitle.clear();  // the new document tells its own
            refreshHistory();
            if (m_stopPending) {
                m_stopPending = false;
                movePage("Page.stopLoading", plat::Value());
            }
            // The browser drops a screenshot asked of the page before: the next tick asks again.
            if (m_pictureAsk != 0 && m_browser) {
                m_browser->abandon(std::exchange(m_pictureAsk, 0));
                m_pictureOnItsWay = false;
            }
        }
        distrustLiveFrames();
    } else if (method == "Page.navigatedWithinDocument") {
        distrustLiveFrames();
        if (params["frameId"].asString() == m_mainFrame) {
            m_currentURL = params["url"].asString();
            refreshHistory();
        }
    } else if (method == "Page.frameDetached") {
        m_frames.erase(params["frameId"].asString());
    } else if (method == "Network.requestWillBeSent") {
        requestWillBeSent(params);
    } else if (method == "Fetch.requestPaused") {
        requestPaused(params);
    } else if (method == "Network.responseReceived") {
        responseReceived(params);
    } else if (method == "Network.loadingFailed") {
        loadingFailed(params);
    } else if (method == ChromiumBrowser::kScreencastFrame) {
        screencastFrame(params);
    } else if (method == "Runtime.bindingCalled" && params["name"].asString() == kPageMovedBinding) {
        refreshPageMetrics();
    } else if (method == "Runtime.bindingCalled" && params["name"].asString() == kPageTitleBinding) {
        m_pageTitle = params["payload"].asString();
    }
}

// The screen hears it once, as a failed load; the view is closed, and the next one starts a browser.
void ChromiumWebView::browserEnded() {
    plat::log("web view: the browser ended under the page");
    const std::string url = m_currentURL.value_or("");
    close();
    reportDidFail(browserEndedLoadError(url));
}

void ChromiumWebView::frameStartedLoading(const std::string& frameId) {
    if (frameId == m_mainFrame) {
        m_stopPending = false;
        reportFinishAfterLayout();  // the page before did finish
    }
    Frame& frame = m_frames[frameId];
    if (frame.loading) {
        return;  // the same load, told again as it commits in the page's new renderer
    }
    auto type = frame.type;
    frame = Frame{};
    frame.loading = true;
    frame.type = type;
}

void ChromiumWebView::reportStartOnce(const std::string& frameId) {
    Frame& frame = m_frames[frameId];
    if (frame.startReported) {
        return;
    }
    frame.startReported = true;
    frame.suppressed = false;
    if (frameId == m_mainFrame && takeStartAlreadyReported()) {
        return;
    }
    reportDidStart();
}

void ChromiumWebView::documentAllowed(const std::string& frameId, const std::string& url) {
    if (frameId == m_mainFrame) {
        m_pendingURL = url;
    }
    reportStartOnce(frameId);
}

void ChromiumWebView::frameStoppedLoading(const std::string& frameId) {
    if (frameId == m_mainFrame) {
        m_pendingURL.reset();
    }
    auto found = m_frames.find(frameId);
    if (found == m_frames.end() || !found->second.loading) {
        return;
    }
    found->second.loading = false;
    if (found->second.suppressed) {
        return;
    }
    reportStartOnce(frameId);
    std::optional<plat::Error> failure = found->second.failure;
    if (frameId == m_mainFrame) {
        refreshHistory();  // asked once the page has settled in its renderer
        refreshPageMetrics();
        askUserAgent();
        if (!failure && m_metricsAsked) {
            m_finishAfterLayout = true;  // told once the scroll view has the page's layout
            return;
        }
    }
    if (failure) {
        reportDidFail(*failure);
    } else {
        reportDidFinish();
    }
}

void ChromiumWebView::reportFinishAfterLayout() {
    if (std::exchange(m_finishAfterLayout, false)) {
        reportDidFinish();
    }
}

WebViewNavigationType ChromiumWebView::typeFor(const std::string& frameId) {
    auto& type = m_frames[frameId].type;
    auto answer = type.value_or(WebViewNavigationType::Other);
    type.reset();
    return answer;
}

void ChromiumWebView::requestWillBeSent(const plat::Value& params) {
    std::string url = params["request"]["url"].asString();
    {
        std::lock_guard lock(g_monitorMutex);
        if (g_monitor) {
            g_monitor(url);
        }
    }
    if (params["type"].asString() != "Document") {
        return;
    }
    std::string requestId = params["requestId"].asString();
    std::string frameId = params["frameId"].asString();
    m_documentRequests[requestId] = frameId;
    std::string scheme = schemeOf(url);
    if (isNetworkScheme(scheme)) {
        return;  // it pauses for the delegate
    }
    if (isLocalScheme(scheme)) {
        isApproved(url);
        documentAllowed(frameId, url);
        return;
    }
    // A page's private callback: the delegate sees it, nothing loads, the page stays.
    m_ignoredFailures.insert(requestId);
    Frame& frame = m_frames[frameId];
    if (!frame.startReported) {
        frame.suppressed = true;
    }
    if (!isApproved(url)) {
        shouldStartLoad(url, typeFor(frameId));
    }
}

void ChromiumWebView::requestPaused(const plat::Value& params) {
    std::string url = params["request"]["url"].asString();
    std::string frameId = params["frameId"].asString();
    if (params["continued"].asBool()) {  // the app's own load, continued by the browser object
        isApproved(url);
        documentAllowed(frameId, url);
        return;
    }
    bool allowed = isApproved(url) || shouldStartLoad(url, typeFor(frameId));
    if (!m_browser) {
        return;  // the delegate closed the view
    }
    if (allowed) {
        documentAllowed(frameId, url);
        m_browser->answerPausedRequest(m_session, params["requestId"]);
        return;
    }
    m_ignoredFailures.insert(params["networkId"].asString());
    Frame& frame = m_frames[frameId];
    if (!frame.startReported) {
        frame.suppressed = true;
    }
    m_browser->answerPausedRequest(m_session, params["requestId"], "Aborted");
}

void ChromiumWebView::responseReceived(const plat::Value& params) {
    if (params["type"].asString() != "Document") {
        return;
    }
    std::string mime = params["response"]["mimeType"].asString();
    if (mime.rfind("video/", 0) == 0 || mime.rfind("audio/", 0) == 0) {
        Frame& frame = m_frames[params["frameId"].asString()];
        frame.failure = plugInHandledLoadError(params["response"]["url"].asString());
    }
}

void ChromiumWebView::loadingFailed(const plat::Value& params) {
    std::string requestId = params["requestId"].asString();
    if (m_ignoredFailures.erase(requestId) > 0 || params["type"].asString() != "Document") {
        return;
    }
    auto request = m_documentRequests.find(requestId);
    if (request == m_documentRequests.end()) {
        return;
    }
    auto frame = m_frames.find(request->second);
    if (frame == m_frames.end() || frame->second.suppressed || frame->second.failure) {
        return;
    }
    std::string url = m_currentURL.value_or("");
    frame->second.failure =
        params["canceled"].asBool() ? cancelledLoadError(url) : networkLoadError(params["errorText"].asString(), url);
}

// Layout and pictures

void ChromiumWebView::viewportDidChange() {
    if (!m_browser || m_opening) {
        return;
    }
    distrustLiveFrames();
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
    distrustLiveFrames();
}

void ChromiumWebView::setPageScale(double scale) {
    plat::Value params = object();
    params["pageScaleFactor"] = scale;
    send("Emulation.setPageScaleFactor", params);
    ++m_localSets;
    if (m_metrics) {
        m_metrics->pageScale = scale;
    }
    distrustLiveFrames();
}

// Scrolls go to the page without waiting. A screenshot forces a frame at once, drawn with what is
// painted by then (under load, not yet what the scroll uncovers): so the page first draws two
// frames, as the second starts only once the first, with the scroll, is on screen.
plat::Value ChromiumWebView::paintedScript() {
    plat::Value painted = object();
    painted["expression"] =
        "new Promise(done => { const late = setTimeout(done, " + std::to_string(kPaintWaitMs) +
        "); requestAnimationFrame(() => requestAnimationFrame(() => { clearTimeout(late); done(); })); })";
    painted["awaitPromise"] = true;
    return painted;
}

// The answer reaches `done` unless close() has given it its empty picture already.
void ChromiumWebView::capture(const std::string& format, std::function<void(plat::Image)> done) {
    auto taken = std::make_shared<std::function<void(plat::Image)>>(std::move(done));
    if (!m_browser) {
        DispatchQueue::main().async([taken] { (*taken)(plat::Image()); });
        return;
    }
    const long owed = owe([taken] { (*taken)(plat::Image()); });
    auto shoot = [this, format, owed, taken] {
        askOnceIn("Page.captureScreenshot", screenshotParams(format),
                  [this, format, owed, taken](const std::optional<plat::Value>& shot) {
                      if (!settle(owed)) {
                          return;
                      }
                      auto picture = shot ? decodedShot(*shot, format) : std::nullopt;
                      if (picture) {
                          screenshotTaken();
                      }
                      (*taken)(picture.value_or(plat::Image()));
                  });
    };
    if (std::exchange(m_scrollsUnflushed, false)) {
        ask("Runtime.evaluate", paintedScript(), [shoot](const auto&) { shoot(); });
    } else {
        shoot();
    }
}

std::optional<plat::Image> ChromiumWebView::trustedLiveFrame() const {
    if (m_live && m_newestFrame && m_newestFrameTime >= m_framesTrustedAfter) {
        if (auto frame = m_newestFrame->image()) {
            return *frame;
        }
    }
    return std::nullopt;
}

// Frames drawn from now on show the page the screenshot shows, or a later look of it. Later
// screenshots leave the mark alone: a page at rest sends no frames, and its newest stays trusted.
void ChromiumWebView::screenshotTaken() {
    ++m_screenshots;
    if (m_framesTrustedAfter == std::numeric_limits<double>::infinity()) {
        m_framesTrustedAfter = secondsSinceEpoch();
    }
}

// The newest picture the browser sent, where it stands for the page: a trusted frame while live,
// else the last screenshot if nothing changed since it was asked. Otherwise none, and (as a page
// that is not live may change unseen, also then) a new one is asked for, which a later call gets.
plat::Image ChromiumWebView::capturePicture() {
    if (auto frame = trustedLiveFrame()) {
        return *frame;
    }
    std::shared_ptr<const plat::Image> standing;
    if (!m_live && m_newestFrame && m_newestFrameChange == m_changes) {
        standing = m_newestFrame->image();
    }
    askForPicture();
    return standing ? *standing : plat::Image();
}

void ChromiumWebView::capturePictureLater(std::function<void(plat::Image)> done) {
    if (auto frame = trustedLiveFrame()) {
        done(*frame);
        return;
    }
    capture("png", std::move(done));
}

// While live, the newest picture the browser sent, once it stands for the page: a page at rest
// costs nothing. Without frames (not live), a page may change unseen: each picture is taken anew,
// and the one asked last is handed over while the next is on its way.
plat::Image ChromiumWebView::newestPicture(std::function<void()> arrived) {
    if (auto frame = trustedLiveFrame()) {
        return *frame;
    }
    std::optional<plat::Image> finished;
    if (!m_live && !m_pictureOnItsWay && m_newestFrame && m_newestFrameChange == m_changes) {
        if (auto image = std::exchange(m_newestFrame, nullptr)->image()) {
            finished = *image;
        }
    }
    askForPicture();
    if (finished) {
        return *finished;
    }
    if (arrived) {
        m_pictureArrived = std::move(arrived);
    }
    return {};
}

// The answer stands for the page only if nothing changed while it was on its way: then it is the
// newest picture (the window's too, while live), and frames drawn after it stand for the page.
void ChromiumWebView::askForPicture() {
    if (!m_browser || m_opening || m_pictureOnItsWay) {
        return;
    }
    m_pictureOnItsWay = true;
    // A JPEG like the live frames'.
    auto shoot = [this, change = m_changes] {
        m_pictureAsk = ask("Page.captureScreenshot", screenshotParams("jpeg"),
                           [this, change](const std::optional<plat::Value>& shot) {
                               m_pictureOnItsWay = false;
                               m_pictureAsk = 0;
                               if (!shot || change != m_changes) {
                                   return;
                               }
                               screenshotTaken();
                               takeNewestPicture((*shot)["data"].asString(), secondsSinceEpoch());
                               if (auto arrived = std::exchange(m_pictureArrived, nullptr)) {
                                   arrived();
                               }
                           });
    };
    if (std::exchange(m_scrollsUnflushed, false)) {
        ask("Runtime.evaluate", paintedScript(), [shoot](const auto&) { shoot(); });
    } else {
        shoot();
    }
}

void ChromiumWebView::distrustLiveFrames() {
    ++m_changes;
    m_framesTrustedAfter = std::numeric_limits<double>::infinity();
}

void ChromiumWebView::setShowsLivePicture(bool shows) {
    if (shows == m_live) {
        return;
    }
    m_live = shows;
    m_everLive = m_everLive || shows;
    m_newestFrame.reset();
    distrustLiveFrames();
    dropFramesForLayer();
    syncScreencast();
}

// A page made ahead may come with its screencast on.
// An ask that meets a new document on its way in is refused, and the screencast neither starts
// nor stops: the page would keep its first picture. It goes again then, unless a newer one went.
void ChromiumWebView::syncScreencast() {
    if (!m_browser || m_opening || m_live == m_screencasting) {
        return;
    }
    m_screencasting = m_live;
    askOnceIn(m_live ? "Page.startScreencast" : "Page.stopScreencast", m_live ? screencastParams() : plat::Value(),
              nullptr, [this, asked = ++m_screencastAsks] { return asked == m_screencastAsks; });
}

// The browser object acknowledges the frame. A frame the view shows is decoded off the main thread
// at the size it is shown at, unless a newer one overtakes it first; one that nothing shows is
// decoded if something draws the layer. A picture for a cast decodes the newest at full size.
void ChromiumWebView::screencastFrame(const plat::Value& params) {
    if (!m_live) {
        return;
    }
    ++m_liveFrames;
    takeNewestPicture(params["data"].asString(), params["metadata"].get("timestamp", 0.0).asDouble());
}

// One place for the page's newest picture: what the window shows and what a cast sends. A picture
// drawn before the newest is dropped; the same picture again only stays newer.
void ChromiumWebView::takeNewestPicture(std::string base64Jpeg, double drawnAt) {
    if (m_newestFrame && drawnAt < m_newestFrameTime) {
        return;
    }
    m_newestFrameTime = drawnAt;
    m_newestFrameChange = m_changes;
    if (m_newestFrame && m_newestFrame->base64Jpeg() == base64Jpeg) {
        return;
    }
    m_newestFrame =
        std::make_shared<ScreencastFrame>(std::move(base64Jpeg), ui::Screen::mainScreen().scale(), m_liveFrameDecodes);
    if (!m_live) {
        return;
    }
    // The blank page a page made ahead starts on is no picture of the page.
    if (m_currentURL && !m_currentURL->empty() && *m_currentURL != "about:blank") {
        pageDidShow();
    }
    if (isShown()) {
        decodeNewestFrameForLayer();
    } else if (!m_layerWaitsForDraw) {
        decodeNewestFrameWhenDrawn(layer()->contents());
    }
}

void ChromiumWebView::decodeNewestFrameForLayer() {
    if (!m_live || !m_newestFrame) {
        return;
    }
    const auto [width, height] = shownPixelSize();
    std::weak_ptr<ChromiumWebView> weak = std::static_pointer_cast<ChromiumWebView>(shared_from_this());
    auto shown = m_layerWaitsForDraw ? nullptr : layer()->contents();
    m_frameDecoder->decode(m_newestFrame, width, height, std::move(shown),
                           [weak, epoch = m_layerFramesEpoch](std::shared_ptr<const plat::Image> picture) {
                               auto self = weak.lock();
                               if (!self || !picture || self->m_layerFramesEpoch != epoch) {
                                   return;
                               }
                               if (self->m_layerWaitsForDraw) {
                                   self->decodeNewestFrameWhenDrawn(std::move(picture));
                               } else {
                                   self->layer()->setContents(std::move(picture));
                               }
                           });
}

void ChromiumWebView::decodeNewestFrameWhenDrawn(std::shared_ptr<const plat::Image> shownMeanwhile) {
    m_layerWaitsForDraw = true;
    std::weak_ptr<ChromiumWebView> weak = std::static_pointer_cast<ChromiumWebView>(shared_from_this());
    layer()->setContentsSource([weak, epoch = m_layerFramesEpoch, shownMeanwhile = std::move(shownMeanwhile)] {
        auto self = weak.lock();
        if (!self || self->m_layerFramesEpoch != epoch || !self->m_layerWaitsForDraw) {
            return shownMeanwhile;
        }
        self->m_layerWaitsForDraw = false;
        if (!self->m_live || !self->m_newestFrame) {
            return shownMeanwhile;
        }
        // Decoded here, on the drawing thread: the draw shows the newest frame, not an older one.
        const auto [width, height] = self->shownPixelSize();
        auto newest = self->m_newestFrame->imageAtLeast(width, height);
        return newest ? newest : shownMeanwhile;
    });
}

std::pair<int, int> ChromiumWebView::shownPixelSize() const {
    const ui::Rect shown = convertRectToView(bounds(), nullptr);
    const double scale = ui::Screen::mainScreen().scale();
    return {std::max(1, int(std::ceil(shown.width() * scale - 1e-6))),
            std::max(1, int(std::ceil(shown.height() * scale - 1e-6)))};
}

void ChromiumWebView::dropFramesForLayer() {
    ++m_layerFramesEpoch;
    m_layerWaitsForDraw = false;
}

bool ChromiumWebView::isShown() const {
    if (!window()) {
        return false;
    }
    for (std::shared_ptr<const ui::View> view = shared_from_this(); view; view = view->superview()) {
        if (view->isHidden()) {
            return false;
        }
    }
    return true;
}

}  // namespace plat::web
