/*
 * Builds a complete default app-information record and later refreshes the members that can change
 * between runs. Registration fills in everything, with placeholders for the address and position
 * and zeros for the counters. The update works on the stored record and overwrites just the
 * system, version and locale members, so collected values survive it. Both draw on the same small
 * getters, which read the device or the bundle and put an "Unknown_" text where a value is
 * missing. No state is kept here besides constant tables; the record itself lives in the user
 * defaults.
 */
#include "app/cloud/ZKSchemaBaseInfo.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdio>
#include <fstream>
#include <map>

namespace {

// "%f" gives six places, so 750 becomes "750.000000". The size is stored as text, like the other
// measured values of the record.
std::string sixDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// The fallback covers a missing key and a value that is not a text. An empty text in the bundle is
// returned as it is, unlike in orUnknown.
std::string infoString(const std::string& key, const std::string& fallback) {
    const auto& info = plat::Bundle::main().infoDictionary();
    const plat::Value* value = plat::findMember(info, key);
    return value && value->isString() ? value->asString() : fallback;
}

std::string orUnknown(const std::string& value, const std::string& unknown) {
    return value.empty() ? unknown : value;
}

// Gives each feature key the same starting value, so the time and count tables have identical
// members.
plat::Value table(const std::string& value) {
    plat::Value counters(Json::objectValue);
    for (const auto& key : ZKSchemaBaseInfo::featureKeys()) {
        counters[key] = value;
    }
    return counters;
}

}  // namespace

// These texts become member names inside "use_time" and "use_count". A key added here reaches
// newly registered defaults, but updateLumoraAppInfoSchema does not add it to a record already
// stored.
const std::vector<std::string>& ZKSchemaBaseInfo::featureKeys() {
    static const std::vector<std::string> keys = {
        "photo",        "camera",  "music",   "video",       "dlna",  "lumomirror",    "document",
        "web",          "setting", "lumoair", "cloud_video", "map",   "cloud_storage", "tv",
        "split_screen", "lumora",  "comment", "update",      "news",  "messages",      "sketch",
        "aircontrol",   "airdisk", "game",    "airsetup",    "radio", "help"};
    return keys;
}

// The record is handed over as a default, not written with setObject as the update does. Callers
// pass the key, so several kinds can each have a record of the same shape.
void ZKSchemaBaseInfo::registerAppInfoSchema(const std::string& key) {
    plat::Value record(Json::objectValue);
    record["schema_version"] = "4";
    // Stands in until setSchemaInfoObject writes an address under the same member name.
    record["mac_address"] = "Unknown_mac_address";
    record["os_type"] = "ios";
    record["os_version"] = systemVersion();
    record["manufacturer"] = "Apple";
    record["model"] = readableDeviceModel();
    record["app_version"] = appVersion();
    auto [width, height] = screenSize();
    record["resolution"]["width"] = sixDecimals(width);
    record["resolution"]["height"] = sixDecimals(height);
    // Texts, not numbers, in the same shape that the position callback writes later, so a reader
    // handles both alike.
    record["location"]["latitude"] = "0.0";
    record["location"]["longitude"] = "0.0";
    record["language"] = language();
    record["country"] = country();
    record["time_zone"] = timeZone();
    record["app_id"] = bundleID();
    record["use_time"] = useTimeDictionary();
    record["use_count"] = useCountDictionary();
    plat::Value defaults(Json::objectValue);
    // registerDefaults takes a dictionary of keys, so the record is wrapped under its own key
    // first.
    defaults[key] = record;
    auto& standard = plat::UserDefaults::standard();
    standard.registerDefaults(defaults);
    standard.synchronize();
}

// Members not named here keep their stored values, among them "mac_address", "location", "model",
// "resolution" and both counter tables. Resetting one of the tables here would lose the counts at
// each start.
void ZKSchemaBaseInfo::updateLumoraAppInfoSchema(const std::string& key) {
    auto& standard = plat::UserDefaults::standard();
    auto stored = standard.objectForKey(key);
    // Without a stored object the update starts from an empty one, and the result then holds just
    // the members written below.
    plat::Value record = stored && stored->isObject() ? *stored : plat::Value(Json::objectValue);
    auto regid = standard.stringForKey("regid");
    record["schema_version"] = "4";
    record["os_version"] = systemVersion();
    record["app_version"] = appVersion();
    record["language"] = language();
    record["country"] = country();
    record["time_zone"] = timeZone();
    record["app_id"] = bundleID();
    // When no "regid" is stored, a value from an earlier update stays in the record; it is not
    // removed.
    if (regid) {
        record["regid"] = *regid;
    }
    standard.setObject(record, key);
    standard.synchronize();
}

