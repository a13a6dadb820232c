#pragma once
// The web view over a page of the app's headless Chromium (ChromiumBrowser::shared()), opened when
// the view is made and closed by close() or the view's end. The page opens without waiting: it is
// one the browser made ahead (ReadyPages), else it comes once made (the app's first one once the
// browser has started); meanwhile the view draws, loads and commands wait for it in order, and a
// page that cannot open fails the load waiting for it. The empty page goes at the end of the main
// queue's turn, so that a stop or a close in the same turn (a closing screen's) cancels it. One page session: page and
// frame navigations to http and https pause until the delegate has answered (a load the app started is continued by the
// browser object at once); navigations to other schemes (the pages' private callbacks) reach the delegate with the URL
// as the page wrote it and load nothing. Did-start is told once a frame's document is allowed, so a refused navigation
// tells nothing. A person's touches on the view and the keys typed while it has the focus go to the page (see
// PageInput); with user interaction off the view takes none. The page's alert(), confirm() and
// prompt() answer at once in the page, as the browser object answers dialogs, and open none.
//
// The main thread never waits on the page: what the page must answer (sizes, layout, pictures) is
// asked, and its answer handled on the main queue when it comes. A size change keeps the last page
// metrics until the page has taken the new size; a layout answer asked before a scroll, scale or
// size set here is asked again. A page's did-finish is told once the scroll view has its layout.
// Back and forward answer from the history the page last reported, the synchronous script call
// from the title, user agent and address it last reported, and pictureWithScale(scale) from the
// newest picture it sent. While a new document is about to take the page's place, the page refuses
// what needs its document (its screencast, its history, a stop, a reload, a step back or forward,
// a screenshot): those are asked again once the new document is in.

#include "platform/web/ReadyPages.h"
#include "platform/web/WebView.h"

#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plat::web {

class ChromiumBrowser;
class LiveFrameDecoder;
class PageInput;
class ScreencastFrame;

class ChromiumWebView : public WebView {
public:
    // How long a page command, a script included, may take to answer.
    static constexpr double kCommandTimeout = 10.0;
    // Frames of about 16 ms that a size change may take to reach the page.
    static constexpr int kViewportFrames = 60;
    // The longest a picture waits for the page to draw a scroll (a hidden page draws no frames).
    static constexpr int kPaintWaitMs = 2000;
    // How often an ask the page refused between two documents goes again.
    static constexpr int kRefusedAsksAgain = 4;

    // Sees the URL of every request the page makes (tests check where pages go).
    using RequestMonitor = std::function<void(const std::string& url)>;

    static std::shared_ptr<ChromiumWebView> create(const ui::Rect& frame = {});
    static RequestMonitor setRequestMonitor(RequestMonitor monitor);

    using WebView::WebView;
    ~ChromiumWebView() override;
    void init() override;

