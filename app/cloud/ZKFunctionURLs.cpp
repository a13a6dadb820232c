/*
 * Assembles addresses in steps: value getters read the receiver, the app-information record or the
 * device, basicPairs() and buildQueryPath() turn the values into a query string, fill() puts it
 * into a page pattern, and URLNoEscapeWithUTF8String() escapes and parses the whole. Values are
 * escaped as components first and the full text afterwards; the second pass leaves "%XX" alone, so
 * "A&B" becomes "A%26B" once and stays so. The older builders take their values as texts instead
 * and place them by the keys written in the pattern. A fact missing from the receiver or the
 * record becomes a placeholder word, not an error.
 */
#include "app/cloud/ZKFunctionURLs.h"

#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/receivers/ZKScreenDevice.h"
#include "platform/core/Assert.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

namespace {

// Gives the placeholder when the record is not an object, lacks the key or holds something other
// than a string there. An entry that is an empty string is returned as it is.
std::string appInfoEntry(const plat::Value& appinfo, const char* key, const char* placeholder) {
    if (appinfo.isObject() && appinfo.isMember(key) && appinfo[key].isString()) {
        return appinfo[key].asString();
    }
    return placeholder;
}

// Only a missing value is replaced; a present but empty text is kept.
std::string orPlaceholder(const std::optional<std::string>& value, const char* placeholder) {
    return value ? *value : placeholder;
}

// std::isxdigit() is undefined for negative arguments other than EOF, and bytes from 0x80 up are
// negative where char is signed; the cast rules that out.
bool isHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Replaces each "%@" of the pattern with the next value.
std::string fill(const std::string& pattern, const std::vector<std::string>& values) {
    // The scan runs over the pattern alone, so a "%@" inside an inserted value is not replaced in
    // its turn. When the values run out, a further "%@" is copied as plain text; surplus values
    // are ignored.
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 2, "%@") == 0 && next < values.size()) {
            out += values[next++];
            // Skips the "@"; the loop's own step has only moved past one character.
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Filling comes before escaping, so the escaping pass also covers inserted values that were not
// escaped as components, such as the host or the locale.
std::optional<plat::URL> pageURL(const std::string& pattern, const std::vector<std::string>& values) {
    return ZKFunctionURLs::URLNoEscapeWithUTF8String(fill(pattern, values));
}

// The older builders: the first "%@" is the root, every other one takes the value of the key
// written just before it.
std::optional<plat::URL> olderURL(const std::string& pattern, const std::map<std::string, std::string>& arguments) {
    // fill() hands out values by position, so this list must line up one to one with the
    // placeholders in the pattern, starting with the root.
    std::vector<std::string> values{ZKFunctionURLs::siteString()};
    for (size_t at = pattern.find("%@", 0); at != std::string::npos; at = pattern.find("%@", at + 2)) {
        // Passes over the root's "%@" at position 0, whose value is already in the list. A later
        // placeholder has to follow "=" directly: one that did not would get no value here and
        // shift the values after it by one place.
        if (at < 2 || pattern[at - 1] != '=') {
            continue;
        }
        // The key is the text between the last "?" or "&" and the "=". In "%@/p?&al=%@" the second
        // "%@" is at 9 and the "=" at 8, so start is 6 and the key is the two characters "al".
        size_t start = pattern.find_last_of("?&", at - 1) + 1;
        std::string key = pattern.substr(start, at - 1 - start);
        // The values for al and tt come from the device, so callers need not put them into the
        // arguments.
        if (key == "al") {
            values.push_back(ZKFunctionURLs::localeString());
        } else if (key == "tt") {
            values.push_back(ZKFunctionURLs::phoneOrTablet());
        } else {
            auto found = arguments.find(key);
            // A key without an argument is sent with an empty value, as in "aa=". It still gets
            // its entry in the list, which keeps the later positions right.
            values.push_back(ZKFunctionURLs::escapeQueryComponent(found == arguments.end() ? "" : found->second));
        }
    }
    return pageURL(pattern, values);
}

std::optional<plat::URL> olderURL(const std::string& pattern, const std::string& dongle, const std::string& dongleId,
                                  const std::string& app, const std::string& version) {
    // Binds the four texts to their query keys. Keys are looked up from the pattern's side, so a
    // text whose key the pattern lacks is dropped.
    return olderURL(pattern, {{"ac", dongle}, {"da", dongleId}, {"aa", app}, {"av", version}});
}

// The setting that names the site's host: the test one in the URL debug mode.
plat::SettingKey siteHostKey() {
    // siteString() and missingSiteSetting() both choose their setting through here, so the host
    // that is checked is the one that is used, as long as the mode does not change in between.
    const bool debug = plat::UserDefaults::standard().boolForKey(kZKIsURLDebugMode);
    return debug ? plat::SettingKeys::cloudTestHost : plat::SettingKeys::cloudHost;
}

}  // namespace

