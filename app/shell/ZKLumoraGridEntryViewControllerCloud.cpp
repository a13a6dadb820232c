// The main screen's cloud checks after each internet check, the version check's answers and the
// report of a share to the social network.

#include "app/cloud/ZKFunctionURLs.h"
#include "app/cloud/ZKLumoraSupportListJsonDownloader.h"
#include "app/cloud/ZKSchemaAppInfoController.h"
#include "app/cloud/ZKSchemaPushController.h"
#include "app/media/ZKFBShareController.h"
#include "app/media/ZKMediaPlayerViewController.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/sending/ZKDataTransmitter.h"
#include "app/shell/ZKLumoraGridEntryViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/Label.h"

#include <any>

namespace {

// This is the registry's choice of device, which is read separately from the device the current
// transmitter is connected to. The checks after an internet check use this one; the update tag and
// the share report use the transmitter's.
std::shared_ptr<ZKPrototypeDevice> cloudSelectedDevice() {
    return ZKDeviceController::sharedDeviceController()->selectedDevice();
}

// Null both when the current device has no transmitter and when the transmitter has no connected
// device, so callers test only the result.
std::shared_ptr<ZKPrototypeDevice> cloudTransmitterDevice() {
    auto transmitter = ZKDeviceController::sharedDeviceController()->dataTransmitterForCurrentDevice();
    return transmitter ? transmitter->connectedDevice() : nullptr;
}

// No device counts as not a demo: the comment check and the update tag go ahead when nothing is
// selected or connected.
bool cloudIsDemo(const std::shared_ptr<ZKPrototypeDevice>& device) {
    return device && device->isKindOfClass(ZKDemoDevice::kClassName);
}

bool cloudHasAppInfoRecord() {
    auto record = ZKSchemaPushController::sharedInstance()->appInfoController();
    return record && record->infoDictionary();
}

// Only a number equal to 1 counts; any other type is as good as absent.
bool cloudIsOne(const plat::Value& value) {
    return value.isNumeric() && value.asDouble() == 1.0;
}

// Lookups can be chained without tests in between: for an answer that is no object the shared
// absent value comes back, and asking that for a member gives the absent value again. The result
// may point into `object`, so the object has to outlive it.
const plat::Value& cloudMember(const plat::Value& object, const char* key) {
    static const plat::Value absent;
    return object.isObject() ? object[key] : absent;
}

}  // namespace

void ZKLumoraGridEntryViewController::networkReachableValidationWillStart(ZKLumoraReachable&) {
    auto selected = cloudSelectedDevice();
    // The downloader is made at the first check and kept. Later checks only hand it the device
    // selected by then, so the lists it already holds stay available to supportListAttempt.
    if (m_jsonDownloader) {
        m_jsonDownloader->setDevice(selected);
    } else {
        m_jsonDownloader = ZKLumoraSupportListJsonDownloader::create(selected, view());
    }
    // The lists load from the cloud whatever the check will answer.
    m_jsonDownloader->setReachableResult(ZKLumoraSupportListJsonDownloader::kReachable);
    const auto info = appInfoDictionary();
    // The addresses are built from the connected device, while the downloader itself was given the
    // selected one.
    m_jsonDownloader->loadJSONSupportListsDlnaURL(
        ZKFunctionURLs::dlnaJSONSupportURLWithDevice(m_connectedDevice, info),
        ZKFunctionURLs::lumoairJSONSupportURLWithDevice(m_connectedDevice, info));
}

void ZKLumoraGridEntryViewController::networkReachableValidationDidFinish(ZKLumoraReachable&) {
    // On the check's queue: the steps read the screen's state, so they run on the main queue.
    plat::DispatchQueue::main().async([weak = weakSelf()] {
        auto screen = weak.lock();
        if (!screen) {
            return;
        }
        // This block may run after the screen has gone, hence the weak reference taken on the
        // check's queue and locked only here.
        ZKSchemaPushController::sharedInstance()->startUpdateInfos();
        screen->m_updateChecker->checkVersion();
        screen->checkCommentResponseViaRemote(cloudSelectedDevice());
        // A picture already held is kept, so the advertisement is asked for again after each check
        // only until one has been stored.
        if (!screen->m_lumoraingADImage) {
            screen->checkLumoraingAdvertisementViaRemote(cloudSelectedDevice());
        }
    });
}

