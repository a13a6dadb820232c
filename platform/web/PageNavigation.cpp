#include "platform/web/PageNavigation.h"

#include "platform/core/DispatchQueue.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/PageDialogs.h"
#include "platform/web/PageLayout.h"
#include "platform/web/PageSession.h"
#include "platform/web/WebErrors.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>
#include <vector>

namespace plat::web {

namespace {

constexpr const char* kEmptyPage = "about:blank";

std::mutex g_monitorMutex;
PageNavigation::RequestMonitor g_monitor;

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

}  // namespace

PageNavigation::RequestMonitor PageNavigation::setRequestMonitor(RequestMonitor monitor) {
    std::lock_guard lock(g_monitorMutex);
    return std::exchange(g_monitor, std::move(monitor));
}

// A screen that closes its view empties it first, and the browser would start a renderer process
// (and another kept spare) for the empty page of a page it closes.
void PageNavigation::load(const std::string& url) {
    if (m_session.isOpening()) {
        m_loadWhenOpen = url;  // the newest load goes once the page is ready
        return;
    }
    if (url == kEmptyPage) {
        const bool waiting = m_loadWhenOpen.has_value();
        m_loadWhenOpen = url;
        if (!waiting) {
            m_session.atTurnEnd([this] { sendWaitingLoad(); });
        }
        return;
    }
    m_loadWhenOpen.reset();  // a newer load
    navigate(url);
}

void PageNavigation::sendWaitingLoad() {
    if (!m_session.browser() || m_session.isOpening() || !m_loadWhenOpen) {
        return;
    }
    navigate(*std::exchange(m_loadWhenOpen, std::nullopt));
}

void PageNavigation::navigate(const std::string& url) {
    // The blank page a page is made on has no dialogs to silence.
    if (m_host.navigationPageURL()) {
        m_dialogs.pageLeaving();
    }
    m_approvedURL = url;
    ++m_pageMoves;
    m_session.browser()->approve(m_session.id(), url);
    plat::Value params = plat::Value(Json::objectValue);
    params["url"] = url;
    m_session.send("Page.navigate", params);
}

bool PageNavigation::isApproved(const std::string& url) {
    if (m_approvedURL && *m_approvedURL == url) {
        m_approvedURL.reset();
        return true;
    }
    return false;
}

// The browser reports a stopped load late, or loses a stop that comes while a page is handed to
// its renderer: the view ends its loads here, as cancelled, and stops a page committed after it.
void PageNavigation::stopLoading() {
    if (auto url = std::exchange(m_loadWhenOpen, std::nullopt)) {
        m_host.navigationStarted();
        m_host.navigationFailed(cancelledLoadError(*url));
        if (m_session.isOpening() || !m_session.browser()) {
            return;  // no load of the page's yet
        }
    }
    movePage("Page.stopLoading", plat::Value());
    m_layout.finishNow();
    std::vector<std::string> loading;
    for (auto& [frameId, frame] : m_frames) {
        if (frame.loading && !frame.suppressed) {
            if (!frame.failure) {
                frame.failure = cancelledLoadError(m_host.navigationPageURL().value_or(""));
            }
            loading.push_back(frameId);
        }
    }
    for (const auto& frameId : loading) {
        frameStoppedLoading(frameId);
    }
    m_stopPending = !loading.empty();
}

// The blank page a page made ahead starts on opens the history: no page to go back to.
int PageNavigation::firstPageInHistory(const plat::Value& history) {
    const plat::Value& entries = history["entries"];
    int first = 0;
    while (first < int(entries.size()) && entries[Json::ArrayIndex(first)]["url"].asString() == "about:blank") {
        ++first;
    }
    return first;
}

// The history as the page last reported it: nothing here waits for the page.
bool PageNavigation::canGoBack() const {
    return m_history["currentIndex"].asInt() > firstPageInHistory(m_history);
}

bool PageNavigation::canGoForward() const {
    return m_history["currentIndex"].asInt() + 1 < int(m_history["entries"].size());
}

// Asked after each navigation of the main frame; the answer comes before its load's did-finish.
// Asked as the new document commits, the page may refuse: it is asked again once that is in. A live
// page's new document draws its first picture first; one ask then serves.
void PageNavigation::refreshHistory() {
    if (std::exchange(m_historyWaits, true)) {
        return;  // the ask that waits for the first picture serves
    }
    ++m_historyAsks;
    m_session.afterFirstPicture([this] {
        m_historyWaits = false;
        m_session.askOnceIn("Page.getNavigationHistory", plat::Value(Json::objectValue),
                            [this](const std::optional<plat::Value>& history) {
                                if (history) {
                                    m_history = *history;
                                }
                                if (m_historyAsks > 0 && --m_historyAsks == 0) {
                                    runAfterHistory();
                                }
                            });
    });
}

void PageNavigation::afterHistory(std::function<void()> then) {
    if (m_historyAsks == 0) {
        then();
        return;
    }
    m_afterHistory.push_back([this, then = std::move(then), moves = m_pageMoves] {
        if (moves == m_pageMoves) {
            then();  // a move since tells the page before it finished itself, as its load starts
        }
    });
    DispatchQueue::main().after(kHistoryWithin, [this, alive = std::weak_ptr<char>(m_alive)] {
        if (alive.lock()) {
            runAfterHistory();
        }
    });
}

void PageNavigation::runAfterHistory() {
    for (auto& then : std::exchange(m_afterHistory, {})) {
        then();
    }
}

// A stop, reload or step refused meanwhile goes again only if the page was not moved since.
void PageNavigation::movePage(const std::string& method, const plat::Value& params) {
    if (method != "Page.stopLoading") {
        m_dialogs.pageLeaving();
    }
    m_session.askOnceIn(method, params, nullptr, [this, moved = ++m_pageMoves] { return moved == m_pageMoves; });
}

// The step counts at once: a second step before the page answers goes on from it.
void PageNavigation::navigateHistory(int step) {
    int index = m_history["currentIndex"].asInt() + step;
    const plat::Value& entries = m_history["entries"];
    if (index < firstPageInHistory(m_history) || index >= int(entries.size())) {
        return;
    }
    m_frames[m_session.mainFrame()].type = WebViewNavigationType::BackForward;
    plat::Value params = plat::Value(Json::objectValue);
    params["entryId"] = entries[Json::ArrayIndex(index)]["id"];
    m_history["currentIndex"] = index;
    movePage("Page.navigateToHistoryEntry", params);
}

void PageNavigation::frameStartedLoading(const std::string& frameId) {
    if (frameId == m_session.mainFrame()) {
        m_stopPending = false;
        m_layout.finishNow();  // the page before did finish
    }
    Frame& frame = m_frames[frameId];
    if (frame.loading) {
        return;  // the same load, told again as it commits in the page's new renderer
    }
    Frame next;
    next.loading = true;
    next.type = frame.type;
    next.documentRequest = frame.documentRequest;  // its request may come before it is told loading
    frame = std::move(next);
}

void PageNavigation::reportStartOnce(const std::string& frameId) {
    Frame& frame = m_frames[frameId];
    if (frame.startReported) {
        return;
    }
    frame.startReported = true;
    frame.suppressed = false;
    if (frameId == m_session.mainFrame() && m_host.navigationStartAlreadyTold()) {
        return;
    }
    m_host.navigationStarted();
}

void PageNavigation::documentAllowed(const std::string& frameId, const std::string& url) {
    if (frameId == m_session.mainFrame()) {
        m_pendingURL = url;
    }
    reportStartOnce(frameId);
}

void PageNavigation::frameStoppedLoading(const std::string& frameId) {
    auto found = m_frames.find(frameId);
    if (frameId == m_session.mainFrame()) {
        m_pendingURL.reset();
        // A load that failed, was refused or was stopped brought no new document. (One the browser
        // restores from those it kept stops before it comes in.)
        if (found == m_frames.end() || found->second.failure || found->second.suppressed) {
            m_dialogs.moveEnded();
        }
    }
    if (found == m_frames.end() || !found->second.loading) {
        return;
    }
    found->second.loading = false;
    if (found->second.suppressed) {
        return;
    }
    reportStartOnce(frameId);
    std::optional<plat::Error> failure = found->second.failure;
    const bool mayBeSaved = std::exchange(found->second.mayBeSaved, false);
    const bool mainFrame = frameId == m_session.mainFrame();
    if (mainFrame) {
        refreshHistory();  // asked once the page has settled in its renderer
        m_host.navigationSettled();
    }
    if (failure) {
        reportFailure(frameId, *failure, mayBeSaved);
    } else if (mainFrame) {
        m_layout.finishOnceLaidOut();  // told once the scroll view has the page's layout
    } else {
        m_host.navigationFinished();
    }
}

// The browser says it would save a response just after the load has ended: a failure that may be
// one waits for that, kSaveSaidWithin at most.
void PageNavigation::reportFailure(const std::string& frameId, const plat::Error& failure, bool mayBeSaved) {
    if (!mayBeSaved) {
        m_host.navigationFailed(failure);
        return;
    }
    auto held = std::make_shared<plat::Error>(failure);
    m_heldFailures[frameId] = held;
    DispatchQueue::main().after(kSaveSaidWithin, [this, alive = std::weak_ptr<char>(m_alive), frameId, held] {
        if (!alive.lock()) {
            return;
        }
        if (auto found = m_heldFailures.find(frameId); found != m_heldFailures.end() && found->second == held) {
            m_heldFailures.erase(found);
            m_host.navigationFailed(*held);
        }
    });
}

// Saves are refused (ChromiumBrowser): the load fails as one the view does not show; one said
// after its load's failure was told is told on its own.
void PageNavigation::downloadWillBegin(const plat::Value& params) {
    const std::string frameId = params["frameId"].asString();
    const plat::Error notShown = notShownLoadError(params["url"].asString());
    auto frame = m_frames.find(frameId);
    if (frame != m_frames.end() && frame->second.loading) {
        frame->second.failure = notShown;
        frame->second.mayBeSaved = false;
        return;
    }
    m_heldFailures.erase(frameId);
    m_host.navigationFailed(notShown);
}

WebViewNavigationType PageNavigation::typeFor(const std::string& frameId) {
    auto& type = m_frames[frameId].type;
    auto answer = type.value_or(WebViewNavigationType::Other);
    type.reset();
    return answer;
}

void PageNavigation::requestWillBeSent(const plat::Value& params) {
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
    if (isNetworkScheme(scheme) || isLocalScheme(scheme)) {
        // A document asked while another was on its way replaces it: the load ends as the new one does.
        Frame& frame = m_frames[frameId];
        if (frame.documentRequest != requestId) {
            frame.documentRequest = requestId;
            frame.failure.reset();
            frame.mayBeSaved = false;
        }
    }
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
        m_host.navigationAllowed(url, typeFor(frameId));
    }
}

