/*
 * Classifies a receiver by casting it to a merged record, taking its remote host and running a
 * scanner predicate on that host. The vendor text is read afresh for each ordinary check; the Pro
 * check needs none.
 */
#include "app/receivers/LumoraCheck.h"

#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKGenericDeviceScanner.h"
#include "app/receivers/ZKPredicate.h"
#include "app/receivers/ZKRemoteHost.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"

#include <atomic>

namespace {

std::atomic<bool> missingVendorLogged{false};

std::shared_ptr<const ZKRemoteHost> remoteHostOf(const ZKPrototypeDevice& device) {
    const auto* merged = dynamic_cast<const ZKGenericDevice*>(&device);
    return merged ? merged->remoteHost() : nullptr;
}

}  // namespace

namespace LumoraCheck {

std::optional<std::string> vendorStringFromPlist() {
    const auto& settings = plat::Settings::shared();
    // Presence decides, not content: an empty setting still hides the Info.plist entry, and
    // isLumoraDevice then answers false.
    if (settings.has(plat::SettingKeys::vendorString)) {
        return settings.vendorString();
    }
    return plat::Bundle::main().infoString("ZKVendorString");
}

bool isLumoraDevice(const ZKPrototypeDevice& device) {
    const auto host = remoteHostOf(device);
    if (!host) {
        return false;
    }
    const auto vendor = vendorStringFromPlist();
    if (!vendor || vendor->empty()) {
        // exchange sets the flag and returns its old value in one step, so of several threads
        // arriving together just one logs.
        if (!missingVendorLogged.exchange(true)) {
            plat::log("No vendor text is configured (setting \"vendorString\"); no receiver counts as a Lumora one");
        }
        return false;
    }
    return ZKGenericDeviceScanner::lumoraPredicate(*vendor)->evaluate(*host);
}

bool isLumoraProDevice(const ZKPrototypeDevice& device) {
    const auto host = remoteHostOf(device);
    return host && ZKGenericDeviceScanner::lumoraProPredicate()->evaluate(*host);
}

}  // namespace LumoraCheck
