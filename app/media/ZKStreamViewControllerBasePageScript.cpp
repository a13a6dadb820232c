// The browser's page variables, the detection script and its update from the maker's site.

#include "app/cloud/ZKFunctionURLs.h"
#include "app/cloud/ZKSchemaAppInfoController.h"
#include "app/cloud/ZKSchemaPushController.h"
#include "app/media/StreamPageScript.h"
#include "app/media/ZKStreamViewControllerBase.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/sending/ZKDataTransmitter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ImageView.h"

#include <utility>
#include <vector>

namespace {

// Builds the JavaScript that the browser runs in its web view: variables drawn from the connected
// receiver, the cloud's app record and the bundle, joined with the script text held in
// m_urlDivertJavascript. loadDetectionScript fills that member from the bundle, then asks the site
// for another text. A downloaded script only replaces the member, so a page gets it at a later
// injection. Changing the quality stores a preference and injects again, because the quality
// travels as one of the variables.
constexpr uint64_t kPageScriptMaximumBytes = 1u << 20;

// Null both without a current transmitter and when that transmitter has no connected device, so
// callers need a single test.
std::shared_ptr<ZKPrototypeDevice> pageScriptConnectedDevice() {
    auto transmitter = ZKDeviceController::sharedDeviceController()->dataTransmitterForCurrentDevice();
    return transmitter ? transmitter->connectedDevice() : nullptr;
}

std::optional<plat::Value> pageScriptText(const std::optional<std::string>& text) {
    return text ? std::optional<plat::Value>(*text) : std::nullopt;
}

// A missing record, a missing key and a JSON null all come out as nullopt, and each of them ends
// the list in getInjectParameters.
std::optional<plat::Value> pageScriptMember(const std::optional<plat::Value>& record, const char* key) {
    if (!record) {
        return std::nullopt;
    }
    const auto* value = plat::findMember(*record, key);
    return value && !value->isNull() ? std::optional<plat::Value>(*value) : std::nullopt;
}

// The site's update service, over https whatever scheme the site address has.
std::optional<std::string> pageScriptUpdateURL() {
    const auto site = ZKFunctionURLs::siteURL();
    const auto host = site ? site->host() : std::nullopt;
    if (!host || host->empty()) {
        return std::nullopt;
    }
    std::string text = site->absoluteString();
    if (site->scheme() == "http") {
        text = "https" + text.substr(4);
    } else if (site->scheme() != "https") {
        return std::nullopt;
    }
    text += ZKFunctionURLs::urlDivertJSPath() + "?app_id=ios";
    if (auto version = plat::Bundle::main().infoString("lumora_js_version")) {
        text += "&version=" + ZKFunctionURLs::escapeQueryComponent(*version);
    }
    return text;
}

}  // namespace

std::optional<std::string> ZKStreamViewControllerBase::getJsVersion(const std::string& script) {
    return StreamPageScript::jsVersion(script);
}

plat::Value ZKStreamViewControllerBase::getInjectParameters() {
    plat::Value parameters(Json::objectValue);
    parameters["ZK_INTERNAL_SERVER_URL"] = getServerUrl();
    // The number is the inverse of the stored flag: low quality gives 0, high gives 1.
    parameters["ZK_VIDEO_QUALITY_PREFERENCE"] = isVideoQualityLow() ? 0 : 1;
    parameters["ZK_LOCALE"] = ZKFunctionURLs::localeString();

    const auto device = pageScriptConnectedDevice();
    const auto appInfo = ZKSchemaPushController::sharedInstance()->appInfoController();
    const auto record = appInfo ? appInfo->infoDictionary() : std::nullopt;
    // The order matters, because an entry is sent only if all those before it have values. Without
    // a connected device the first entry is already empty, so the page gets just the three
    // variables set above, even when the app version is known.
    const std::vector<std::pair<const char*, std::optional<plat::Value>>> rest = {
        {"ZK_DONGLE_SSID", device ? pageScriptText(device->hostName()) : std::nullopt},
        {"ZK_DONGLE_MAC", device ? pageScriptText(device->objectForKey("deviceid")) : std::nullopt},
        {"ZK_DONGLE_FIRMWARE", device ? pageScriptText(device->srcvers()) : std::nullopt},
        {"ZK_APP_MAC", pageScriptMember(record, "mac_address")},
        {"ZK_APP_VERSION", pageScriptMember(record, "app_version")},
        {"ZK_OS_VERSION", pageScriptMember(record, "os_version")},
        {"ZK_MOBILE_DEVICE", pageScriptMember(record, "model")},
        {"ZK_JS_VERSION", pageScriptText(plat::Bundle::main().infoString("lumora_js_version"))},
    };
    // The first missing value ends the list.
    for (const auto& [name, value] : rest) {
        if (!value) {
            break;
        }
        parameters[name] = *value;
    }
    return parameters;
}

