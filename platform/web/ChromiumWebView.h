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
// prompt() ask the person (PageDialogs).
//
// The main thread never waits on the page: what the page must answer (sizes, layout, pictures) is
// asked, and its answer handled on the main queue when it comes. A size change keeps the last page
// metrics until the page has taken the new size; a layout answer asked before a scroll, scale or
// size set here is asked again. A page's did-finish is told once the scroll view has its layout.
// Back and forward answer from the history the page last reported, the synchronous script call
// from the title, user agent and address it last reported, and pictureWithScale(scale) from the
// newest picture it sent. While a new document is about to take the page's place, the page refuses
// what needs its document (its screencast, its history, a stop, a reload, a step back or forward,
// a screenshot): those are asked again once the new document is in. The pictures of the page are
// PagePictures' business, and which documents load and the history PageNavigation's.

#include "platform/web/ReadyPages.h"
#include "platform/web/WebView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat::ui {
class AlertView;
}

namespace plat::web {

class ChromiumBrowser;
class PageDialogs;
class PageInput;
class PageNavigation;
class PagePictures;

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
    long liveFrameCount() const;
    // Live frames decoded so far, for the layer or for a picture.
    long liveFrameDecodeCount() const;
    // Pictures that needed a screenshot of their own so far.
    long screenshotCount() const;
    // A picture for casting is on its way from the page.
    bool pictureOnItsWay() const;
    // The alert standing for the page's dialog, null when none shows.
    std::shared_ptr<ui::AlertView> dialogAlert() const;
    // The browser process, null after close() or when it could not start.
    const std::shared_ptr<ChromiumBrowser>& browser() const { return m_browser; }

protected:
    void startLoad(const std::string& url) override;
    void engineStopLoading() override;
    bool engineIsLoading() const override;
    std::optional<std::string> currentURL() const override { return m_currentURL; }
    std::optional<std::string> pendingURL() const override;
    plat::Image capturePicture() override;
    plat::Image newestPicture(std::function<void()> arrived) override;
    void capturePictureLater(std::function<void(plat::Image)> done) override;
    void viewportDidChange() override;
    PageMetrics pageMetrics() override;
    void scrollPageTo(const ui::Point& cssPosition) override;
    void setPageScale(double scale) override;

private:
    friend class PageNavigation;
    friend class PagePictures;
    using Answered = std::function<void(const std::optional<plat::Value>& result)>;

    void openSession();
    void sessionOpened(const ReadyPages::Page& page);
    // The page has the view's bindings and report script: what waited for it goes.
    void pageSetUp();
    void sessionFailed(const std::string& error);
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
    // Runs `work` once the page's new document is in place (the next sign of it).
    void whenDocumentIn(std::function<void()> work);
    void documentIn();
    // Sends a size, then lets the page take it (a few frames); `then` runs once it has, unless the
    // size changed again meanwhile.
    void applyViewport(const plat::Value& metrics, std::function<void()> then);
    // Asks for the page's layout; the scroll view takes it when it comes, unless a scroll, scale
    // or size was set after it was asked (then it is asked again). One answer on its way at a time.
    void refreshPageMetrics();
    void askUserAgent();
    void handleEvent(const std::string& method, const plat::Value& params);
    // An answer owed to a caller: close() gives it `none` from the main queue. Returns its number.
    long owe(std::function<void()> none);
    // Whether the answer numbered so is still owed; it no longer is.
    bool settle(long owed);
    void browserEnded();
    // Tells a finished load that waits for the page's layout now.
    void reportFinishAfterLayout();
    PageInput& pageInput();

    std::shared_ptr<ChromiumBrowser> m_browser;
    std::shared_ptr<PageInput> m_pageInput;  // made on the first input
    std::string m_session;
    bool m_opening = false;                                // the page session is on its way, or being set up
    std::vector<std::function<void()>> m_untilOpen;        // commands given meanwhile, in order
    std::vector<std::function<void()>> m_untilDocumentIn;  // asks the page refused as it changed documents
    // A load not sent yet: the newest given while the page opens, or the empty page until the turn's end.
    std::optional<std::string> m_loadWhenOpen;
    std::string m_mainFrame;
    std::optional<std::string> m_currentURL;
    plat::Value m_pageDeviceMetrics;       // the size last sent to the page (null: none)
    plat::Value m_firstDeviceMetrics;      // the first size the page had for this view
    bool m_scrollsUnflushed = false;       // scrolls sent since the last round trip to the page
    unsigned long m_viewportChanges = 0;   // an older size's steps stop
    bool m_viewportSettling = false;       // a size's steps are on their way; they ask for the layout at their end
    std::optional<PageMetrics> m_metrics;  // the page's last answer, with the scrolls and scales set since
    unsigned long m_localSets = 0;         // scrolls, scales and sizes set here: an answer asked before is old
    bool m_metricsAsked = false;           // a layout answer is on its way
    bool m_metricsWanted = false;          // asked again meanwhile
    bool m_finishAfterLayout = false;      // the page finished loading; did-finish waits for its layout
    std::map<long, std::function<void()>> m_owed;  // answers on their way, by number: what close() gives
    long m_owedMade = 0;
    std::string m_pageTitle;  // as the page reported it last
    std::string m_userAgent;  // as the page answered it
    bool m_userAgentAsked = false;
    std::unique_ptr<PagePictures> m_pictures;
    std::unique_ptr<PageNavigation> m_navigation;
    std::shared_ptr<PageDialogs> m_dialogs;
};

}  // namespace plat::web