void PageNavigation::requestPaused(const plat::Value& params) {
    std::string url = params["request"]["url"].asString();
    std::string frameId = params["frameId"].asString();
    if (params["continued"].asBool()) {  // the app's own load, continued by the browser object
        isApproved(url);
        documentAllowed(frameId, url);
        return;
    }
    bool allowed = isApproved(url) || m_host.navigationAllowed(url, typeFor(frameId));
    if (!m_session.browser()) {
        return;  // the delegate closed the view
    }
    if (allowed) {
        documentAllowed(frameId, url);
        m_session.browser()->answerPausedRequest(m_session.id(), params["requestId"]);
        return;
    }
    m_ignoredFailures.insert(params["networkId"].asString());
    Frame& frame = m_frames[frameId];
    if (!frame.startReported) {
        frame.suppressed = true;
    }
    if (frameId == m_session.mainFrame()) {
        m_dialogs.moveEnded();  // the page stays
    }
    m_session.browser()->answerPausedRequest(m_session.id(), params["requestId"], "Aborted");
}

void PageNavigation::responseReceived(const plat::Value& params) {
    if (params["type"].asString() != "Document") {
        return;
    }
    std::string mime = params["response"]["mimeType"].asString();
    if (mime.rfind("video/", 0) == 0 || mime.rfind("audio/", 0) == 0) {
        Frame& frame = m_frames[params["frameId"].asString()];
        if (frame.documentRequest == params["requestId"].asString()) {
            frame.failure = plugInHandledLoadError(params["response"]["url"].asString());
        }
    }
}

