#pragma once
// The app's main screen, shown for the whole life of the process. On every appearance it sends
// the user to the options screen while no receiver is selected, and otherwise connects the
// selected one: after the connection it reports the receiver to the schema push, uploads the
// app's language, starts the internet check, listens to the receiver's messages and marks the
// app's state on the TV with keys 100 and 112 before the tiles are built. It answers guests'
// casting requests while this computer is the host, and leaves the receiver on going to the
// background.
//
// The tiles come from the receiver's capabilities. A feature tile tells the receiver that a
// feature starts (key 101), starts the display and only then presents the feature screen, full
// screen in its wrapper with the start image; lists, web pages, settings and the game open
// without the display.
//
// The transmitter is always the registry's transmitter of the selected receiver, looked up anew
// at each use. Transmitter callbacks and receiver messages may come from any queue; whatever
// touches the screen hops to the main queue, where its fields live, the host controller's among
// them.
//
// It also feeds the maker's cloud: it counts and times the features opened into the app-info
// record, loads the supported-app lists as each internet check starts, and after the check starts
// the schema upload, a version check, the comment check and the advertisement fetch. Shares to the
// social network are reported to the schema-push host over HTTPS. Every one of these requests
// fails silently.

#include "app/receivers/ZKRemoteHostMessageListener.h"
#include "app/sending/ZKDataTransmitterHostControlDelegate.h"
#include "app/shell/ZKLumoraGridEntryCellData.h"
#include "app/shell/ZKLumoraReachable.h"
#include "app/shell/ZKStreamScreen.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/Date.h"
#include "platform/graphics/Image.h"
#include "platform/http/HttpClientRequest.h"
#include "platform/services/VersionChecker.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plat::ui {
class AlertView;
class Button;
class CollectionView;
class GestureRecognizer;
class ImageView;
class LongPressGestureRecognizer;
class ProgressHUD;
class View;
}  // namespace plat::ui

class ZKHostControlController;
class ZKMediaPlayerViewController;
class ZKLumoraSupportListJsonDownloader;
class ZKPrototypeDevice;

