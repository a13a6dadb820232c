#pragma once
// The app's web browser for the maker's cloud pages and the receiver's setting pages. Whatever
// the page shows is cast to the TV: a picture of the web view about once a second while nothing
// happens (never while the page loads, never sooner than 1.0 s after the last cast), at once when
// a load ends or a scroll comes to rest, and with the user's sketch over the frozen page while
// drawing is on. The bars follow the page kind (webViewType 0 to 7). The screen runs its own local
// page server from creation until it goes away or the app enters the background. Main thread.

#include "app/documents/JsHttpServer.h"
#include "app/documents/WebLoadFailureAlert.h"
#include "app/media/ZKMediaPlayerViewControllerDelegate.h"
#include "app/media/ZKStreamViewControllerMediaPlayerDelegate.h"
#include "app/shell/ZKBaseViewControllerInTabbarController.h"
#include "app/shell/ZKStreamScreen.h"
#include "platform/core/DispatchTimer.h"
#include "platform/foundation/Value.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"

#include <memory>
#include <optional>
#include <string>

class ZKStreamViewControllerBase : public ZKBaseViewControllerInTabbarController,
                                   public ZKMediaPlayerViewControllerDelegate,
                                   public ZKStreamScreen,
                                   public plat::web::WebViewDelegate,
                                   public plat::ui::TextFieldDelegate,
                                   public plat::ui::ScrollViewDelegate,
                                   public plat::ui::AlertViewDelegate {
public:
    static constexpr double kCastInterval = 1.0;
    static constexpr double kHudDelay = 0.05;
    static constexpr double kAddressFieldHeight = 31.0;
    static constexpr double kItemWidth = 18.0;
    inline static const std::string kQualityPreferenceKey = "WEB_VIDEO_QUALITY_PREFERENCE_IS_LOW";
    inline static const std::string kMusicDeviceQualityPreferenceKey =
        "MUSIC_DEVICE_WEB_VIDEO_QUALITY_PREFERENCE_IS_LOW";

    // Makes the screen under the main storyboard's identifier (once).
    static void registerStoryboard();

    ~ZKStreamViewControllerBase() override;
    void init() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didEnterBackground() override;
    bool conformsToViewControllerBaseCapability() const override { return true; }

    // ZKStreamScreen
    int webViewType() const override { return m_webViewType; }
    void setWebViewType(int type) override { m_webViewType = type; }
    const std::optional<plat::URL>& docURL() const override { return m_docURL; }
    void setDocURL(std::optional<plat::URL> url) override { m_docURL = std::move(url); }
    bool enableHTTPStreaming() const { return m_enableHTTPStreaming; }
    void setEnableHTTPStreaming(bool enable) override { m_enableHTTPStreaming = enable; }
    std::shared_ptr<ZKStreamViewControllerMediaPlayerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKStreamScreenDelegate> delegate) override { m_delegate = std::move(delegate); }
    std::string getServerUrl() override;

    const std::shared_ptr<plat::web::WebView>& webview() const { return m_webview; }
    const std::shared_ptr<plat::ui::TextField>& addressField() const { return m_addressField; }
    const std::shared_ptr<JsHttpServer>& httpServer() const { return m_httpServer; }
    // The web view's own, whatever the page; read from it at the first use.
    const std::string& userAgent();
    const std::shared_ptr<plat::ui::View>& chromecastWarningView() const { return m_chromecastWarningView; }
    std::shared_ptr<plat::ui::Label> chromecastWarningLabel() const { return m_chromecastWarningLabel.lock(); }
    std::shared_ptr<plat::ui::Button> chromecastMoreButton() const { return m_chromecastMoreButton.lock(); }
    std::shared_ptr<plat::ui::ScrollViewDelegate> originalScrollViewDelegate() const {
        return m_originalScrollViewDelegate;
    }
    // When the page was last cast or casting last started; nothing while casting is stopped.
    std::optional<double> anchorDate() const { return m_anchorDate; }
    bool shouldShowHud() const { return m_shouldShowHud; }
    bool hasCastingTimer() const { return m_castingTimer != nullptr; }

    const std::shared_ptr<plat::ui::BarButtonItem>& backBarButtonItem();
    const std::shared_ptr<plat::ui::BarButtonItem>& forwardBarButtonItem();
    const std::shared_ptr<plat::ui::BarButtonItem>& refreshBarButtonItem();
    const std::shared_ptr<plat::ui::BarButtonItem>& stopBarButtonItem();
    const std::shared_ptr<plat::ui::BarButtonItem>& airPlayBarButton();
    const std::shared_ptr<plat::ui::BarButtonItem>& videoQualityBarButtonItem();
    const std::shared_ptr<plat::ui::BarButtonItem>& webVideoReportBarButtonItem();
    const std::shared_ptr<plat::ui::BarButtonItem>& debuggingBarButton();

    void startWebviewAndSender();
    void stopWebviewAndSender();
    void installDispatchTimer();
    void releaseDispatchTimer();
    void updateCacheAndSend();
    void validateButtons();

    void goBackward();
    void goForward();
    void reload();
    void stopLoad();
    void debuggingAction();
    // Page variables and the detection script.
    const std::string& urlDivertJavascript() const { return m_urlDivertJavascript; }
    void setUrlDivertJavascript(std::string script) { m_urlDivertJavascript = std::move(script); }
    static std::optional<std::string> getJsVersion(const std::string& script);
    // The site has not answered the script update yet.
    bool isUpdatingDetectionScript() const { return m_scriptUpdateTask != nullptr; }
    plat::Value getInjectParameters();
    std::string generateInjectParametersJs();
    bool isVideoQualityLow();
    void setIsVideoQualityLow(bool low);
    bool isMusicDevice();
    void videoQualityAction();
    // Page callbacks and web media.
    static std::string removeScheme(const std::string& scheme, const std::string& text);
    void playMediaViaJSON(const plat::Data& json);
    void playWebMedia(const std::string& media, const std::optional<plat::URL>& page);
    void playWebMedia(const std::string& media, const std::optional<plat::URL>& page,
                      const std::optional<std::string>& thumbnail, const std::optional<std::string>& title,
                      const std::optional<std::string>& radioStationID);
    void showLoadingHud();
    void mediaPlayerViewControllerDidEnd(ZKMediaPlayerViewController& player) override;
    // A Chromecast could not load the item: the player closes and the Cast panel shows.
    void mediaPlayerWebVideoPlayDidFail(ZKMediaPlayerViewController& player) override;
    bool respondsToMediaPlayerWebVideoPlayDidFail() const override { return true; }
    // Reports: the played video's cloud category by page kind, and the user's report of a video
    // that does not play.
    static std::string webVideoCategory(int kind);
    void sendVideoReport();
    void alertViewClickedButtonAtIndex(plat::ui::AlertView& alertView, long buttonIndex) override;
    // The Cast panel's More: the comparison page in a new browser on the same navigation stack.
    void chromecastMoreButton(const std::shared_ptr<plat::ui::Button>& sender);
    // Pushes a browser (kind 6, streaming on, no delegate) on the page comparing the connected
    // receiver with the dongle, made from the screen's storyboard (the browser's own when it has
    // none), on the screen's navigation controller; nothing without one.
    static void pushChromecastComparisonPage(plat::ui::ViewController& from);

    // Text field
    bool textFieldShouldReturn(plat::ui::TextField& textField) override;
    void textFieldDidEndEditing(plat::ui::TextField& textField) override;
    // What a typed address opens: as typed with a scheme, else "http://<text>/".
    static std::string addressToOpen(const std::string& text);

    // Web view
    bool webViewShouldStartLoadWithRequestNavigationType(plat::web::WebView& webView,
                                                         const plat::web::URLRequest& request,
                                                         plat::web::WebViewNavigationType type) override;
    bool respondsToWebViewShouldStartLoadWithRequestNavigationType() const override { return true; }
    void webViewDidStartLoad(plat::web::WebView& webView) override;
    bool respondsToWebViewDidStartLoad() const override { return true; }
    void webViewDidFinishLoad(plat::web::WebView& webView) override;
    bool respondsToWebViewDidFinishLoad() const override { return true; }
    void webViewDidFailLoadWithError(plat::web::WebView& webView, const plat::Error& error) override;
    bool respondsToWebViewDidFailLoadWithError() const override { return true; }

    // Scroll view
    void scrollViewWillBeginDragging(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewWillBeginDragging() const override { return true; }
    void scrollViewDidEndDragging(plat::ui::ScrollView& scrollView, bool decelerate) override;
    bool respondsToScrollViewDidEndDragging() const override { return true; }
    void scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewDidEndDecelerating() const override { return true; }

    // Drawing
    void drawingViewWillEnable() override;
    bool respondsToDrawingViewWillEnable() const override { return true; }
    void drawingViewDidEnable(const std::shared_ptr<ZKDrawingView>& drawingView) override;
    void drawingViewDidDisable(const std::shared_ptr<ZKDrawingView>& drawingView) override;
    void drawingViewDidEndDrawing(ZKDrawingView& drawingView) override;

protected:
    // Evaluates the page variables and the detection script in the web view.
    void injectPageScript();
    // Reads the bundled detection script and asks the site for a newer one.
    void loadDetectionScript();
    // Starts observing the local server's page callbacks (once).
    void observeServerCallbacks();
    // Sends the played-video record of a player that ended, when it played something worth one.
    void reportPlayedVideo(const ZKMediaPlayerViewController& player);
    void showChromecastWarning();

private:
    void layoutSubviews();
    // Whether a new picture of the page came (none while one is on its way; with `castOnArrival`,
    // castArrivedPicture() runs when it comes).
    bool takeScreenshot(bool castOnArrival = false);
    void castArrivedPicture();
    void sendImageToSend();
    void appendLeftItems(const plat::ui::NavigationItem::Items& items);
    void validateEntryPageButtons();
    std::shared_ptr<plat::ui::BarButtonItem> makeImageItem(const std::string& imageName,
                                                           void (ZKStreamViewControllerBase::*action)());
    std::shared_ptr<plat::ui::BarButtonItem> makeSystemItem(plat::ui::BarButtonSystemItem systemItem,
                                                            void (ZKStreamViewControllerBase::*action)());

    int m_webViewType = 0;
    std::optional<plat::URL> m_docURL;
    bool m_enableHTTPStreaming = false;
    std::weak_ptr<ZKStreamViewControllerMediaPlayerDelegate> m_delegate;
    std::string m_userAgent;
    std::shared_ptr<JsHttpServer> m_httpServer;
    std::shared_ptr<plat::web::WebView> m_webview;
    std::shared_ptr<plat::ui::TextField> m_addressField;
    WebLoadFailureAlert m_loadFailureAlert;
    std::shared_ptr<plat::ui::View> m_chromecastWarningView;
    std::weak_ptr<plat::ui::Label> m_chromecastWarningLabel;
    bool m_chromecastWarningConstrained = false;
    std::string m_urlDivertJavascript;
    bool m_serverCallbackObserved = false;
    std::shared_ptr<plat::http::HttpTask> m_scriptUpdateTask;
    std::weak_ptr<plat::ui::Button> m_chromecastMoreButton;
    std::shared_ptr<plat::ui::ScrollViewDelegate> m_originalScrollViewDelegate;
    std::optional<double> m_anchorDate;  // plat::Clock time
    bool m_shouldShowHud = false;
    bool m_hudCastPending = false;  // the sending display's delayed cast has not run yet
    std::unique_ptr<plat::DispatchTimer> m_castingTimer;

    std::shared_ptr<plat::ui::BarButtonItem> m_backBarButtonItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_forwardBarButtonItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_refreshBarButtonItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_stopBarButtonItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_airPlayBarButton;
    std::shared_ptr<plat::ui::BarButtonItem> m_videoQualityBarButtonItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_webVideoReportBarButtonItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_debuggingBarButton;
};