// Has no slash at the end, because the page patterns write one after their first "%@". With an
// unset host only the scheme is left.
std::string ZKFunctionURLs::siteString() {
    return "http://" + plat::Settings::shared().string(siteHostKey());
}

std::optional<std::string> ZKFunctionURLs::missingSiteSetting() {
    // The key is fetched once, so the setting tested and the name returned belong together. An
    // empty text counts as not set.
    const auto key = siteHostKey();
    if (!plat::Settings::shared().string(key).empty()) {
        return std::nullopt;
    }
    return std::string(key.name());
}

std::optional<plat::URL> ZKFunctionURLs::siteURL() {
    return plat::URL::parse(siteString());
}

std::string ZKFunctionURLs::schemaPushBaseURLString() {
    return "http://" + plat::Settings::shared().string(plat::SettingKeys::schemaPushHost) + "/";
}

std::optional<plat::URL> ZKFunctionURLs::schemaPushBaseURL() {
    return URLNoEscapeWithUTF8String(schemaPushBaseURLString());
}

std::optional<plat::URL> ZKFunctionURLs::URLNoEscapeWithUTF8String(const std::string& text) {
    return plat::URL::parse(escapeURLText(text));
}

// Cuts the text at each existing "%XX": the run before it is escaped, the three characters are
// copied unchanged. "a b%20c" is put together from "a%20b", "%20" and "c". A "%" without two hex
// digits after it stays in its run and is treated like the other characters there.
std::string ZKFunctionURLs::escapeURLText(const std::string& text) {
    std::string out;
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The length is tested before the two characters ahead are read, so "%4" at the very end
        // of a text does not count as an escape.
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out +=
                plat::URL::percentEscape(std::string_view(text).substr(run, i - run), plat::URL::kLegalURLCharacters);
            out += text.substr(i, 3);
            // Moves to the last digit of the escape. With "%20" at 3, i becomes 5 and the next run
            // starts at 6, where the loop goes on.
            i += 2;
            run = i + 1;
        }
    }
    // Adds what follows the last escape, or the whole text when there was none.
    out += plat::URL::percentEscape(std::string_view(text).substr(run), plat::URL::kLegalURLCharacters);
    return out;
}

// "%" is escaped too, unlike in escapeURLText() where it may open an escape. A value with the
// literal text "%41" becomes "%2541" and is "%41" again once decoded.
std::string ZKFunctionURLs::escapeQueryComponent(const std::string& text) {
    return plat::URL::percentEscape(text, plat::URL::kUnreservedCharacters);
}

// The identity is the record's "mac_address" entry. It is sent as aa to the cloud pages and as app
// in the dongle-info path.
std::string ZKFunctionURLs::appIdentity(const plat::Value& appinfo) {
    return appInfoEntry(appinfo, "mac_address", "UNKNOWN_IDEVICE");
}

std::string ZKFunctionURLs::appVersion(const plat::Value& appinfo) {
    return appInfoEntry(appinfo, "app_version", "UNKNOWN_APPVERSION");
}