class ZKLumoraGridEntryViewController : public plat::ui::ViewController,
                                        public plat::ui::CollectionViewDataSource,
                                        public plat::ui::CollectionViewDelegate,
                                        public plat::ui::AlertViewDelegate,
                                        public ZKRemoteHostMessageListener,
                                        public ZKLumoraReachableDelegate,
                                        public ZKDataTransmitterHostControlDelegate,
                                        public ZKStreamScreenDelegate,
                                        public plat::services::VersionCheckerDelegate {
public:
    using Tiles = std::vector<std::shared_ptr<ZKLumoraGridEntryCellData>>;
    using StringDictionary = std::map<std::string, std::string>;

    // Feature screens by index.
    enum Feature : unsigned {
        kFeaturePhoto = 0,
        kFeatureDocument = 1,
        kFeatureWebBrowser = 2,
        kFeatureCamera = 3,
        kFeatureMusic = 4,
        kFeatureMediaList = 5,
        kFeatureCloudStorage = 6,
    };
    // Their identifiers in the main screen's storyboard.
    inline static const std::string kPhotoIdentifier = "photoViewController";
    inline static const std::string kDocumentIdentifier = "localDocListViewController";
    inline static const std::string kCameraIdentifier = "liveCamViewController";
    inline static const std::string kMediaListIdentifier = "mediaStreamingViewController";
    inline static const std::string kCloudStorageIdentifier = "cloudStorageViewController";
    inline static const std::string kDropboxIdentifier = "dropboxDocListViewController";
    inline static const std::string kSplitScreenIdentifier = "splitScreenViewController";
    inline static const std::string kStartImageName = "Lumora2_startStreaming_TV";

    // The tile cell: its reuse identifier and the tags of its picture, pressed overlay and title.
    inline static const std::string kCellIdentifier = "Cell";
    static constexpr long kCellIconTag = 100;
    static constexpr long kCellPressedTag = 101;
    static constexpr long kCellTitleTag = 110;
    static constexpr double kCellFeedbackDelay = 0.1;
    static constexpr double kSideInset = 6.0;
    static constexpr double kBackButtonWidth = 70.0;
    static constexpr double kSupportListRetryDelay = 3.0;
    // Seconds a feature's display may take to start before the grid says it waits for the receiver.
    static constexpr double kDisplayStartNotice = 1.0;
    static constexpr int kSupportListRetries = 5;

    // The remote keys that mark the app's state on the TV.
    static constexpr int64_t kKeyMain = 100;
    static constexpr int64_t kKeyFeature = 101;
    static constexpr int64_t kKeyReady = 112;
    static constexpr int64_t kKeyTerminate = 113;
    static constexpr int64_t kKeySetting = 114;
    static constexpr double kDebuggingModePressDuration = 3.0;

    inline static const std::string kSegueGuidance = "showGuidance";
    inline static const std::string kSegueOptions = "showLumoraOptions";
    inline static const std::string kSegueSetting = "showSetting";
    inline static const std::string kSegueDeviceList = "showDeviceList";
    inline static const std::string kSegueMusicPlaylist = "showMusicPlaylist";
    inline static const std::string kSeguePreference = "showPreference";

    ~ZKLumoraGridEntryViewController() override;

    void init() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    unsigned supportedInterfaceOrientations() override;

    // Closes timed usage, then opens the options screen without a selection or connects the
    // selected receiver when the transmitter has no connected one.
    void wrapper();
    void showOptionsController();
    // The receiver went away: the options screen, after closing whatever screen is up over this
    // one (a feature, the settings); the guide and the options themselves stay, and so does the
    // party game, until its player leaves it.
    void returnToOptions();

    void connectToRemoteDevice(const std::shared_ptr<ZKPrototypeDevice>& device);
    // Posts {"schema_version": "1", "language": ...} to the receiver's upload page; the answer is
    // ignored.
    void uploadLanguageToRemote(const std::shared_ptr<ZKPrototypeDevice>& device);
    // Leaves the receiver and goes back to the options screen: the bar's back button and the
    // Escape key.
    void back();
    bool accessibilityPerformEscape() override;

    // Tiles, rebuilt from the receiver's capabilities: its capability dictionary, else its mask.
    virtual void validateCollectionViewCellData(const std::shared_ptr<ZKPrototypeDevice>& device);
    void oldBitmask(uint32_t mask);
    void newBitmask(const StringDictionary& capabilities);
    void setupDataSource(Tiles& tiles, const std::string& imageName, const std::string& appName, bool enabled,
                         ZKLumoraGridEntryCellData::Block block);
    void resetAllCollectionViews();
    // Gives the first body tile with this title its "_new" picture, when there is one.
    void updateIconWithNewTagForGridCell(const std::string& title);
    // The connection's tiles are built: marks that came before them are given again.
    void markTilesAwaitingTheBuild();
    Tiles& bodyCellAppDataArray() { return m_bodyCellAppDataArray; }
    Tiles& footerCellAppDataArray() { return m_footerCellAppDataArray; }

    // Feature screens. A feature starts on the receiver (key 101, then the display) before its
    // screen is presented; a disconnect of the display dismisses it.
    void subFunctionCommonPart(const std::shared_ptr<plat::ui::ViewController>& screen);
    std::shared_ptr<plat::ui::ViewController> createFeatureViewController(unsigned index,
                                                                          const std::shared_ptr<void>& curtomObj = {});
    void pushFunctionController(const std::shared_ptr<plat::ui::ViewController>& screen);
    void presentFullScreenViewControllerAnimated(const std::shared_ptr<plat::ui::ViewController>& controller);
    void presentViewControllerAnimated(const std::shared_ptr<plat::ui::ViewController>& controller);
    static bool isWIFIDisplayViewController(const std::shared_ptr<plat::ui::ViewController>& controller);
    void prepareForSegue(plat::ui::StoryboardSegue& segue, const std::shared_ptr<void>& sender) override;
    void mainViewHelpButtonClicked();
    // The advertisement picture when the cloud gave one, else the bundle's.
    std::optional<plat::Image> startImage() const;
    const std::shared_ptr<void>& tavroMainViewController() const { return m_tavroMainViewController; }
    // Opens the list when its rows are loaded; otherwise waits under a HUD and tries again, and
    // gives up with a warning after the last try. Leaving the receiver cancels the wait.
    void displaySupportListTableViewControllerWithType(const std::string& type);
    void settingButtonClicked();
    void showSettingViewController();
    // Asked by the sending web browser: key 112 when a receiver is selected.
    void sendRemoteMessages() override;

    // Usage timing, into the app-info record.
    inline static const std::string kSketchUsageKey = "sketch";
    // The usage key of a tile title, lower-cased.
    static std::string getCurrentLumoraString(const std::string& title);
    void getDateDurationAndSetToUserDefault();
    void getStateCountAndSetToUserDefault();
    void setCurrentDateAndCurrnetLumoraState(const std::string& state);
    void drawingViewWillAppear();
    void drawingViewWillDisappear();
    // The app-info record of the schema push; an empty value when there is none.
    plat::Value appInfoDictionary() const;

    // Cloud checks. The advertisement picture's address must be http or https and its answer at
    // most kMaxAdvertisementLength.
    static constexpr uint64_t kMaxAdvertisementLength = 8ull << 20;
    void checkCommentResponseViaRemote(const std::shared_ptr<ZKPrototypeDevice>& device);
    void checkLumoraingAdvertisementViaRemote(const std::shared_ptr<ZKPrototypeDevice>& device);
    // The picture to fetch from an advertisement answer: "iOS" with "adver" 1 and an http or https
    // "url"; nothing otherwise.
    static std::optional<plat::URL> advertisementPictureURL(const plat::Value& answer);
    // Its request: a picture of at most kMaxAdvertisementLength.
    static plat::http::HttpClientRequest advertisementPictureRequest(const plat::URL& url);
    const std::shared_ptr<plat::services::VersionChecker>& updateChecker() const { return m_updateChecker; }
    bool versionCheckerShouldCheck(plat::services::VersionChecker&) override { return false; }
    bool versionCheckerShouldDisplayUpdate(plat::services::VersionChecker&, const std::string& version) override;

    // The share report: {uid, app, dongle, type, link, title} form-posted to the schema-push host.
    inline static const std::string kShareReportPath = "/cloud/api/link/fb/share";
    inline static const std::string kUnknownAddress = "Unknown_mac_address";
    void mediaPlayerDidShareToFacebook(const plat::Notification& notification);
    void sendFacebookShareVideoInfoSchema(const std::shared_ptr<ZKMediaPlayerViewController>& player);
    const std::optional<plat::Date>& lumoraFunctionStartDate() const { return m_lumoraFunctionStartDate; }
    const std::optional<std::string>& currentLumoraState() const { return m_currentLumoraState; }
    const std::optional<plat::Image>& lumoraingADImage() const { return m_lumoraingADImage; }
    void setLumoraingADImage(std::optional<plat::Image> image) { m_lumoraingADImage = std::move(image); }

    // App state.
    void didEnterBackground();
    void willEnterForeground();
    void willTerminate();
    void _3rdAppLeave();

    // The logo for a receiver: "lumora_happy" with the receiver's suffix.
    static std::optional<plat::Image> lumoraLogoImageWithDevice(const std::shared_ptr<ZKPrototypeDevice>& device);
    static void setViewBackgroundColorHighlighted(const std::shared_ptr<plat::ui::View>& view, bool highlighted);
    void toggleDebuggingMode(plat::ui::GestureRecognizer& gesture);

    // Receiver messages.
    void didReceiveMessage(const std::string& message, const std::shared_ptr<ZKRemoteHost>& remoteHost) override;

    // Host control.
    void transmitterHostControlRoleDidChange(const Transmitter& transmitter) override;
    bool respondsToTransmitterHostControlRoleDidChange() const override { return true; }
    bool transmitterHostControlDidReceiveAskRequestStream(const Transmitter& transmitter, const std::string& guest,
                                                          const std::string& name,
                                                          ZKHostControlCompletionBlock completion) override;
    bool respondsToTransmitterHostControlDidReceiveAskRequestStream() const override { return true; }
    void transmitterHostControlDidReceiveCancelRequestStream(const Transmitter& transmitter,
                                                             const std::string& guest) override;
    bool respondsToTransmitterHostControlDidReceiveCancelRequestStream() const override { return true; }
    void transmitterHostControlDidAskedToDisconnect(const Transmitter& transmitter) override;
    bool respondsToTransmitterHostControlDidAskedToDisconnect() const override { return true; }
    void transmitterHostControlWaitForResponse(const Transmitter& transmitter) override;
    bool respondsToTransmitterHostControlWaitForResponse() const override { return true; }
    void transmitterHostControlDenyFromHost(const Transmitter& transmitter) override;
    bool respondsToTransmitterHostControlDenyFromHost() const override { return true; }
    const std::shared_ptr<ZKHostControlController>& hostController() const { return m_hostController; }

    // The waiting alert: any button cancels the request.
    void alertViewClickedButtonAtIndex(plat::ui::AlertView& alertView, long buttonIndex) override;
    const std::shared_ptr<plat::ui::AlertView>& hcWaitAlert() const { return m_hcWaitAlert; }

    // Internet check.
    void networkReachableValidationDidFinish(ZKLumoraReachable& checker) override;
    void networkReachableValidationWillStart(ZKLumoraReachable& checker) override;
    const std::shared_ptr<ZKLumoraReachable>& networkReachableValidator() const { return m_networkReachableValidator; }

    // Collection views.
    long collectionViewNumberOfItemsInSection(plat::ui::CollectionView& view, long section) override;
    std::shared_ptr<plat::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        plat::ui::CollectionView& view, const plat::ui::IndexPath& path) override;
    bool collectionViewShouldHighlightItemAtIndexPath(plat::ui::CollectionView& view,
                                                      const plat::ui::IndexPath& path) override;
    bool collectionViewShouldSelectItemAtIndexPath(plat::ui::CollectionView& view,
                                                   const plat::ui::IndexPath& path) override;
    void collectionViewDidHighlightItemAtIndexPath(plat::ui::CollectionView& view,
                                                   const plat::ui::IndexPath& path) override;
    void collectionViewDidUnhighlightItemAtIndexPath(plat::ui::CollectionView& view,
                                                     const plat::ui::IndexPath& path) override;
    void collectionViewDidSelectItemAtIndexPath(plat::ui::CollectionView& view,
                                                const plat::ui::IndexPath& path) override;
    void collectionViewDidDeselectItemAtIndexPath(plat::ui::CollectionView& view,
                                                  const plat::ui::IndexPath& path) override;
    std::optional<plat::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(
        plat::ui::CollectionView& view, plat::ui::CollectionViewFlowLayout& layout, long section) override;

    std::shared_ptr<ZKPrototypeDevice> connectedDevice() const { return m_connectedDevice; }
    const std::shared_ptr<plat::ui::CollectionView>& bodyCollectionView() const { return m_bodyCollectionView; }
    const std::shared_ptr<plat::ui::CollectionView>& footerCollectionView() const { return m_footerCollectionView; }
    const std::shared_ptr<plat::ui::ImageView>& lumoraLogoImageView() const { return m_lumoraLogoImageView; }
    const std::shared_ptr<plat::ui::ImageView>& wifiModeImageView() const { return m_wifiModeImageView; }
    const std::shared_ptr<plat::ui::Button>& mainViewHelpButton() const { return m_mainViewHelpButton; }
    const std::shared_ptr<plat::ui::Button>& backButton() const { return m_backButton; }
    const std::shared_ptr<ZKLumoraSupportListJsonDownloader>& jsonDownloader() const { return m_jsonDownloader; }
    void setJsonDownloader(std::shared_ptr<ZKLumoraSupportListJsonDownloader> downloader) {
        m_jsonDownloader = std::move(downloader);
    }