// Multiplies the size reported by the device by its scale: 375 x 667 at scale 2 gives 750 x 1334.
// The order is width, then height, which registerAppInfoSchema relies on when it unpacks the pair.
std::pair<double, double> ZKSchemaBaseInfo::screenSize() {
    const auto& device = plat::DeviceInfo::shared();
    auto size = device.screenSize();
    double scale = device.screenScale();
    return {size.width * scale, size.height * scale};
}

std::string ZKSchemaBaseInfo::systemVersion() {
    return plat::DeviceInfo::shared().systemVersion();
}

std::string ZKSchemaBaseInfo::readableDeviceModel() {
    return readableMachineString();
}

std::string ZKSchemaBaseInfo::appVersion() {
    return infoString("CFBundleShortVersionString", "Unknown_version");
}

std::string ZKSchemaBaseInfo::language() {
    return orUnknown(plat::DeviceInfo::shared().language(), "Unknown_language");
}

// An absent country is turned into an empty text first, so that absent and empty both end as
// "Unknown_country".
std::string ZKSchemaBaseInfo::country() {
    return orUnknown(plat::DeviceInfo::shared().country().value_or(""), "Unknown_country");
}

std::string ZKSchemaBaseInfo::timeZone() {
    return orUnknown(plat::DeviceInfo::shared().timeZoneName(), "Unknown_timezone");
}

std::string ZKSchemaBaseInfo::bundleID() {
    return infoString("CFBundleIdentifier", "Unknown_bundleID");
}

// Starts with a decimal text, while the counts start with "0". Both are texts, so code that adds
// to them has to convert first.
plat::Value ZKSchemaBaseInfo::useTimeDictionary() {
    return table("0.0");
}

plat::Value ZKSchemaBaseInfo::useCountDictionary() {
    return table("0");
}

// The placeholder is not in the name table, so readableMachineString passes "Unknown_machine"
// through unchanged.
std::string ZKSchemaBaseInfo::machine() {
    return orUnknown(plat::DeviceInfo::shared().machine(), "Unknown_machine");
}

std::string ZKSchemaBaseInfo::model() {
    // The kernel's name for the computer's model.
    std::ifstream file("/sys/devices/virtual/dmi/id/product_name");
    std::string text;
    // Reads the first line without its line end. If the file cannot be opened the read fails and
    // text stays empty, which gives "Unknown_model", so no separate check is needed.
    std::getline(file, text);
    return orUnknown(text, "Unknown_model");
}

std::string ZKSchemaBaseInfo::readableMachineString() {
    return machineName(machine());
}

std::string ZKSchemaBaseInfo::readableModelString() {
    return modelName(model());
}