std::string ZKFunctionURLs::appLanguage(const plat::Value& appinfo) {
    return appInfoEntry(appinfo, "language", "UNKNOWN_LANGUAGE");
}

std::string ZKFunctionURLs::deviceOS(const plat::Value& appinfo) {
    return appInfoEntry(appinfo, "os_type", "UNKNOWN_IDEVICE_OS");
}

// A null receiver and a receiver without a name give the same placeholder, so the page that gets
// it cannot tell the two cases apart.
std::string ZKFunctionURLs::dongleHostName(const Device& device) {
    return orPlaceholder(device ? device->displayName() : std::nullopt, "UNKNOWN_DONGLE");
}

std::string ZKFunctionURLs::dongleIdentity(const Device& device) {
    return orPlaceholder(device ? device->objectForKey("deviceid") : std::nullopt, "UNKNOWN_DONGLE_ID");
}

std::string ZKFunctionURLs::dongleIpAddress(const Device& device) {
    return orPlaceholder(device ? device->ipAddress() : std::nullopt, "UNKNOWN_DONGLE_IP");
}

std::string ZKFunctionURLs::localeString() {
    return orPlaceholder(plat::DeviceInfo::shared().country(), "UNKNOWN_LOCALE");
}

std::string ZKFunctionURLs::phoneOrTablet() {
    return plat::DeviceInfo::shared().idiom() == plat::UserInterfaceIdiom::pad ? "tb" : "ph";
}

// Maps the receiver's class, and for a generic one also its model and remote host, to the word
// sent as type. The first match decides, so the order of the tests matters. No receiver, an
// unlisted class and an unlisted family all end as "lumora".
std::string ZKFunctionURLs::dongleType(const Device& device) {
    if (!device) {
        return "lumora";
    }
    if (device->isKindOfClass(ZKGenericDevice::kClassName)) {
        // The model outranks the remote host: a "lumora-lite" gives "lumoralite" whatever family
        // its host reports.
        if (device->deviceModel() == "lumora-lite") {
            return "lumoralite";
        }
        auto generic = std::dynamic_pointer_cast<ZKGenericDevice>(device);
        // The cast and the remote host can each come out null. family then has no value, which
        // compares unequal to both names below, and the result is "lumora".
        const auto& host = generic ? generic->remoteHost() : nullptr;
        auto family = host ? host->family() : std::nullopt;
        if (family == "lumorapro") {
            return "lumorapro";
        }
        if (family == "lumora") {
            static const std::map<std::string, std::string> kByType{
                {"car", "lumoracar"}, {"music", "lumoramusic"}, {"lite", "lumoralite"}};
            // host is not null here, since only a host can have supplied the family. The type
            // "car" gives "lumoracar"; a missing or unlisted type gives plain "lumora".
            auto found = kByType.find(host->type().value_or(""));
            return found == kByType.end() ? "lumora" : found->second;
        }
        return "lumora";
    }
    if (device->isKindOfClass(ZKChromecastDevice::kClassName)) {
        return "chromecast";
    }
    if (device->isKindOfClass(ZKDemoDevice::kClassName)) {
        return "demo";
    }
    if (device->isKindOfClass(ZKScreenDevice::kClassName)) {
        return "android";
    }
    return "lumora";
}

// Only the values are escaped; keys are written as they are and so must be plain words. {{"type",
// "demo"}, {"app", "a&b"}} gives "type=demo&app=a%26b", and an empty list gives an empty text.
std::string ZKFunctionURLs::buildQueryPath(const QueryPairs& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        if (!out.empty()) {
            out += "&";
        }
        out += key + "=" + escapeQueryComponent(value);
    }
    return out;
}

std::string ZKFunctionURLs::parametersBasic(const Device& device, const plat::Value& appinfo) {
    return buildQueryPath(basicPairs(device, appinfo));
}