private:
    std::shared_ptr<ZKLumoraGridEntryViewController> self();
    std::weak_ptr<ZKLumoraGridEntryViewController> weakSelf();
    void layoutInCode();
    // Drops the registrations, the selection and the host controller.
    void leaveReceiver();
    void handleMessage(const std::string& message);
    // The party game's screen, as the game tile got it.
    bool isGameScreen(const std::shared_ptr<plat::ui::ViewController>& screen) const;
    Tiles* tilesOf(const plat::ui::CollectionView& view);
    // The tile of an index, taken modulo the list's count; null for an empty or unknown list.
    std::shared_ptr<ZKLumoraGridEntryCellData> tileAt(const plat::ui::CollectionView& view,
                                                      const plat::ui::IndexPath& path);
    ZKLumoraGridEntryCellData::Block tileBlock(const std::string& key);
    // Feature 2 showing a page of this kind, built from the receiver and the app information.
    void openWebPage(int kind, const std::function<std::optional<plat::URL>(const std::shared_ptr<ZKPrototypeDevice>&,
                                                                            const plat::Value&)>& page);
    void openPureWebPage(const std::optional<plat::URL>& url, std::optional<int> webViewType);
    void openGame();
    void supportListAttempt(const std::string& type, int retriesLeft, unsigned generation);
    static void showInternetWarning();
    // ASCII lower case.
    static std::string lowercased(std::string text);
    // The system version read as a number, so that "10.0" comes after "8.0".
    static double systemVersionNumber();
    // Drops a pending support-list retry.
    void cancelSupportListRetry();
    // A feature's display start that has not ended after kDisplayStartNotice shows, without holding
    // the grid, that the app waits for the receiver; the start's end, a new tap or leaving ends it.
    unsigned beginDisplayWait();
    void endDisplayWait(unsigned generation);

    std::shared_ptr<ZKHostControlController> m_hostController;

    std::shared_ptr<plat::ui::CollectionView> m_bodyCollectionView;
    std::shared_ptr<plat::ui::CollectionView> m_footerCollectionView;
    std::shared_ptr<plat::ui::ImageView> m_wifiModeImageView;
    std::shared_ptr<plat::ui::Button> m_mainViewHelpButton;
    std::shared_ptr<plat::ui::Button> m_backButton;
    std::shared_ptr<plat::ui::ImageView> m_lumoraLogoImageView;
    std::shared_ptr<plat::ui::LongPressGestureRecognizer> m_debuggingModeGesture;
    Tiles m_bodyCellAppDataArray;
    Tiles m_footerCellAppDataArray;
    std::optional<plat::Date> m_lumoraFunctionStartDate;
    std::optional<std::string> m_currentLumoraState;
    std::optional<plat::Date> m_innerLumoraFunctionStartDate;
    std::optional<std::string> m_currentInnerLumoraFunction;
    std::shared_ptr<ZKLumoraReachable> m_networkReachableValidator;
    std::optional<plat::Image> m_lumoraingADImage;
    unsigned m_foregroundPeriod = 0;  // main thread; a picture fetched in an earlier period is dropped
    std::shared_ptr<plat::services::VersionChecker> m_updateChecker;
    std::shared_ptr<plat::ui::AlertView> m_hcWaitAlert;
    std::shared_ptr<ZKPrototypeDevice> m_connectedDevice;  // main thread
    // Tiles marked new since the connection's success while its tiles are not built yet: the
    // internet check's answers may come before keys 100 and 112, and the build would drop them.
    std::optional<std::set<std::string>> m_marksAwaitingTiles;  // main thread
    std::shared_ptr<ZKLumoraSupportListJsonDownloader> m_jsonDownloader;
    std::vector<plat::NotificationCenter::ObserverToken> m_observers;
    std::shared_ptr<void> m_tavroMainViewController;        // the game's screen
    unsigned m_supportListGeneration = 0;                   // main thread; a retry of an older one stops
    bool m_supportListWaiting = false;                      // main thread; the list's HUD is up
    unsigned m_displayStartGeneration = 0;                  // main thread; a newer tap or an end ends the wait
    std::weak_ptr<plat::ui::ProgressHUD> m_displayWaitHUD;  // main thread; "Waiting for the receiver..."
    bool m_optionsOnReappearing = false;                    // main thread; set while returnToOptions closes a screen
};
