#pragma once
// Whether a receiver belongs to the app's family. Only merged dongle records (ZKGenericDevice and
// its subclasses) can; they are judged by their remote-host half, so one without it never is.

#include <optional>
#include <string>

class ZKPrototypeDevice;

namespace LumoraCheck {

// The app's vendor text, as stored (white space kept): the setting "vendorString", else
// Info.plist's "ZKVendorString"; nothing when neither is there.
std::optional<std::string> vendorStringFromPlist();

// Judged with ZKGenericDeviceScanner::lumoraPredicate(vendorStringFromPlist()). Without a vendor
// text it answers false and logs that once.
bool isLumoraDevice(const ZKPrototypeDevice& device);
// Judged with ZKGenericDeviceScanner::lumoraProPredicate().
bool isLumoraProDevice(const ZKPrototypeDevice& device);

}  // namespace LumoraCheck
