// What a page tells the browser: private-scheme navigations, the local server's callbacks and
// links to media, each turned into playback on the receiver through the media player.

#include "app/documents/JsHTTPConnection.h"
#include "app/media/ZKMediaPlayerViewController.h"
#include "app/media/ZKStreamViewControllerBase.h"
#include "app/media/ZorkonURL.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/Create.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"

#include <algorithm>
#include <array>

namespace {

// Seconds the loading display may stay up when a page announces a video but never hands one over;
// playWebMedia() hides it sooner when one arrives.
constexpr double kBridgeLoadingHudTime = 5.0;
constexpr double kBridgePhonePresentDelay = 1.0;

// A page may only hand the receiver addresses of these schemes; file: and the like would make
// the receiver read this computer's files.
bool bridgePlayableScheme(const plat::URL& url) {
    // Entries must be lower case, because the address's scheme is lowered before the lookup:
    // "HTTPS" becomes "https" and is found, while "file" matches nothing and is refused.
    static const std::array<std::string, 5> schemes = {"http", "https", "rtsp", "rtmp", "mms"};
    std::string scheme = url.scheme();
    std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::ranges::find(schemes, scheme) != schemes.end();
}

// Missing members, values that are not strings and empty strings all come back as nothing, so one
// test in the caller decides on a fallback. Both {"title": ""} and {"title": 5} lead
// playMediaViaJSON() to the document's own title.
std::optional<std::string> bridgeText(const plat::Value& record, const char* key) {
    const auto* value = plat::findMember(record, key);
    return value && value->isString() && !value->asString().empty() ? std::optional(value->asString()) : std::nullopt;
}

}  // namespace

// Cuts everything up to and including the first occurrence of `scheme`, wherever it stands, and
// returns the text unchanged when there is none. The callers here test the prefix first, so for
// them the match is at position 0.
std::string ZKStreamViewControllerBase::removeScheme(const std::string& scheme, const std::string& text) {
    const auto at = text.find(scheme);
    return at == std::string::npos ? text : text.substr(at + scheme.size());
}

// Returning false cancels the navigation, true lets the web view load it. Private schemes are
// cancelled even when their content is unusable or the command is unknown, so the web view never
// tries to open them as pages.
bool ZKStreamViewControllerBase::webViewShouldStartLoadWithRequestNavigationType(
    plat::web::WebView& webView, const plat::web::URLRequest& request, plat::web::WebViewNavigationType type) {
    webView.setAllowsInlineMediaPlayback(true);
    m_loadFailureAlert.navigationStarts(type);
    const std::string& text = request.absoluteString();
    if (text.starts_with("ios-log:")) {
        return false;
    }
    if (text.starts_with("zk-kv-callback:")) {
        // The JSON travels percent-encoded in the address, so it is decoded before parsing; text
        // that cannot be decoded plays nothing.
        if (auto json = plat::URL::percentDecode(removeScheme("zk-kv-callback:", text))) {
            playMediaViaJSON(plat::Data(json->begin(), json->end()));
        }
        return false;
    }
    if (text.starts_with("lumora://")) {
        const std::string rest = removeScheme("lumora://", text);
        if (rest.starts_with("lumora.app/")) {
            const std::string command = rest.substr(std::string("lumora.app/").size());
            if (command == "back") {
                logout();
            } else if (command == "OnBeginGetVideoUrl") {
                showLoadingHud();
                // Held weakly so that the pending delay does not keep a closed screen alive.
                std::weak_ptr<plat::ui::ViewController> self = weak_from_this();
                plat::DispatchQueue::main().after(kBridgeLoadingHudTime, [self] {
                    if (auto screen = self.lock()) {
                        plat::ui::ProgressHUD::hideAllHUDsForView(screen->view(), true);
                    }
                });
            }
        }
        return false;
    }
    const auto url = request.url();
    if (url && (Zorkon::isMovieURL(*url) || Zorkon::isAudioURL(*url) || url->pathExtension() == "m3u8")) {
        // `request` names the media here, so the page it belongs to is taken from the web view's
        // own request.
        const auto page = webView.request();
        playWebMedia(text, page ? page->url() : std::nullopt);
        return false;
    }
    return true;
}

void ZKStreamViewControllerBase::observeServerCallbacks() {
    if (m_serverCallbackObserved) {
        return;
    }
    // Set before registering, so later calls add no second observer; with two, one callback would
    // start playback twice.
    m_serverCallbackObserved = true;
    std::weak_ptr<plat::ui::ViewController> self = weak_from_this();
    plat::NotificationCenter::defaultCenter().addObserver(
        self, kJSHttpServerCallbackNotification, nullptr, [self](const plat::Notification& notification) {
            const auto found = notification.userInfo.find(kJSHttpServerUserInfoJson);
            // The pointer form of any_cast gives null for a value of another type instead of
            // throwing, so one test covers both a missing and a mistyped entry.
            const auto* json =
                found == notification.userInfo.end() ? nullptr : std::any_cast<plat::Data>(&found->second);
            if (!json) {
                return;
            }
            // Posted on a connection's queue.
            plat::DispatchQueue::main().async([self, bytes = *json] {
                if (auto screen = std::dynamic_pointer_cast<ZKStreamViewControllerBase>(self.lock())) {
                    screen->playMediaViaJSON(bytes);
                }
            });
        });
}