void PageNavigation::loadingFailed(const plat::Value& params) {
    std::string requestId = params["requestId"].asString();
    if (m_ignoredFailures.erase(requestId) > 0 || params["type"].asString() != "Document") {
        return;
    }
    auto request = m_documentRequests.find(requestId);
    if (request == m_documentRequests.end()) {
        return;
    }
    auto frame = m_frames.find(request->second);
    if (frame == m_frames.end() || frame->second.suppressed || frame->second.failure ||
        frame->second.documentRequest != requestId) {
        return;
    }
    std::string url = m_host.navigationPageURL().value_or("");
    const bool canceled = params["canceled"].asBool();
    frame->second.failure = canceled ? cancelledLoadError(url) : networkLoadError(params["errorText"].asString(), url);
    frame->second.mayBeSaved = canceled;
}

bool PageNavigation::isLoading() const {
    return m_loadWhenOpen || std::any_of(m_frames.begin(), m_frames.end(), [](const auto& entry) {
               return entry.second.loading && !entry.second.suppressed;
           });
}

void PageNavigation::reload() {
    m_frames[m_session.mainFrame()].type = WebViewNavigationType::Reload;
    movePage("Page.reload", plat::Value());
}

void PageNavigation::closed() {
    m_loadWhenOpen.reset();
    m_frames.clear();
    m_heldFailures.clear();
    m_history = plat::Value();
    m_historyWaits = false;
    m_historyAsks = 0;
    m_afterHistory.clear();  // nothing is told of a closed page
}

void PageNavigation::frameRequestedNavigation(const std::string& frameId, const std::string& reason) {
    m_frames[frameId].type = typeForReason(reason);
}

// A stop given as the page committed stops the new document too.
void PageNavigation::mainFrameNavigated() {
    refreshHistory();
    if (m_stopPending) {
        m_stopPending = false;
        movePage("Page.stopLoading", plat::Value());
    }
}

}  // namespace plat::web