std::string ZKFunctionURLs::parametersBasicWithLocale(const Device& device, const plat::Value& appinfo) {
    auto pairs = basicPairs(device, appinfo);
    pairs.insert(pairs.begin(), {"al", localeString()});
    return buildQueryPath(pairs);
}

std::string ZKFunctionURLs::parametersFull(const Device& device, const plat::Value& appinfo) {
    auto pairs = basicPairs(device, appinfo);
    // Both pairs go in as one list and keep their order, so the query reads tt, al, os, ac, da,
    // type, aa, av.
    pairs.insert(pairs.begin(), {{"tt", phoneOrTablet()}, {"al", localeString()}});
    return buildQueryPath(pairs);
}

ZKFunctionURLs::QueryPairs ZKFunctionURLs::basicPairs(const Device& device, const plat::Value& appinfo) {
    // ac, da and type describe the receiver, while os, aa and av come from the app-information
    // record. None of them is left out when unknown, so the set of keys stays the same.
    return {{"os", deviceOS(appinfo)},    {"ac", dongleHostName(device)}, {"da", dongleIdentity(device)},
            {"type", dongleType(device)}, {"aa", appIdentity(appinfo)},   {"av", appVersion(appinfo)}};
}

// The query string arrives escaped, but af is inserted as it is and must be a plain word. The
// result is still text: the callers pass it through URLNoEscapeWithUTF8String().
std::string ZKFunctionURLs::helpURLString(const std::string& af, const Device& device, const plat::Value& appinfo) {
    return fill("%@/help.php?af=%@&%@", {siteString(), af, parametersFull(device, appinfo)});
}

std::string ZKFunctionURLs::infoURLString(const std::string& af, const Device& device, const plat::Value& appinfo) {
    return fill("%@/info.php?af=%@&%@", {siteString(), af, parametersFull(device, appinfo)});
}

std::string ZKFunctionURLs::jsonURLString(const std::string& af, const Device& device, const plat::Value& appinfo) {
    return fill("%@/test.php?af=%@&%@", {siteString(), af, parametersFull(device, appinfo)});
}

// Takes the script name as a further value, for a page that has no family of its own.
std::string ZKFunctionURLs::namedPage(const std::string& page, const std::string& af, const Device& device,
                                      const plat::Value& appinfo) {
    return fill("%@/%@?af=%@&%@", {siteString(), page, af, parametersFull(device, appinfo)});
}

std::string ZKFunctionURLs::defaultURLString(const std::string& af, const Device& device, const plat::Value& appinfo) {
    return fill("%@/webdefault.php?af=%@&%@", {siteString(), af, parametersFull(device, appinfo)});
}

// Each use defines one public method: family names the text builder to call and af the word that
// builder gets. The signature must match the declaration in the header, so a new page needs a line
// in both places.
#define ZK_FAMILY_PAGE(method, family, af)                                                              \
    std::optional<plat::URL> ZKFunctionURLs::method(const Device& device, const plat::Value& appinfo) { \
        return URLNoEscapeWithUTF8String(family(af, device, appinfo));                                  \
    }

// This one calls helpURLString("lumora", device, appinfo), then escapes and parses the text.
ZK_FAMILY_PAGE(lumoraHelpURLWithDevice, helpURLString, "lumora")
ZK_FAMILY_PAGE(dlnaHelpURLWithDevice, helpURLString, "dlna")
ZK_FAMILY_PAGE(lumoairHelpURLWithDevice, helpURLString, "lumoair")
ZK_FAMILY_PAGE(dlnaSupportURLWithDevice, infoURLString, "dlna")
ZK_FAMILY_PAGE(lumoairSupportURLWithDevice, infoURLString, "lumoair")
ZK_FAMILY_PAGE(dlnaJSONSupportURLWithDevice, jsonURLString, "dlna")
ZK_FAMILY_PAGE(lumoairJSONSupportURLWithDevice, jsonURLString, "lumoair")
ZK_FAMILY_PAGE(webEntryURLWithDevice, defaultURLString, "web")
ZK_FAMILY_PAGE(cloudVideoURLWithDevice, defaultURLString, "cloudvideo")
ZK_FAMILY_PAGE(newsURLWithDevice, defaultURLString, "news")
ZK_FAMILY_PAGE(mapURLWithDevice, defaultURLString, "map")
ZK_FAMILY_PAGE(tvURLWithDevice, defaultURLString, "tv")
ZK_FAMILY_PAGE(commentURLWithDevice, defaultURLString, "comment")
ZK_FAMILY_PAGE(updateURLWithDevice, defaultURLString, "update")
#undef ZK_FAMILY_PAGE