void ZKLumoraGridEntryViewController::checkCommentResponseViaRemote(const std::shared_ptr<ZKPrototypeDevice>& device) {
    if (cloudIsDemo(device)) {
        return;
    }
    const auto url = ZKFunctionURLs::commentResponseURLWithDevice(m_connectedDevice, appInfoDictionary());
    if (!url) {
        return;
    }
    auto request = plat::http::HttpClientRequest::get(url->absoluteString(), plat::http::ResponseKind::Json);
    // The body is read as JSON, but the answer may be labelled text/html; this lets such an answer
    // through.
    request.acceptContentType("text/html");
    plat::http::HttpClient::send(std::move(request), [weak = weakSelf()](const plat::http::HttpResult& result) {
        auto screen = weak.lock();
        // A number 1 in "new_notice" tags the Comment tile. A 0, the string "1", a missing member
        // or a failed request leaves the tile as it is.
        if (screen && result.ok() && cloudIsOne(cloudMember(result.response.json, "new_notice"))) {
            screen->updateIconWithNewTagForGridCell("Comment");
        }
    });
}

// Two requests in a row: the first brings a JSON answer naming a picture, the second brings the
// picture, which startImage later prefers to the built-in one. The device argument is not used;
// the address comes from the connected device.
void ZKLumoraGridEntryViewController::checkLumoraingAdvertisementViaRemote(const std::shared_ptr<ZKPrototypeDevice>&) {
    const auto url = ZKFunctionURLs::lumoraingAdvertisementURLWithDevice(m_connectedDevice, appInfoDictionary());
    if (!url) {
        return;
    }
    auto request = plat::http::HttpClientRequest::get(url->absoluteString(), plat::http::ResponseKind::Json);
    request.acceptContentType("text/plain");
    // The period is noted when the first request is sent and compared when the picture arrives. If
    // it was 3 at the start and is 4 by then, the picture is dropped.
    const unsigned period = m_foregroundPeriod;
    plat::http::HttpClient::send(std::move(request), [weak = weakSelf(), period](const plat::http::HttpResult& result) {
        // Reading the answer needs no screen, so the screen is locked only once the picture is
        // there.
        const auto pictureURL = result.ok() ? advertisementPictureURL(result.response.json) : std::nullopt;
        if (!pictureURL) {
            return;
        }
        plat::http::HttpClient::send(advertisementPictureRequest(*pictureURL),
                                     [weak, period](const plat::http::HttpResult& answer) {
                                         auto screen = weak.lock();
                                         if (!screen || !answer.ok() || screen->m_foregroundPeriod != period) {
                                             return;
                                         }
                                         // A body that does not decode leaves the member empty, so
                                         // the next internet check tries again.
                                         if (auto image = plat::decodeImage(answer.response.body)) {
                                             screen->m_lumoraingADImage = std::move(image);
                                         }
                                     });
    });
}

// Gives an address only when the "iOS" object has "adver" equal to the number 1 and a string
// "url". With "adver" at 0 the address is ignored even if present.
std::optional<plat::URL> ZKLumoraGridEntryViewController::advertisementPictureURL(const plat::Value& answer) {
    const auto& iOS = cloudMember(answer, "iOS");
    const auto& address = cloudMember(iOS, "url");
    if (!cloudIsOne(cloudMember(iOS, "adver")) || !address.isString()) {
        return std::nullopt;
    }
    // The address comes from the cloud: only a web picture.
    auto url = plat::URL::parse(address.asString());
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
        return std::nullopt;
    }
    return url;
}

