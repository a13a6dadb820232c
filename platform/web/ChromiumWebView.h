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
// asked, and its answer handled on the main queue when it comes. A page's did-finish is told once
// the scroll view has its layout. Back and forward answer from the history the page last reported,
// the synchronous script call from the title, user agent and address it last reported, and
// pictureWithScale(scale) from the newest picture it sent. While a new document is about to take
// the page's place, the page refuses what needs its document (its screencast, its history, a stop,
// a reload, a step back or forward, a screenshot): those are asked again once the new document is
// in. The view owns what the page reports of itself (its address, title and user agent) and routes
// the page's events to its parts: the session (PageSession), which documents load and the history
// (PageNavigation), the layout (PageLayout), the pictures (PagePictures) and the dialogs (PageDialogs).
//
// A page that goes under the person (its browser ended, its renderer crashed or was killed) fails
// its load once with an error that says so, which the view also says in place of the page until a
// page shows again; it gives no picture meanwhile. Reload, or any load, brings a page back: in the
// same renderer's place, or in a browser started anew. A response the view cannot show (one a
// browser would save) fails its load; where no page shows yet the view says so.

#include "platform/web/PageLayout.h"
#include "platform/web/PageNavigation.h"
#include "platform/web/PagePictures.h"
#include "platform/web/PageSession.h"
#include "platform/web/WebView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plat::ui {
class AlertView;
}

namespace plat::web {

class ChromiumBrowser;
class PageDialogs;
class PageInput;

class ChromiumWebView : public WebView,
                        private PageSession::Listener,
                        private PageNavigation::Host,
                        private PageLayout::Host,
                        private PagePictures::Host {
public:
    // How long a page command, a script included, may take to answer.
    static constexpr double kCommandTimeout = PageSession::kCommandTimeout;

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
    bool canBecomeFirstResponder() const override { return m_session && m_session->browser(); }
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
    std::shared_ptr<ChromiumBrowser> browser() const;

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
    // PageSession::Listener
    void sessionOpened(const ReadyPages::Page& page) override;
    // The page has the view's bindings and report script: what waited for it goes.
    void sessionSetUp() override;
    void sessionFailed(const std::string& error) override;
    void sessionEvent(const std::string& method, const plat::Value& params) override;
    void sessionWillSend() override;

    // PageNavigation::Host
    bool navigationAllowed(const std::string& url, WebViewNavigationType type) override;
    bool navigationStartAlreadyTold() override { return takeStartAlreadyReported(); }
    void navigationStarted() override { reportDidStart(); }
    void navigationFinished() override { reportDidFinish(); }
    void navigationFailed(const plat::Error& error) override;
    std::optional<std::string> navigationPageURL() const override { return m_currentURL; }
    void navigationSettled() override;

    // PageLayout::Host
    ui::Size layoutViewSize() const override { return bounds().size; }
    bool layoutFitsWidth() const override { return scalesPageToFit(); }
    void layoutWillChange() override;
    void layoutCame() override { updateScrollView(); }
    bool layoutHeldByDialog() const override;
    void layoutFinishedLoad() override { reportDidFinish(); }

    // PagePictures::Host
    ui::View& picturesView() override { return *this; }
    bool picturesTakeUnflushedScrolls() override { return m_layout->takeScrollsUnflushed(); }
    void picturesLiveFrameCame() override;

    void askUserAgent();
    // The page has gone: the screen hears it once, as a failed load, and the view says it.
    void pageGone(const plat::Error& error);
    // The browser ended: the page goes with it; the next load starts another.
    void browserEnded();
    // A browser for the page again after its browser ended; false when none starts.
    bool reopen();
    // The page's session closes; the view stays.
    void closePage();
    // A document the view asked for shows, or shows no longer.
    bool showsDocument() const;
    PageInput& pageInput();

    std::shared_ptr<PageSession> m_session;
    bool m_closed = false;                   // close() was called: no page any more
    bool m_pageGone = false;                 // its browser or renderer ended under it, and nothing brought it back yet
    std::optional<std::string> m_lastLoad;   // the address the view loaded last
    std::shared_ptr<PageInput> m_pageInput;  // made on the first input
    std::optional<std::string> m_currentURL;
    std::string m_pageTitle;  // as the page reported it last
    std::string m_userAgent;  // as the page answered it
    bool m_userAgentAsked = false;
    std::shared_ptr<PageDialogs> m_dialogs;
    std::unique_ptr<PageLayout> m_layout;
    std::unique_ptr<PagePictures> m_pictures;
    std::unique_ptr<PageNavigation> m_navigation;
};

}  // namespace plat::web