std::optional<plat::URL> ZKFunctionURLs::socialityURLWithDevice(const Device& device, const plat::Value& appinfo) {
    return URLNoEscapeWithUTF8String(namedPage("social_page.php", "social", device, appinfo));
}

std::optional<plat::URL> ZKFunctionURLs::helpURLWithDevice(const Device&, const plat::Value& appinfo) {
    // The language does not pass through buildQueryPath(), so it is escaped here.
    return pageURL("%@/download_qsg.php?&l=%@", {siteString(), escapeQueryComponent(appLanguage(appinfo))});
}

std::optional<plat::URL> ZKFunctionURLs::radioURL(const std::string& text, const Device& device,
                                                  const plat::Value& appinfo) {
    return pageURL("%@/liveradio.php?af=radio&u=%@&%@", {siteString(), text, parametersFull(device, appinfo)});
}

std::optional<plat::URL> ZKFunctionURLs::commentResponseURLWithDevice(const Device& device,
                                                                      const plat::Value& appinfo) {
    return pageURL("%@/upgrade/lumora/appupgrade/cmmt_notice.php?af=comment&%@",
                   {siteString(), parametersBasic(device, appinfo)});
}

std::optional<plat::URL> ZKFunctionURLs::lumoraingAdvertisementURLWithDevice(const Device& device,
                                                                             const plat::Value& appinfo) {
    return pageURL("%@/adver.php?af=adver&%@", {siteString(), parametersFull(device, appinfo)});
}

std::optional<plat::URL> ZKFunctionURLs::chromecastMoreSupportURLWithDevice(const Device& device,
                                                                            const plat::Value& appinfo) {
    return pageURL("%@/msg/lumovschrome.php?af=vstable&%@", {siteString(), parametersFull(device, appinfo)});
}

std::optional<plat::URL> ZKFunctionURLs::demoModeSupportURLWithDevice(const Device&, const plat::Value& appinfo) {
    // ac is the fixed word "demomode" where other pages send the receiver's name. The two record
    // values bypass buildQueryPath() and are therefore escaped one by one.
    return pageURL(
        "%@/msg/lumomore.php?ac=demomode&aa=%@&av=%@",
        {siteString(), escapeQueryComponent(appIdentity(appinfo)), escapeQueryComponent(appVersion(appinfo))});
}

// The receiver itself is the host. Without a receiver or an address, "UNKNOWN_DONGLE_IP" stands in
// the host's place, so a caller that needs a reachable page has to check the address first.
std::optional<plat::URL> ZKFunctionURLs::airControlURLWithDevice(const Device& device) {
    return pageURL("http://%@/rs232_ctrl.html", {dongleIpAddress(device)});
}

std::optional<plat::URL> ZKFunctionURLs::airDiskURLWithDevice(const Device& device) {
    return pageURL("http://%@/airdisk.html", {dongleIpAddress(device)});
}

std::optional<plat::URL> ZKFunctionURLs::airSetupURLWithDevice(const Device& device) {
    return pageURL("http://%@/websetting.html", {dongleIpAddress(device)});
}

std::optional<plat::URL> ZKFunctionURLs::airViewURLWithDevice(const Device& device) {
    return pageURL("http://%@/cbv.html", {dongleIpAddress(device)});
}

