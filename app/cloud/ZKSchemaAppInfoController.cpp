/*
 * Brings one stored record up to date step by step and reports it at the end. General members come
 * first, then the address, then the position, and a failed address request does not stop the
 * position step. The steps pass no record between them: each reads it from the user defaults,
 * changes it and writes it back. The request and queue callbacks hold the controller weakly, so
 * once it is released they do nothing more.
 */
#include "app/cloud/ZKSchemaAppInfoController.h"

#include "app/cloud/ZKSchemaBaseInfo.h"
#include "app/receivers/ZKPrototypeDevice.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpError.h"
#include "platform/ui/AlertView.h"

#include <cstdio>

namespace {

// Returned by reference so that showAlertOnce and the test reset change the same flag. All
// controllers in the process share it, whatever their record key.
bool& warningShown() {
    static bool shown = false;
    return shown;
}

bool& errorShown() {
    static bool shown = false;
    return shown;
}

// Fixed notation with eight places, so 12.5 becomes "12.50000000". The longest longitude,
// "-180.00000000", has 13 characters and fits the buffer easily.
std::string eightDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.8f", value);
    return text;
}

void showAlertOnce(bool& shown, const std::string& title, const std::string& message, const std::string& button) {
    if (shown) {
        return;
    }
    shown = true;
    plat::ui::AlertView::create(title, message, {}, button)->show();
}

}  // namespace

std::shared_ptr<ZKSchemaAppInfoController> ZKSchemaAppInfoController::create(
    std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> delegate, const std::optional<Parameters>& parameters) {
    return make<ZKSchemaAppInfoController>(std::move(delegate), parameters);
}

void ZKSchemaAppInfoController::resetAlertsForTesting() {
    warningShown() = false;
    errorShown() = false;
}

std::string ZKSchemaAppInfoController::recordKey() const {
    return kZKLumoraAppInfo;
}

// The common key is registered for each kind. A subclass whose recordKey differs gets a second
// registration under its own key; the comparison avoids registering the same key twice.
void ZKSchemaAppInfoController::init() {
    ZKSchemaBaseInfo::registerAppInfoSchema(kZKLumoraAppInfo);
    if (recordKey() != kZKLumoraAppInfo) {
        ZKSchemaBaseInfo::registerAppInfoSchema(recordKey());
    }
}

std::optional<plat::Value> ZKSchemaAppInfoController::infoDictionary() {
    auto record = plat::UserDefaults::standard().objectForKey(recordKey());
    return record && record->isObject() ? record : std::nullopt;
}

// The named member is replaced as a whole and the others are kept: writing "location" leaves
// "mac_address" as it was. A stored value that is not an object is replaced by a new object
// holding just this member.
void ZKSchemaAppInfoController::setSchemaInfoObject(const plat::Value& value, const std::string& forKey) {
    auto& standard = plat::UserDefaults::standard();
    auto stored = standard.objectForKey(recordKey());
    plat::Value record = stored && stored->isObject() ? *stored : plat::Value(Json::objectValue);
    record[forKey] = value;
    standard.setObject(record, recordKey());
    standard.synchronize();
}

void ZKSchemaAppInfoController::startSchemaInfoUpdate() {
    auto host = hostDeivce();
    // Only kinds that report the vendor identifier insist on a receiver here. For the others a
    // missing receiver becomes an error in updateiDeviceMacFromDevice.
    if (usesVendorIdentifier()) {
        ZK_ASSERT(host, "hostDevice should not be nil");
    }
    ZKSchemaBaseInfo::updateLumoraAppInfoSchema(recordKey());
    std::weak_ptr<ZKSchemaBaseInfoController> weak = shared_from_this();
    // The error is ignored on purpose of the chain: without a new address the record keeps the one
    // it had, and the position step still follows. The pointer has the base class type because
    // shared_from_this comes from there, hence the cast back.
    updateiDeviceMacFromDevice(host, [weak](const std::optional<plat::Error>&) {
        if (auto self = std::static_pointer_cast<ZKSchemaAppInfoController>(weak.lock())) {
            self->updateiDeviceLocation();
        }
    });
}

std::string ZKSchemaAppInfoController::iDeviceUUID() {
    return plat::DeviceInfo::shared().vendorUUID();
}