std::string ZKStreamViewControllerBase::generateInjectParametersJs() {
    return StreamPageScript::injection(getInjectParameters(), m_urlDivertJavascript);
}

// The cast gives null for no device as well as for one that is not a ZKGenericDevice, so both
// answer false, as does a dongle without a remote host.
bool ZKStreamViewControllerBase::isMusicDevice() {
    const auto dongle = std::dynamic_pointer_cast<ZKGenericDevice>(pageScriptConnectedDevice());
    const auto host = dongle ? dongle->remoteHost() : nullptr;
    return host && host->type() == "music" && host->family() == "lumora";
}

// The key follows the device connected at the moment of the call, so music devices keep a
// preference of their own. The setter must choose by the same test, or a stored value would not be
// read back.
bool ZKStreamViewControllerBase::isVideoQualityLow() {
    return plat::UserDefaults::standard().boolForKey(isMusicDevice() ? kMusicDeviceQualityPreferenceKey
                                                                     : kQualityPreferenceKey);
}

void ZKStreamViewControllerBase::setIsVideoQualityLow(bool low) {
    plat::UserDefaults::standard().setBool(low,
                                           isMusicDevice() ? kMusicDeviceQualityPreferenceKey : kQualityPreferenceKey);
}

void ZKStreamViewControllerBase::videoQualityAction() {
    setIsVideoQualityLow(!isVideoQualityLow());
    videoQualityBarButtonItem()->setImage(plat::ui::imageNamed(isVideoQualityLow() ? "video_lq" : "video_hq"));
    // The loaded page still holds the old value. Going from high to low, the preference becomes
    // true, the icon "video_lq" and the injected variable 0.
    injectPageScript();
}

void ZKStreamViewControllerBase::injectPageScript() {
    if (m_webview) {
        m_webview->stringByEvaluatingJavaScriptFromString(generateInjectParametersJs());
    }
}

void ZKStreamViewControllerBase::loadDetectionScript() {
    // Cleared first, so that a missing or unreadable resource leaves an empty script and not the
    // one from an earlier call.
    m_urlDivertJavascript.clear();
    if (auto path = plat::Bundle::main().pathForResource("detect_dynamic_video", "js")) {
        if (auto bytes = plat::files::readFile(*path)) {
            m_urlDivertJavascript.assign(bytes->begin(), bytes->end());
        }
    }
    const auto url = pageScriptUpdateURL();
    if (!url) {
        return;
    }
    auto request = plat::http::HttpClientRequest::get(*url);
    request.maxResponseLength = kPageScriptMaximumBytes;
    request.setAcceptedContentTypes({"text/html", "text/plain"});
    // Held weakly, so the pending request does not keep a closed screen alive; its answer is then
    // dropped.
    std::weak_ptr<plat::ui::ViewController> self = weak_from_this();
    m_scriptUpdateTask = plat::http::HttpClient::send(request, [self](const plat::http::HttpResult& result) {
        auto screen = std::dynamic_pointer_cast<ZKStreamViewControllerBase>(self.lock());
        if (!screen) {
            return;
        }
        // Released before the result is looked at, so a failed request clears the task too. A
        // failure or an empty body leaves the current script in place.
        screen->m_scriptUpdateTask.reset();
        if (!result.ok() || result.response.body.empty()) {
            return;
        }
        std::string downloaded(result.response.body.begin(), result.response.body.end());
        if (StreamPageScript::shouldReplace(screen->m_urlDivertJavascript, downloaded)) {
            screen->m_urlDivertJavascript = std::move(downloaded);
        }
    });
}