std::optional<plat::URL> ZKFunctionURLs::airControlURL(const std::optional<std::string>& ip) {
    // Has to hold before *ip is read, because reading an empty optional is undefined behaviour.
    ZK_ASSERT(ip, "ip should not be nil while getting airControlURL");
    return pageURL("http://%@/rs232_ctrl.html", {*ip});
}

std::optional<plat::URL> ZKFunctionURLs::airDiskURL(const std::optional<std::string>& ip) {
    ZK_ASSERT(ip, "ip should not be nil while getting airDiskURL");
    return pageURL("http://%@/airdisk.html", {*ip});
}

std::optional<plat::URL> ZKFunctionURLs::airSetupURL(const std::optional<std::string>& ip) {
    ZK_ASSERT(ip, "ip should not be nil while getting airSetupURL");
    return pageURL("http://%@/websetting.html", {*ip});
}

std::string ZKFunctionURLs::appInfoPathWithDevice(const Device& device, const plat::Value&) {
    // The path has no leading slash, since the schema-push base already ends with one.
    return escapeURLText("appinfo_rx.php?" +
                         buildQueryPath({{"type", dongleType(device)}, {"dongle", dongleIdentity(device)}}));
}

std::string ZKFunctionURLs::dongleInfoPathWithDevice(const Device& device, const plat::Value& appinfo) {
    return escapeURLText("dongleinfo_rx.php?" +
                         buildQueryPath({{"type", dongleType(device)}, {"app", appIdentity(appinfo)}}));
}

std::string ZKFunctionURLs::webVideoPathWithDevice(const Device& device, const plat::Value&) {
    return escapeURLText("webvideo_rx.php?" + buildQueryPath({{"type", dongleType(device)}}));
}

std::string ZKFunctionURLs::webVideoReportPathWithDevice(const Device&, const plat::Value&) {
    return "videoreport_rx.php";
}

std::optional<plat::URL> ZKFunctionURLs::facebookShareVideoURLviaQOVLA(const plat::URL& video,
                                                                       const std::string& title) {
    // One copy of the site text serves both the address and its base, so the two cannot name
    // different hosts if the setting changes meanwhile.
    std::string root = siteString();
    // The video's address is escaped whole: "v?x=1&y=2" becomes "v%3Fx%3D1%26y%3D2", so its "&"
    // does not end the next value. That also makes a later pass over the full text unnecessary for
    // these two values.
    std::string text = fill("%@/fb/video.php?next=%@&title=%@",
                            {root, escapeQueryComponent(video.absoluteString()), escapeQueryComponent(title)});
    auto base = plat::URL::parse(root + "/fb/video.php");
    // The text begins with the site and so does not need the base to be complete; when the base
    // does not parse, the text is parsed alone.
    return base ? plat::URL::parse(text, *base) : plat::URL::parse(text);
}

std::string ZKFunctionURLs::localSupportDirectoryPath() {
    auto path = plat::paths::applicationSupport();
    std::error_code ignored;
    // The overload with an error code does not throw when the file system refuses, and a directory
    // that already exists is no error. The path is returned in either case, so it does not prove
    // that the directory is there.
    std::filesystem::create_directories(path, ignored);
    return path.string();
}

// The pattern alone decides which of the four texts are sent and in what order, because olderURL()
// looks each one up by its key. That is why chromecastMoreSupportURL can have tt before da without
// any change to the code.
#define ZK_OLDER_PAGE(method, pattern)                                                                      \
    std::optional<plat::URL> ZKFunctionURLs::method(const std::string& dongle, const std::string& dongleId, \
                                                    const std::string& app, const std::string& version) {   \
        return olderURL(pattern, dongle, dongleId, app, version);                                           \
    }