plat::http::HttpClientRequest ZKLumoraGridEntryViewController::advertisementPictureRequest(const plat::URL& url) {
    auto request = plat::http::HttpClientRequest::get(url.absoluteString(), plat::http::ResponseKind::Image);
    // The limit is set on the request because the size of the picture is up to the server the
    // answer names.
    request.maxResponseLength = kMaxAdvertisementLength;
    return request;
}

// The answer is false on every path; a new version is shown here only by the tag on the Update
// tile, and not at all with a demo device connected.
bool ZKLumoraGridEntryViewController::versionCheckerShouldDisplayUpdate(plat::services::VersionChecker&,
                                                                        const std::string&) {
    if (!cloudIsDemo(cloudTransmitterDevice())) {
        updateIconWithNewTagForGridCell("Update");
    }
    return false;
}

void ZKLumoraGridEntryViewController::mediaPlayerDidShareToFacebook(const plat::Notification& notification) {
    const auto found = notification.userInfo.find("mediaPlayer");
    if (found == notification.userInfo.end()) {
        return;
    }
    // The pointer form of any_cast gives null for another type instead of throwing. The stored
    // type must match exactly: a shared pointer to a derived player class would be ignored too.
    if (const auto* player = std::any_cast<std::shared_ptr<ZKMediaPlayerViewController>>(&found->second)) {
        sendFacebookShareVideoInfoSchema(*player);
    }
}

void ZKLumoraGridEntryViewController::sendFacebookShareVideoInfoSchema(
    const std::shared_ptr<ZKMediaPlayerViewController>& player) {
    if (!player) {
        return;
    }
    // What is shared is read now; the user id arrives later. Without a link, a title or the
    // app-info record there is nothing to report, so the user id is not even asked for.
    const auto link = player->webVideoURL();
    // A player without a name label gives an empty title, which stops the report below just as an
    // empty label does.
    const std::string title = player->fileNameLabel() ? player->fileNameLabel()->text() : std::string();
    if (!link || title.empty() || !cloudHasAppInfoRecord()) {
        return;
    }
    // The link and title are copied into the callback and the player is not, so the report still
    // describes the shared video if the player closes or moves on meanwhile.
    ZKFBShareController::getUserID([weak = weakSelf(), link, title](const std::optional<std::string>& userID,
                                                                    const std::optional<plat::Error>& error) {
        auto screen = weak.lock();
        const std::string host = plat::Settings::shared().string(plat::SettingKeys::schemaPushHost);
        // The app-info record is checked a second time because it may have gone while the user id
        // was awaited. The host is read from the settings only now, and an empty one stops the
        // report.
        if (!screen || error || !userID || userID->empty() || !cloudHasAppInfoRecord() || host.empty()) {
            return;
        }
        const auto info = screen->appInfoDictionary();
        const auto& address = cloudMember(info, "mac_address");
        // The receiver is the one connected when the user id arrives, not necessarily the one at
        // the time of the share.
        const auto device = cloudTransmitterDevice();
        const auto dongle = device ? device->objectForKey("deviceid") : std::nullopt;
        const bool chromecast = device && device->isKindOfClass(ZKChromecastDevice::kClassName);
        // The form has the same fields in every case: a missing address or device id is replaced
        // by kUnknownAddress, and "type" is empty for any receiver but a Chromecast, including
        // none at all.
        auto request = plat::http::HttpClientRequest::postForm(
            "https://" + host + kShareReportPath, {{"uid", *userID},
                                                   {"app", address.isString() ? address.asString() : kUnknownAddress},
                                                   {"dongle", dongle.value_or(kUnknownAddress)},
                                                   {"type", chromecast ? "chromecast" : ""},
                                                   {"link", link->absoluteString()},
                                                   {"title", title}});
        // The result is ignored: a failed report is neither repeated nor shown.
        plat::http::HttpClient::send(std::move(request), [](const plat::http::HttpResult&) {});
    });
}