// Looks up the exact identifier, with case and comma: "iPhone7,2" gives "iPhone 6". Different
// identifiers can share a name, as "iPad2,1" and "iPad2,4" do, so the result cannot be turned back
// into the identifier.
std::string ZKSchemaBaseInfo::machineName(const std::string& machine) {
    static const std::map<std::string, std::string> names = {
        {"iPhone1,1", "iPhone 1G"},
        {"iPhone1,2", "iPhone 3G"},
        {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4"},
        {"iPhone3,3", "Verizon iPhone 4"},
        {"iPhone4,1", "iPhone 4S"},
        {"iPhone5,1", "iPhone 5 (GSM)"},
        {"iPhone5,2", "iPhone 5 (GSM+CDMA)"},
        {"iPhone5,3", "iPhone 5c (GSM)"},
        {"iPhone5,4", "iPhone 5c (GSM+CDMA)"},
        {"iPhone6,1", "iPhone 5s (GSM)"},
        {"iPhone6,2", "iPhone 5s (GSM+CDMA)"},
        {"iPhone7,1", "iPhone 6 Plus"},
        {"iPhone7,2", "iPhone 6"},
        {"iPod1,1", "iPod Touch 1G"},
        {"iPod2,1", "iPod Touch 2G"},
        {"iPod3,1", "iPod Touch 3G"},
        {"iPod4,1", "iPod Touch 4G"},
        {"iPod5,1", "iPod Touch 5G"},
        {"iPad1,1", "iPad"},
        {"iPad2,1", "iPad 2 (WiFi)"},
        {"iPad2,4", "iPad 2 (WiFi)"},
        {"iPad2,2", "iPad 2 (GSM)"},
        {"iPad2,3", "iPad 2 (CDMA)"},
        {"iPad2,5", "iPad Mini (WiFi)"},
        {"iPad2,6", "iPad Mini (GSM)"},
        {"iPad2,7", "iPad Mini (GSM+CDMA)"},
        {"iPad3,1", "iPad 3 (WiFi)"},
        {"iPad3,2", "iPad 3 (GSM+CDMA)"},
        {"iPad3,3", "iPad 3 (GSM)"},
        {"iPad3,4", "iPad 4 (WiFi)"},
        {"iPad3,5", "iPad 4 (GSM)"},
        {"iPad3,6", "iPad 4 (GSM+CDMA)"},
        {"iPad4,1", "iPad Air (WiFi)"},
        {"iPad4,2", "iPad Air (Cellular)"},
        {"iPad4,3", "iPad Air (Cellular)"},
        {"iPad4,4", "iPad mini 2G (WiFi)"},
        {"iPad4,5", "iPad mini 2G (Cellular)"},
        {"iPad4,6", "iPad mini 2G (Cellular)"},
        {"i386", "iOS Simulator"},
        {"x86_64", "iOS Simulator"},
    };
    // An identifier outside the table is returned unchanged, so a newer device is still reported
    // by its raw name, and adding an entry later changes what is reported for it.
    auto found = names.find(machine);
    return found == names.end() ? machine : found->second;
}

// Works like machineName, but for computer models: "iMac14,2" gives "iMac27 2013", and
// "MacBookPro11,2" and "MacBookPro11,3" share one name. The table is built at the first call and
// kept for later ones.
std::string ZKSchemaBaseInfo::modelName(const std::string& model) {
    static const std::map<std::string, std::string> names = {
        {"iMac15,1", "iMac21.5 2014"},
        {"iMac14,1", "iMac21.5 2013"},
        {"iMac14,2", "iMac27 2013"},
        {"iMac13,1", "iMac21.5 2012"},
        {"iMac13,2", "iMac27 2012"},
        {"iMac12,1", "iMac21.5 2011"},
        {"iMac12,2", "iMac27 2011"},
        {"iMac11,2", "iMac21.5 2010"},
        {"iMac11,3", "iMac27 2010"},
        {"iMac11,1", "iMac27 2009"},
        {"iMac10,1", "iMac late 2009"},
        {"iMac9,1", "iMac 2009"},
        {"iMac8,1", "iMac 2008"},
        {"iMac7,1", "iMac 2007"},
        {"iMac5,1", "iMac 2006"},
        {"iMac5,2", "iMac 2006CD"},
        {"MacBookPro11,1", "MacbookProRetina13 late 2013/mid 2014"},
        {"MacBookPro10,2", "MacbookProRetina13 late 2012/early 2013"},
        {"MacBookPro9,2", "MacbookPro13 mid 2012"},
        {"MacBookPro8,1", "MacbookPro13 2011"},
        {"MacBookPro7,1", "MacbookPro13 2010"},
        {"MacBookPro5,5", "MacbookPro13 2009"},
        {"MacBookPro11,2", "MacbookProRetina15 late 2013/mid 2014"},
        {"MacBookPro11,3", "MacbookProRetina15 late 2013/mid 2014"},
        {"MacBookPro10,1", "MacbookPro15 2012/13"},
        {"MacBookPro9,1", "MacbookPro15 2012"},
        {"MacBookPro8,2", "MacbookPro15 2011"},
        {"MacBookPro6,2", "MacbookPro15 2010"},
        {"MacBookPro6,1", "MacbookPro15 2010"},
        {"MacBookPro5,3", "MacbookPro15 2009"},
        {"MacBookPro5,1", "MacbookPro15 2008"},
        {"MacBookPro8,3", "MacbookPro17 2011"},
        {"MacBookPro5,2", "MacbookPro17 2009"},
        {"MacBook7,1", "Macbook 2010"},
        {"MacBook6,1", "Macbook mid 2009"},
        {"MacBook5,2", "Macbook early 2009"},
        {"MacBook5,1", "Macbook 2008"},
        {"MacBookAir6,2", "MacbookAir13 2013/early 2014"},
        {"MacBookAir6,1", "MacbookAir11 2013/early 2014"},
        {"MacBookAir5,2", "MacbookAir13 2012"},
        {"MacBookAir5,1", "MacbookAir11 2012"},
        {"MacBookAir4,2", "MacbookAir13 2011"},
        {"MacBookAir4,1", "MacbookAir11 2011"},
        {"MacBookAir3,2", "MacbookAir13 2010"},
        {"MacBookAir3,1", "MacbookAir11 2010"},
        {"MacBookAir2,1", "MacbookAir13 2008/09"},
        {"MacBookAir1,1", "MacbookAir13 2008"},
    };
    // find is used rather than operator[], which would need a table that can change and would
    // insert an empty name for each unknown model. An unknown model comes back as given,
    // "Unknown_model" included.
    auto found = names.find(model);
    return found == names.end() ? model : found->second;
}