// The values become the site, al, ac, da and aa. There is no "av" in this pattern, so the version
// is accepted but not sent.
ZK_OLDER_PAGE(lumoraHelpURL, "%@/help.php?&os=ios&af=lumora&al=%@&ac=%@&da=%@&aa=%@")
ZK_OLDER_PAGE(dlnaHelpURL, "%@/help.php?&os=ios&af=dlna&al=%@&ac=%@&da=%@&aa=%@")
ZK_OLDER_PAGE(lumoairHelpURL, "%@/help.php?&os=ios&af=lumoair&al=%@&ac=%@&da=%@&aa=%@")
ZK_OLDER_PAGE(dlnaSupportURL, "%@/info.php?&os=ios&af=dlna&al=%@&ac=%@&da=%@&aa=%@")
ZK_OLDER_PAGE(lumoairSupportURL, "%@/info.php?&os=ios&af=lumoair&al=%@&ac=%@&da=%@&aa=%@")
ZK_OLDER_PAGE(localeHelpURL, "%@/webdefault.php?&os=ios&af=web&al=%@&ac=%@&da=%@&aa=%@&tt=%@")
ZK_OLDER_PAGE(dlnaJSONSupportURL, "%@/test.php?&os=ios&af=dlna&al=%@&ac=%@&da=%@&aa=%@&tt=%@")
ZK_OLDER_PAGE(lumoairJSONSupportURL, "%@/test.php?&os=ios&af=lumoair&al=%@&ac=%@&da=%@&aa=%@&tt=%@")
ZK_OLDER_PAGE(cloudVideoURL, "%@/webdefault.php?&os=ios&af=cloudvideo&al=%@&ac=%@&da=%@&aa=%@&tt=%@")
ZK_OLDER_PAGE(newsURL, "%@/webdefault.php?&os=ios&af=news&al=%@&ac=%@&da=%@&aa=%@&tt=%@")
ZK_OLDER_PAGE(socialityURL, "%@/social_page.php?&os=ios&af=social&al=%@&ac=%@&da=%@&aa=%@&av=%@&tt=%@")
ZK_OLDER_PAGE(mapURL, "%@/webdefault.php?&os=ios&af=map&al=%@&ac=%@&da=%@&aa=%@&tt=%@")
ZK_OLDER_PAGE(tvURL, "%@/webdefault.php?&os=ios&af=tv&al=%@&ac=%@&da=%@&aa=%@&tt=%@")
ZK_OLDER_PAGE(commentURL, "%@/webdefault.php?&os=ios&af=comment&al=%@&ac=%@&da=%@&aa=%@&av=%@&tt=%@")
ZK_OLDER_PAGE(updateURL, "%@/webdefault.php?&os=ios&af=update&al=%@&ac=%@&da=%@&aa=%@&av=%@&tt=%@")
ZK_OLDER_PAGE(commentResponseURL, "%@/upgrade/lumora/appupgrade/cmmt_notice.php?&af=comment&ac=%@&da=%@&aa=%@")
ZK_OLDER_PAGE(chromecastMoreSupportURL,
              "%@/msg/lumovschrome.php?&al=%@&ac=%@&tt=%@&af=vstable&os=ios&da=%@&aa=%@&av=%@")
#undef ZK_OLDER_PAGE

std::optional<plat::URL> ZKFunctionURLs::lumoraingAdvertisementURL(const std::string& dongle,
                                                                   const std::string& dongleId,
                                                                   const std::string& app) {
    // The pattern has no "av", so the empty version passed here is not looked up.
    return olderURL("%@/adver.php?os=ios&af=adver&al=%@&ac=%@&da=%@&aa=%@", dongle, dongleId, app, "");
}

std::optional<plat::URL> ZKFunctionURLs::demoModeSupportURLViaApp(const std::string& app, const std::string& version) {
    // ac is literal text in this pattern, not a placeholder, so only aa and av need arguments.
    return olderURL("%@/msg/lumomore.php?&ac=demomode&aa=%@&av=%@", {{"aa", app}, {"av", version}});
}