void ZKSchemaAppInfoController::updateiDeviceMacFromDevice(const std::shared_ptr<ZKPrototypeDevice>& device,
                                                           CompletionBlock completionBlock) {
    if (usesVendorIdentifier()) {
        // This branch calls the block before returning, whereas the other branches call it later,
        // so callers must cope with both.
        setSchemaInfoObject(iDeviceUUID(), "mac_address");
        completionBlock(std::nullopt);
        return;
    }
    auto url = device ? receiverPageURL(*device, "cgi-bin/get_my_mac.cgi") : std::nullopt;
    if (!url) {
        plat::Error error{plat::http::kHttpErrorDomain,
                          long(plat::http::HttpErrorCode::BadRequest),
                          "The receiver has no address.",
                          {}};
        // Posted to the main queue, so that this failure does not run the block from inside the
        // call.
        plat::DispatchQueue::main().async([completionBlock, error] { completionBlock(error); });
        return;
    }
    auto request = plat::http::HttpClientRequest::get(*url);
    request.setAcceptedContentTypes({"text/html", "text/plain"});
    request.maxResponseLength = kMaximumAddressPage;
    std::weak_ptr<ZKSchemaBaseInfoController> weak = shared_from_this();
    plat::http::HttpClient::send(request, [weak, completionBlock](const plat::http::HttpResult& result) {
        auto self = std::static_pointer_cast<ZKSchemaAppInfoController>(weak.lock());
        // With the controller gone the completion block is not called at all, so nobody may wait
        // for it.
        if (!self) {
            return;
        }
        if (result.error) {
            completionBlock(result.error);
            return;
        }
        const auto& body = result.response.body;
        // One byte above 0x7F rejects the whole page, as it is then not plain ASCII. An accepted
        // body is stored unchanged, with any spaces or line ends it contains.
        if (std::any_of(body.begin(), body.end(), [](uint8_t byte) { return byte > 0x7F; })) {
            completionBlock(plat::Error{plat::http::kHttpErrorDomain, -1014, "MacAddress should not be nil", {}});
            return;
        }
        self->setSchemaInfoObject(std::string(body.begin(), body.end()), "mac_address");
        completionBlock(std::nullopt);
    });
}

void ZKSchemaAppInfoController::updateiDeviceLocation() {
    std::weak_ptr<ZKSchemaBaseInfoController> weak = shared_from_this();
    plat::DispatchQueue::main().async([weak] {
        auto self = std::static_pointer_cast<ZKSchemaAppInfoController>(weak.lock());
        if (!self) {
            return;
        }
        if (plat::services::LocationManager::locationServicesEnabled()) {
            // Kept in a member because the manager has to outlive this block to deliver positions.
            // The delegate is set before updates start, so the first answer finds its receiver.
            self->m_locationManager = plat::services::LocationManager::create();
            self->m_locationManager->requestWhenInUseAuthorization();
            self->m_locationManager->setDesiredAccuracy(1000.0);
            self->m_locationManager->setDelegate(std::shared_ptr<plat::services::LocationManagerDelegate>(self));
            self->m_locationManager->startUpdatingLocation();
            return;
        }
        showAlertOnce(warningShown(), plat::localized("Warning"),
                      plat::localized("You currently have all location services for this device disabled. For better "
                                      "user experince, please turn on location services."),
                      plat::localized("OK"));
        // No position callback will come on this path, so the report is sent from here.
        self->reportEncrypted();
    });
}

void ZKSchemaAppInfoController::locationManagerDidUpdateToLocationFromLocation(
    plat::services::LocationManager& manager, const plat::services::Location& newLocation,
    const std::optional<plat::services::Location>&) {
    // Updates stop at the first position, since one is enough for a report.
    manager.stopUpdatingLocation();
    plat::Value location(Json::objectValue);
    location["longitude"] = eightDecimals(newLocation.longitude);
    location["latitude"] = eightDecimals(newLocation.latitude);
    // Stored before reporting, so that the record goes out with the new position.
    setSchemaInfoObject(location, "location");
    reportEncrypted();
}

void ZKSchemaAppInfoController::locationManagerDidFailWithError(plat::services::LocationManager& manager,
                                                                const plat::Error& error) {
    manager.stopUpdatingLocation();
    // Code 0 and code 1 have their own texts; any other, such as 2, gets the general one.
    std::string message = error.code == 0   ? "Location data unavailable"
                          : error.code == 1 ? "Your location service for this application disabled. For better user "
                                              "experince, please turn on location services."
                                            : "Location service has an unknown error occurred";
    // The flag is separate from the one for disabled services, so one process can show both
    // alerts.
    showAlertOnce(errorShown(), plat::localized("Error"), plat::localized(message), "Ok");
    reportEncrypted();
}