// Navigation callbacks and the local server's callbacks meet here. Only "src" is required; a
// missing title or page is filled in from the web view, while "image" and "sid" may stay absent.
void ZKStreamViewControllerBase::playMediaViaJSON(const plat::Data& json) {
    const auto record = plat::parseJson(json);
    if (!record || !record->isObject()) {
        return;
    }
    // Read without bridgeText(), so an empty "src" still reaches playWebMedia(), which takes the
    // loading display down before giving up.
    const auto* src = plat::findMember(*record, "src");
    if (!src || !src->isString()) {
        return;
    }
    auto title = bridgeText(*record, "title");
    if (!title && m_webview) {
        title = m_webview->stringByEvaluatingJavaScriptFromString("document.title");
    }
    std::optional<plat::URL> page;
    if (auto text = bridgeText(*record, "page")) {
        // A "page" that is given but does not parse leaves the page unset; the web view's address
        // stands in only when the member is missing, empty or not a string.
        page = plat::URL::parse(*text);
    } else if (m_webview && m_webview->request()) {
        page = m_webview->request()->url();
    }
    playWebMedia(src->asString(), page, bridgeText(*record, "image"), title, bridgeText(*record, "sid"));
}

void ZKStreamViewControllerBase::playWebMedia(const std::string& media, const std::optional<plat::URL>& page) {
    std::optional<std::string> title;
    if (m_webview) {
        title = m_webview->stringByEvaluatingJavaScriptFromString("document.title");
    }
    playWebMedia(media, page, std::nullopt, title, std::nullopt);
}

// The work is queued even when the caller is already on the main thread, so a navigation callback
// returns its answer before the web view is stopped and the player is made.
void ZKStreamViewControllerBase::playWebMedia(const std::string& media, const std::optional<plat::URL>& page,
                                              const std::optional<std::string>& thumbnail,
                                              const std::optional<std::string>& title,
                                              const std::optional<std::string>& radioStationID) {
    std::weak_ptr<plat::ui::ViewController> self = weak_from_this();
    plat::DispatchQueue::main().async([self, media, page, thumbnail, title, radioStationID] {
        auto screen = std::dynamic_pointer_cast<ZKStreamViewControllerBase>(self.lock());
        if (!screen) {
            return;
        }
        // Comes before the checks so that an empty or refused address also clears the loading
        // display.
        plat::ui::ProgressHUD::hideHUDForView(screen->view(), true);
        if (media.empty()) {
            return;
        }
        auto mediaURL = plat::URL::parse(media);
        if (!mediaURL) {
            // Escaping is only the second try: an address that parses as given keeps its existing
            // escapes untouched.
            mediaURL = plat::URL::parse(plat::URL::percentEscape(media, plat::URL::kLegalURLCharacters));
        }
        if (!mediaURL || !bridgePlayableScheme(*mediaURL)) {
            return;
        }
        // Placed after the last rejection, so a refused address leaves the page and its casting
        // running. mediaPlayerViewControllerDidEnd() starts them again.
        screen->stopWebviewAndSender();
        ZKMediaPlayerViewController::registerNib();
        auto player = plat::ui::create<ZKMediaPlayerViewController>();
        player->setDisplayFileName(title.value_or(""));
        player->setDelegate(std::dynamic_pointer_cast<ZKMediaPlayerViewControllerDelegate>(screen));
        player->setMediaURL(mediaURL);
        player->setHttpUserAgentString(screen->userAgent());
        player->setAutoPlay(true);
        player->setStartImage(screen->startImage());
        player->setThumbnail(thumbnail.value_or(""));
        player->setRadioStationID(radioStationID.value_or(""));
        player->setWebVideoURL(page);
        auto navigation = plat::ui::NavigationController::create(player);
        if (plat::DeviceInfo::shared().idiom() == plat::UserInterfaceIdiom::pad) {
            navigation->setModalPresentationStyle(plat::ui::ModalPresentationStyle::FormSheet);
            screen->presentViewController(navigation, true);
            return;
        }
        navigation->setModalPresentationStyle(plat::ui::ModalPresentationStyle::FullScreen);
        // The block owns `navigation`, and through it the player, until it is presented, but holds
        // the screen weakly: if the screen goes within that second, nothing is presented and the
        // player is released.
        plat::DispatchQueue::main().after(kBridgePhonePresentDelay, [self, navigation] {
            if (auto presenter = self.lock()) {
                presenter->presentViewController(navigation, true);
            }
        });
    });
}

void ZKStreamViewControllerBase::showLoadingHud() {
    // Reuses a display already on the view, so repeated announcements from a page do not stack
    // several.
    auto hud = plat::ui::ProgressHUD::HUDForView(view());
    if (!hud) {
        hud = plat::ui::ProgressHUD::showHUDAddedTo(view(), true);
    }
    hud->setLabelText(plat::localized("Loading") + "...");
}

// Reverses the stop made in playWebMedia(): the player is dismissed, the web view and sender start
// again, and only then is the page reloaded, so script state from before playback is not kept.
void ZKStreamViewControllerBase::mediaPlayerViewControllerDidEnd(ZKMediaPlayerViewController& player) {
    dismissViewControllerAnimated(true);
    startWebviewAndSender();
    if (m_webview) {
        m_webview->reload();
    }
    reportPlayedVideo(player);
}
