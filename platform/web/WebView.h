#pragma once
// A view that shows web pages: loads, history, scripts run in the page, a weak delegate
// asked about every page and frame navigation and told of each frame's load events, a scroll
// view bound to the page, page scaling and pictures of what it shows.
//
// Web views are made by one process-wide factory: a headless Chromium per view by default, the
// scripted fake once a test installs it. Office and iWork files go through the document resolver
// (when one is installed): the load reports did-start at once, the resolver turns the file into a
// page off the main thread, and that page then loads like any other; a failed conversion arrives
// as did-fail with the resolver's error.

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/web/URLRequest.h"
#include "platform/web/WebScrollView.h"
#include "platform/web/WebViewDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plat::ui {
class Label;
}

namespace plat::web {

// What the page reports of its layout, in CSS pixels: the document's scroll size, the scroll
// position and the page scale (how many points one CSS pixel takes).
struct PageMetrics {
    ui::Size documentSize;
    ui::Point scrollPosition;
    double pageScale = 1;
};

class WebView : public ui::View, private WebScrollView::Page {
public:
    using Factory = std::function<std::shared_ptr<WebView>(const ui::Rect& frame)>;
    // Called with the page (or nothing) and the error (or nothing), from any thread.
    using ResolvedDocument = std::function<void(std::optional<plat::URL> page, std::optional<plat::Error> error)>;
    using DocumentResolver = std::function<void(const plat::URL& file, ResolvedDocument done)>;

    // A web view of the installed kind.
    static std::shared_ptr<WebView> create(const ui::Rect& frame = {});
    // Installs a factory; nothing goes back to Chromium. Returns the previous one.
    static Factory setFactory(Factory factory);
    static DocumentResolver setDocumentResolver(DocumentResolver resolver);
    // Office, iWork and PowerPoint files, by extension without case.
    static bool needsDocumentResolver(const plat::URL& url);

    using View::View;
    ~WebView() override;
    void init() override;
    std::string className() const override { return "UIWebView"; }

    std::shared_ptr<WebViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // The delegate is asked once, before the request is sent.
    void loadRequest(const URLRequest& request);
    // An empty string loads about:blank.
    void loadHTMLString(const std::string& html, const std::optional<plat::URL>& baseURL = {});
    // The page's current address, nothing before the first load.
    std::optional<URLRequest> request() const;
    // The address the page loads now, once allowed; the current one when it loads none.
    std::optional<std::string> loadingURL() const;

    virtual bool canGoBack() = 0;
    virtual bool canGoForward() = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void reload() = 0;
    void stopLoading();
    bool isLoading() const;

    // Answers at once, from what the page last reported: its title ("document.title"), its user
    // agent ("navigator.userAgent") and its address ("location.href", "document.URL"); "" until
    // the page has reported them. Any other script runs in the page unanswered and gives "": a
    // caller that needs the page's answer asks evaluateJavaScript.
    virtual std::string stringByEvaluatingJavaScriptFromString(const std::string& script) = 0;
    // The page's answer, or "" and the error (an exception, no page, no answer within the time
    // limit, the view closed first). Strings as they are, numbers and booleans as their script
    // text, anything else "".
    using JavaScriptDone = std::function<void(const std::string& answer, const std::optional<plat::Error>& error)>;
    // Runs the script in the page; `done` runs once, on the main queue, with its answer.
    virtual void evaluateJavaScript(const std::string& script, JavaScriptDone done) = 0;

    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool scales);
    bool allowsInlineMediaPlayback() const { return m_allowsInlineMediaPlayback; }
    void setAllowsInlineMediaPlayback(bool allows) { m_allowsInlineMediaPlayback = allows; }
    std::shared_ptr<ui::ScrollView> scrollView() const;

    // What the view shows, at `scale` pixels per point (0: the screen's), bounds-sized, at once:
    // the newest picture the page gave; empty when it gave none yet. Where that may be older than
    // the page, a new one is asked for, which a later call gets. Pictures are handed out only;
    // what the view shows comes from the page.
    plat::Image pictureWithScale(double scale);
    // The same for casting, without waiting on the page: the newest picture the page gave, the one
    // the view shows. Empty while none has come since the page last changed (the page is asked for
    // one), or while one is on its way; `arrived` then runs on the main queue once it has come.
    plat::Image newestPictureWithScale(double scale, std::function<void()> arrived = nullptr);
    // A picture that shows the page as it is now: `done` runs on the main thread with it once the
    // page has given it (empty when it gave none, or the view closed first); at once where the
    // picture is at hand.
    void pictureWithScale(double scale, std::function<void(plat::Image)> done);
    // While on (a window shows the view), the page's frames become the layer's contents.
    virtual void setShowsLivePicture(bool) {}

    // Ends the page; later calls do nothing. The destructor closes too.
    virtual void close() {}

    // Until the page's first picture shows, the view is plain white with a word that it loads.
    bool showsLoadingSign() const;
    // What the view says in place of a page: that it loads, or why no page shows ("" while one shows).
    std::string signText() const;

protected:
    // Loads a request the delegate has allowed (or nothing asked about).
    virtual void startLoad(const std::string& url) = 0;
    virtual void engineStopLoading() = 0;
    virtual bool engineIsLoading() const = 0;
    virtual std::optional<std::string> currentURL() const = 0;
    // The page's next address while it loads one (see loadingURL()).
    virtual std::optional<std::string> pendingURL() const { return std::nullopt; }
    // The page's newest picture at the screen's scale, without waiting (see pictureWithScale(scale)).
    virtual plat::Image capturePicture() = 0;
    // The newest finished picture at the screen's scale, without waiting (see newestPictureWithScale).
    virtual plat::Image newestPicture(std::function<void()> /*arrived*/) { return capturePicture(); }
    // The page at the screen's scale for `done`, without waiting (see pictureWithScale(scale, done)).
    virtual void capturePictureLater(std::function<void(plat::Image)> done) { done(capturePicture()); }
    // The view's size or scaling changed.
    virtual void viewportDidChange() {}

    // Page binding of the scroll view.
    virtual PageMetrics pageMetrics() = 0;
    void scrollPageTo(const ui::Point& cssPosition) override = 0;
    void setPageScale(double scale) override = 0;
    // Reads the page's layout into the scroll view.
    void updateScrollView();
    // The page's first picture shows: the loading sign goes.
    void pageDidShow();
    // No page shows: the view is plain white with `text` over whatever it showed, until the next
    // page's picture shows.
    void showSign(const std::string& text);

    // The delegate's question; true when it does not answer.
    bool shouldStartLoad(const std::string& url, WebViewNavigationType type);
    // The next did-start of the main frame was already reported (a resolved document).
    bool takeStartAlreadyReported();
    void reportDidStart();
    void reportDidFinish();
    void reportDidFail(const plat::Error& error);

    void boundsSizeDidChange(const ui::Size& oldSize) override;

private:
    bool pageZooms() const override { return m_scalesPageToFit; }
    // The picture at `scale` (0: the screen's), bounds-sized.
    plat::Image sized(plat::Image picture, double scale);
    void resolveDocument(const plat::URL& file);

    std::weak_ptr<WebViewDelegate> m_delegate;
    bool m_scalesPageToFit = false;
    bool m_allowsInlineMediaPlayback = false;
    std::shared_ptr<WebScrollView> m_scrollView;
    std::shared_ptr<ui::Label> m_sign;  // until the page's first picture
    bool m_signSaysLoading = false;
    unsigned m_resolveGeneration = 0;  // a newer load or stop drops an older resolver's answer
    bool m_resolving = false;
    bool m_startAlreadyReported = false;
};

}  // namespace plat::web
