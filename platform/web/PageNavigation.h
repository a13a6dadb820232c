#pragma once
// A Chromium web view's navigation: which documents its page and frames may load, what the
// delegate hears of them, and the page's history. Page and frame navigations to http and https
// pause until the delegate has answered (a load the app started is continued by the browser object
// at once); navigations to other schemes (the pages' private callbacks) reach the delegate with
// the URL as the page wrote it and load nothing. Did-start is told once a frame's document is
// allowed, so a refused navigation tells nothing. Back and forward answer from the history the page
// last reported; a step counts at once, so a second step before the page answers goes on from it.
// The view owns it and lives as long; it talks to the page and the delegate through the view.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/web/WebViewDelegate.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace plat::web {

class ChromiumWebView;

class PageNavigation {
public:
    // Sees the URL of every request the page makes (tests check where pages go).
    using RequestMonitor = std::function<void(const std::string& url)>;
    static RequestMonitor setRequestMonitor(RequestMonitor monitor);

    explicit PageNavigation(ChromiumWebView& view) : m_view(view) {}
    PageNavigation(const PageNavigation&) = delete;
    PageNavigation& operator=(const PageNavigation&) = delete;

    // A load the app gives: the delegate allowed it already.
    void navigate(const std::string& url);
    // Ends the loads as cancelled, and stops a page committed after it (the browser reports a
    // stopped load late, or loses a stop that comes while a page is handed to its renderer).
    void stopLoading();
    bool isLoading() const;
    std::optional<std::string> pendingURL() const { return m_pendingURL; }
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack() { navigateHistory(-1); }
    void goForward() { navigateHistory(1); }
    void reload();
    // The view closed: no frames, and no page to go back or forward in.
    void closed();

    // The page's events of its navigations.
    void frameStartedLoading(const std::string& frameId);
    void frameStoppedLoading(const std::string& frameId);
    void frameRequestedNavigation(const std::string& frameId, const std::string& reason);
    void mainFrameNavigated();
    void navigatedWithinMainFrame() { refreshHistory(); }
    void frameDetached(const std::string& frameId) { m_frames.erase(frameId); }
    void requestWillBeSent(const plat::Value& params);
    void requestPaused(const plat::Value& params);
    void responseReceived(const plat::Value& params);
    void loadingFailed(const plat::Value& params);

private:
    struct Frame {
        bool loading = false;
        bool startReported = false;
        bool suppressed = false;  // its document was refused or diverted: no events
        std::optional<plat::Error> failure;
        std::optional<WebViewNavigationType> type;
    };

    // Sends a command that moves the page (a stop, a reload, a step in its history); one refused
    // goes again as the view's askOnceIn() does, unless a load or another move was given since.
    void movePage(const std::string& method, const plat::Value& params);
    void reportStartOnce(const std::string& frameId);
    // A frame's document may load: its start is told, and the main frame's address is the one loading.
    void documentAllowed(const std::string& frameId, const std::string& url);
    WebViewNavigationType typeFor(const std::string& frameId);
    void navigateHistory(int step);
    void refreshHistory();
    static int firstPageInHistory(const plat::Value& history);
    bool isApproved(const std::string& url);

    ChromiumWebView& m_view;
    std::optional<std::string> m_pendingURL;  // the main frame's document allowed last, until it stops loading
    plat::Value m_history;                    // Page.getNavigationHistory's last answer (null: none yet)
    std::map<std::string, Frame> m_frames;    // by frame id
    std::map<std::string, std::string> m_documentRequests;  // request id to frame id
    std::set<std::string> m_ignoredFailures;                // requests refused or diverted on purpose
    std::optional<std::string> m_approvedURL;               // an app load the delegate already allowed
    bool m_stopPending = false;     // a stop ended loads: the next main-frame commit is stopped too
    unsigned long m_pageMoves = 0;  // loads, stops, reloads and steps given: a refused one goes again if last
};

}  // namespace plat::web