    bool canGoBack() override;
    bool canGoForward() override;
    void goBack() override;
    void goForward() override;
    void reload() override;
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script) override;
    void evaluateJavaScript(const std::string& script, JavaScriptDone done) override;
    void setShowsLivePicture(bool shows) override;
    void close() override;

    // Input for the page (ChromiumWebViewInput.cpp). A touch makes the view first responder.
    void touchesBegan(const ui::Touches& touches, const ui::Event& event) override;
    void touchesMoved(const ui::Touches& touches, const ui::Event& event) override;
    void touchesEnded(const ui::Touches& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::Touches& touches, const ui::Event& event) override;
    bool canBecomeFirstResponder() const override { return m_browser != nullptr; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void insertReturn() override;
    void editKey(EditKey key) override;

    // The page as it is now, as the browser encodes it ("png" or "jpeg"), decoded, for `done` on
    // the main queue; empty on failure or when the view closes first.
    void capture(const std::string& format, std::function<void(plat::Image)> done);
    // Live frames taken in so far. While the view is in a window and not hidden, each is decoded
    // off the main thread at the size it is shown at, the newest first, and becomes the layer's
    // contents; otherwise the newest is decoded when something draws the layer.
    long liveFrameCount() const { return m_liveFrames; }
    // Live frames decoded so far, for the layer or for a picture.
    long liveFrameDecodeCount() const { return *m_liveFrameDecodes; }
    // Pictures that needed a screenshot of their own so far.
    long screenshotCount() const { return m_screenshots; }
    // A picture for casting is on its way from the page.
    bool pictureOnItsWay() const { return m_pictureOnItsWay; }
    // The browser process, null after close() or when it could not start.
    const std::shared_ptr<ChromiumBrowser>& browser() const { return m_browser; }

protected:
    void startLoad(const std::string& url) override;
    void engineStopLoading() override;
    bool engineIsLoading() const override;
    std::optional<std::string> currentURL() const override { return m_currentURL; }
    std::optional<std::string> pendingURL() const override { return m_loadWhenOpen ? m_loadWhenOpen : m_pendingURL; }
    plat::Image capturePicture() override;
    plat::Image newestPicture(std::function<void()> arrived) override;
    void capturePictureLater(std::function<void(plat::Image)> done) override;
    void viewportDidChange() override;
    PageMetrics pageMetrics() override;
    void scrollPageTo(const ui::Point& cssPosition) override;
    void setPageScale(double scale) override;

private:
    using Answered = std::function<void(const std::optional<plat::Value>& result)>;
    struct Frame {
        bool loading = false;
        bool startReported = false;
        bool suppressed = false;  // its document was refused or diverted: no events
        std::optional<plat::Error> failure;
        std::optional<WebViewNavigationType> type;
    };

    void openSession();
    void sessionOpened(const ReadyPages::Page& page);
    void sessionFailed(const std::string& error);
    void navigate(const std::string& url);
    // Sends the load that waits for the turn's end, ahead of what is sent next.
    void sendWaitingLoad();
    void send(const std::string& method, const plat::Value& params = plat::Value());
    // Asks the page; `answered` runs on the main queue while the view is open. A page whose next
    // document is about to take its place refuses what needs its document: `refused` then runs
    // instead, if given.
    // Returns the command's id (0: not sent).
    long ask(const std::string& method, const plat::Value& params, Answered answered,
             std::function<void()> refused = nullptr);
    // Asks as ask() does; one the page refuses as its next document comes in goes again once that
    // is in, if still wanted, kRefusedAsksAgain times at most (then `answered`, if given, hears none).
    void askOnceIn(const std::string& method, const plat::Value& params, Answered answered = nullptr,
                   std::function<bool()> stillWanted = nullptr, int refusals = 0);
    // Sends a command that moves the page (a stop, a reload, a step in its history); one refused
    // goes again as askOnceIn() does, unless a load or another move was given since.
    void movePage(const std::string& method, const plat::Value& params);
    // Runs `work` once the page's new document is in place (the next sign of it).
    void whenDocumentIn(std::function<void()> work);
    void documentIn();
    // Sends a size, then lets the page take it (a few frames); `then` runs once it has, unless the
    // size changed again meanwhile.
    void applyViewport(const plat::Value& metrics, std::function<void()> then);
    // Starts or stops the page's screencast as the live picture asks.
    void syncScreencast();
    // Asks for the page's layout; the scroll view takes it when it comes, unless a scroll, scale
    // or size was set after it was asked (then it is asked again). One answer on its way at a time.
    void refreshPageMetrics();
    void askUserAgent();
    // Asks for a picture for casting (after the page has drawn the scrolls sent).
    void askForPicture();
    // While live, the newest picture, where it stands for the page: drawn after the first
    // screenshot since the last change.
    std::optional<plat::Image> trustedLiveFrame() const;
    // A screencast frame or a cast's screenshot, drawn then (seconds since the epoch).
    void takeNewestPicture(std::string base64Jpeg, double drawnAt);
    // A screenshot of the page was taken: frames drawn from now on stand for it (see capturePicture()).
    void screenshotTaken();
    // A script that resolves once the page has drawn two frames (or after kPaintWaitMs).
    static plat::Value paintedScript();
    void handleEvent(const std::string& method, const plat::Value& params);
    // An answer owed to a caller: close() gives it `none` from the main queue. Returns its number.
    long owe(std::function<void()> none);
    // Whether the answer numbered so is still owed; it no longer is.
    bool settle(long owed);
    void browserEnded();
    void frameStartedLoading(const std::string& frameId);
    void frameStoppedLoading(const std::string& frameId);
    // Tells a finished load that waits for the page's layout now.
    void reportFinishAfterLayout();
    void requestWillBeSent(const plat::Value& params);
    void requestPaused(const plat::Value& params);
    void responseReceived(const plat::Value& params);
    void loadingFailed(const plat::Value& params);
    void screencastFrame(const plat::Value& params);
    // Something the frames may not show yet changed (a navigation, a scroll, a size or scale): the
    // next picture is a screenshot, and only frames drawn after it stand for the page.
    void distrustLiveFrames();
    // Frames on their way to the layer are dropped, and a frame that waits for a draw waits no more.
    void dropFramesForLayer();
    void decodeNewestFrameForLayer();
    // The layer's contents are made when something first draws it: the newest frame, decoded then
    // (`shownMeanwhile` when there is none or it is no JPEG).
    void decodeNewestFrameWhenDrawn(std::shared_ptr<const plat::Image> shownMeanwhile);
    // The view's size on screen, in pixels (at least 1 x 1).
    std::pair<int, int> shownPixelSize() const;
    // In a window, neither it nor a view above it hidden.
    bool isShown() const;
    void reportStartOnce(const std::string& frameId);
    // A frame's document may load: its start is told, and the main frame's address is the one loading.
    void documentAllowed(const std::string& frameId, const std::string& url);
    WebViewNavigationType typeFor(const std::string& frameId);
    void navigateHistory(int step);
    void refreshHistory();
    static int firstPageInHistory(const plat::Value& history);
    bool isApproved(const std::string& url);
    PageInput& pageInput();

    std::shared_ptr<ChromiumBrowser> m_browser;
    std::shared_ptr<PageInput> m_pageInput;  // made on the first input
    std::string m_session;
    bool m_opening = false;                                // the page session is on its way
    std::vector<std::function<void()>> m_untilOpen;        // commands given meanwhile, in order
    std::vector<std::function<void()>> m_untilDocumentIn;  // asks the page refused as it changed documents
    // A load not sent yet: the newest given while the page opens, or the empty page until the turn's end.
    std::optional<std::string> m_loadWhenOpen;
    std::string m_mainFrame;
    std::optional<std::string> m_currentURL;
    std::optional<std::string> m_pendingURL;  // the main frame's document allowed last, until it stops loading
    plat::Value m_history;                    // Page.getNavigationHistory's last answer (null: none yet)
    std::map<std::string, Frame> m_frames;    // by frame id
    std::map<std::string, std::string> m_documentRequests;  // request id to frame id
    std::set<std::string> m_ignoredFailures;                // requests refused or diverted on purpose
    std::optional<std::string> m_approvedURL;               // an app load the delegate already allowed
    bool m_live = false;
    bool m_everLive = false;               // live at some time: the page made next screencasts
    bool m_screencasting = false;          // the page's screencast runs
    unsigned long m_screencastAsks = 0;    // a refused ask goes again only if none went since
    plat::Value m_pageDeviceMetrics;       // the size last sent to the page (null: none)
    plat::Value m_firstDeviceMetrics;      // the first size the page had for this view
    bool m_stopPending = false;            // a stop ended loads: the next main-frame commit is stopped too
    unsigned long m_pageMoves = 0;         // loads, stops, reloads and steps given: a refused one goes again if last
    bool m_scrollsUnflushed = false;       // scrolls sent since the last round trip to the page
    unsigned long m_viewportChanges = 0;   // an older size's steps stop
    bool m_viewportSettling = false;       // a size's steps are on their way; they ask for the layout at their end
    std::optional<PageMetrics> m_metrics;  // the page's last answer, with the scrolls and scales set since
    unsigned long m_localSets = 0;         // scrolls, scales and sizes set here: an answer asked before is old
    bool m_metricsAsked = false;           // a layout answer is on its way
    bool m_metricsWanted = false;          // asked again meanwhile
    bool m_finishAfterLayout = false;      // the page finished loading; did-finish waits for its layout
    unsigned long m_changes = 0;           // things the frames may not show yet (distrustLiveFrames)
    bool m_pictureOnItsWay = false;
    long m_pictureAsk = 0;                         // the screenshot command on its way (0 while a script goes first)
    std::function<void()> m_pictureArrived;        // runs once a finished picture has come
    std::map<long, std::function<void()>> m_owed;  // answers on their way, by number: what close() gives
    long m_owedMade = 0;
    std::string m_pageTitle;  // as the page reported it last
    std::string m_userAgent;  // as the page answered it
    bool m_userAgentAsked = false;
    long m_liveFrames = 0;
    long m_screenshots = 0;
    std::shared_ptr<std::atomic<long>> m_liveFrameDecodes = std::make_shared<std::atomic<long>>(0);
    std::shared_ptr<ScreencastFrame> m_newestFrame;  // the newest picture: a frame, or a cast's screenshot
    std::shared_ptr<LiveFrameDecoder> m_frameDecoder;
    unsigned long m_layerFramesEpoch = 0;   // frames decoded for the layer in an older one are dropped
    bool m_layerWaitsForDraw = false;       // the layer's contents source decodes the newest frame
    double m_newestFrameTime = 0;           // when Chromium drew it, seconds since the epoch
    unsigned long m_newestFrameChange = 0;  // m_changes when it came
    // Same clock: the first screenshot after the last change; infinite until there is one.
    double m_framesTrustedAfter = std::numeric_limits<double>::infinity();
};

}  // namespace plat::web
