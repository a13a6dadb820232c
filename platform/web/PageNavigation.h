#pragma once
// A Chromium web view's navigation: which documents its page and frames may load, what the
// delegate hears of them, and the page's history. Page and frame navigations to http and https
// pause until the delegate has answered (a load the app started is continued by the browser object
// at once); navigations to other schemes (the pages' private callbacks) reach the delegate with
// the URL as the page wrote it and load nothing. Did-start is told once a frame's document is
// allowed, so a refused navigation tells nothing. A response the browser would save fails its load
// as one the view cannot show (the browser says so just after the load ends: the failure of a load
// cut short, not by a stop here, waits kSaveSaidWithin for it). Back and forward answer from the
// history the page last reported; a step counts at once, so a second step before the page answers
// goes on from it.
// Owns the frames' loads, the load waiting for the page, the history and what the delegate allowed;
// the view owns it and lives as long. It talks to the page through the session, and to the
// delegate through its Host.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/web/WebViewDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plat::web {

class PageDialogs;
class PageLayout;
class PageSession;

class PageNavigation {
public:
    // Sees the URL of every request the page makes (tests check where pages go).
    using RequestMonitor = std::function<void(const std::string& url)>;
    static RequestMonitor setRequestMonitor(RequestMonitor monitor);
    // How long after a load cut short the browser may say it would save the response.
    static constexpr double kSaveSaidWithin = 1.0;
    // The history asked of the browser is in by then, or is not waited for.
    static constexpr double kHistoryWithin = 0.5;

    // What the navigation needs of its view: the delegate's question and its load events.
    class Host {
    public:
        // The delegate's question; true when it does not answer.
        virtual bool navigationAllowed(const std::string& url, WebViewNavigationType type) = 0;
        // The next did-start of the main frame was already told (a resolved document).
        virtual bool navigationStartAlreadyTold() = 0;
        virtual void navigationStarted() = 0;
        virtual void navigationFinished() = 0;
        virtual void navigationFailed(const plat::Error& error) = 0;
        // The page's address as it last reported it.
        virtual std::optional<std::string> navigationPageURL() const = 0;
        // The main frame's load ended: the page has settled in its renderer.
        virtual void navigationSettled() = 0;

    protected:
        ~Host() = default;
    };

    PageNavigation(PageSession& session, Host& host, PageLayout& layout, PageDialogs& dialogs)
        : m_session(session), m_host(host), m_layout(layout), m_dialogs(dialogs) {}
    PageNavigation(const PageNavigation&) = delete;
    PageNavigation& operator=(const PageNavigation&) = delete;

    // A load the delegate allowed: while the page opens the newest waits for it; the empty page
    // waits for the end of the main queue's turn, so that a stop or a close meanwhile cancels it.
    void load(const std::string& url);
    // Sends the load that waits, ahead of what is sent next (once the page is set up).
    void sendWaitingLoad();
    // The load that waits, no longer waiting.
    std::optional<std::string> takeWaitingLoad() { return std::exchange(m_loadWhenOpen, std::nullopt); }
    // A load the app gives: the delegate allowed it already.
    void navigate(const std::string& url);
    // Ends the loads as cancelled, and stops a page committed after it (the browser reports a
    // stopped load late, or loses a stop that comes while a page is handed to its renderer).
    void stopLoading();
    bool isLoading() const;
    std::optional<std::string> pendingURL() const { return m_loadWhenOpen ? m_loadWhenOpen : m_pendingURL; }
    bool canGoBack() const;
    bool canGoForward() const;
    // Runs once the history asked last is in (at once when none is on its way, kHistoryWithin at
    // most), so that what is told then finds Back and Forward as the page now has them. Dropped when
    // the page is moved meanwhile.
    void afterHistory(std::function<void()> then);
    void goBack() { navigateHistory(-1); }
    void goForward() { navigateHistory(1); }
    void reload();
    // The view closed: no frames, no load waiting, and no page to go back or forward in.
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
    void downloadWillBegin(const plat::Value& params);

private:
    struct Frame {
        bool loading = false;
        bool startReported = false;
        bool suppressed = false;  // its document was refused or diverted: no events
        std::optional<plat::Error> failure;
        std::optional<WebViewNavigationType> type;
        bool mayBeSaved = false;      // cut short, not by a stop here: the browser may be saving it
        std::string documentRequest;  // the request of the document it loads: an older one's end is not its
    };

    // Sends a command that moves the page (a stop, a reload, a step in its history); one refused
    // goes again as the view's askOnceIn() does, unless a load or another move was given since.
    void movePage(const std::string& method, const plat::Value& params);
    void reportStartOnce(const std::string& frameId);
    // A frame's document may load: its start is told, and the main frame's address is the one loading.
    void documentAllowed(const std::string& frameId, const std::string& url);
    // The load failed; one the browser may be saving waits for it to say so.
    void reportFailure(const std::string& frameId, const plat::Error& failure, bool mayBeSaved);
    WebViewNavigationType typeFor(const std::string& frameId);
    void navigateHistory(int step);
    void refreshHistory();
    void runAfterHistory();
    static int firstPageInHistory(const plat::Value& history);
    bool isApproved(const std::string& url);

    PageSession& m_session;
    Host& m_host;
    PageLayout& m_layout;
    PageDialogs& m_dialogs;
    // A load not sent yet: the newest given while the page opens, or the empty page until the turn's end.
    std::optional<std::string> m_loadWhenOpen;
    std::optional<std::string> m_pendingURL;  // the main frame's document allowed last, until it stops loading
    plat::Value m_history;                    // Page.getNavigationHistory's last answer (null: none yet)
    int m_historyAsks = 0;                    // asked and not answered yet
    std::vector<std::function<void()>> m_afterHistory;      // waiting for those answers
    std::map<std::string, Frame> m_frames;                  // by frame id
    std::map<std::string, std::string> m_documentRequests;  // request id to frame id
    std::set<std::string> m_ignoredFailures;                // requests refused or diverted on purpose
    std::optional<std::string> m_approvedURL;               // an app load the delegate already allowed
    // Failures held for a save the browser may say, by frame: one said meanwhile takes their place.
    std::map<std::string, std::shared_ptr<plat::Error>> m_heldFailures;
    std::shared_ptr<char> m_alive = std::make_shared<char>();  // what runs later runs while this lives
    bool m_stopPending = false;     // a stop ended loads: the next main-frame commit is stopped too
    unsigned long m_pageMoves = 0;  // loads, stops, reloads and steps given: a refused one goes again if last
    bool m_historyWaits = false;    // a history ask waits for the page's first picture
};

}  // namespace plat::web
