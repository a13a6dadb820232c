/*
 * Answers questions about the device from three sources in turn: a pinned value, then settings or
 * the host system, then a fixed default. Every public member function except the two static ones
 * takes the instance's mutex for its whole body, so none of them may call another, as the mutex is
 * not recursive. Host facts are looked up again on each call; only the vendor UUID is remembered
 * once read. Language and country share one path, which parses the locale variables in order until
 * one yields the wanted part.
 */
#include "platform/foundation/DeviceInfo.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ReplaceableShared.h"
#include "platform/foundation/Settings.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace plat {

namespace {

// Searched from first to last, so an earlier variable wins over a later one.
constexpr const char* kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

ReplaceableShared<DeviceInfo>& sharedSlot() {
    static ReplaceableShared<DeviceInfo> info;
    return info;
}

struct Locale {
    std::optional<std::string> language;
    std::optional<std::string> country;
};

// The characters pass as unsigned char because the ctype functions are undefined for negative
// values. An empty text passes the test, so callers check the length as well.
bool allOf(const std::string& text, int (*test)(int)) {
    return std::all_of(text.begin(), text.end(), [test](unsigned char c) { return test(c) != 0; });
}

// "zh_TW.UTF-8@stroke" -> zh, TW. "C" and "POSIX" name no language.
Locale parseLocale(std::string text) {
    // LANGUAGE may hold a list such as "de:fr"; only its first entry counts.
    text = text.substr(0, text.find(':'));
    text = text.substr(0, text.find_first_of(".@"));
    Locale locale;
    auto separator = text.find_first_of("_-");
    std::string language = text.substr(0, separator);
    std::transform(language.begin(), language.end(), language.begin(), ::tolower);
    // The length limits are what turn away "C" (one letter) and "POSIX" (five).
    if (language.size() >= 2 && language.size() <= 3 && allOf(language, ::isalpha)) {
        locale.language = language;
    }
    // A region counts only beside a valid language. It is two letters, as in "pt_BR", or three
    // digits, as in "es_419".
    if (separator != std::string::npos && locale.language) {
        std::string region = text.substr(separator + 1);
        std::transform(region.begin(), region.end(), region.begin(), ::toupper);
        if ((region.size() == 2 && allOf(region, ::isalpha)) || (region.size() == 3 && allOf(region, ::isdigit))) {
            locale.country = region;
        }
    }
    return locale;
}

// Tries each variable until pick finds its part, skipping unset and empty ones. Language and
// country may thus come from different variables: LANGUAGE=de with LANG=en_US gives "de" and "US"
// when the two between them are unset.
template <typename Pick>
std::optional<std::string> fromLocaleVariables(Pick pick) {
    for (const char* name : kLocaleVariables) {
        const char* value = std::getenv(name);
        if (value && *value) {
            if (auto found = pick(parseLocale(value))) {
                return found;
            }
        }
    }
    return std::nullopt;
}

// Gives an empty text for a file that cannot be read, so callers treat missing and empty files
// alike. Trailing white space goes too, including the carriage return of a CRLF line.
std::string firstLine(const std::string& path) {
    auto bytes = files::readFile(path);
    std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : "";
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    return text;
}

// Checks only the 8-4-4-4-12 layout of hex digits and dashes, in either case; the version and
// variant bits are not looked at.
bool isUUID(const std::string& text) {
    if (text.size() != 36) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

std::string randomUUID() {
    std::random_device device;
    uint8_t b[16];
    for (auto& byte : b) {
        byte = static_cast<uint8_t>(device());
    }
    // Marks the UUID as version 4 with the standard variant: the high half of byte 6 becomes 4,
    // and the top two bits of byte 8 become 10. A drawn 0xFF turns into 0x4F and 0xBF
    // respectively.
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

// The structure starts zeroed, so its fields read as empty texts if uname fails.
utsname hostSystem() {
    utsname name{};
    uname(&name);
    return name;
}

}  // namespace

DeviceInfo& DeviceInfo::shared() {
    return sharedSlot().get([] { return std::make_unique<DeviceInfo>(); });
}

void DeviceInfo::resetForTesting() {
    sharedSlot().replace();
}

std::string DeviceInfo::deviceName() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_deviceName) {
        return *m_deviceName;
    }
    char host[256] = {};
    // The last byte is held back and stays zero, which ends the text even when a long host name is
    // cut.
    gethostname(host, sizeof host - 1);
    return host;
}

std::string DeviceInfo::model() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_model.value_or("Linux");
}

std::string DeviceInfo::machine() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_machine ? *m_machine : std::string(hostSystem().machine);
}

UserInterfaceIdiom DeviceInfo::idiom() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_idiom) {
        return *m_idiom;
    }
    // A missing setting means pad, while a text that is neither "phone" nor "pad" means
    // unspecified.
    std::string idiom = Settings::shared().string(plat::SettingKeys::idiom, "pad");
    return idiom == "phone" ? UserInterfaceIdiom::phone
           : idiom == "pad" ? UserInterfaceIdiom::pad
                            : UserInterfaceIdiom::unspecified;
}

ScreenSize DeviceInfo::screenSize() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_screenSize) {
        return *m_screenSize;
    }
    const auto& settings = Settings::shared();
    return {settings.number(plat::SettingKeys::screenWidth, 1024),
            settings.number(plat::SettingKeys::screenHeight, 768)};
}

double DeviceInfo::screenScale() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_screenScale ? *m_screenScale : Settings::shared().number(plat::SettingKeys::screenScale, 1.0);
}

std::string DeviceInfo::systemVersion() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_systemVersion.value_or(kSystemVersion);
}

std::string DeviceInfo::language() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_language) {
        return *m_language;
    }
    return fromLocaleVariables([](const Locale& l) { return l.language; }).value_or("en");
}

std::optional<std::string> DeviceInfo::country() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The outer optional tells whether the country is pinned, the inner one what it is pinned to.
    // Pinning nothing therefore returns nothing and does not fall back to the locale.
    if (m_country) {
        return *m_country;
    }
    return fromLocaleVariables([](const Locale& l) { return l.country; });
}

// Without a pin, looks at TZ, then /etc/timezone, then the target of the /etc/localtime link, and
// settles on UTC when none gives a name.
std::string DeviceInfo::timeZoneName() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_timeZoneName) {
        return *m_timeZoneName;
    }
    const std::string zoneinfo = "zoneinfo/";
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        // TZ may start with a colon or hold a full path: ":/usr/share/zoneinfo/Europe/Berlin"
        // gives "Europe/Berlin". A text without "zoneinfo/" is returned as it stands.
        std::string name = tz[0] == ':' ? tz + 1 : tz;
        auto at = name.find(zoneinfo);
        return at == std::string::npos ? name : name.substr(at + zoneinfo.size());
    }
    if (std::string name = firstLine("/etc/timezone"); !name.empty()) {
        return name;
    }
    std::error_code ec;
    std::string target = std::filesystem::read_symlink("/etc/localtime", ec).string();
    // Reading the link fails when the path is missing or is a plain file; the error code form
    // reports that without throwing.
    if (auto at = target.find(zoneinfo); !ec && at != std::string::npos) {
        return target.substr(at + zoneinfo.size());
    }
    return "UTC";
}

std::string DeviceInfo::vendorUUID() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_vendorUUID) {
        auto file = paths::applicationSupport() / "vendor-uuid";
        std::string stored = firstLine(file);
        // A missing, empty or damaged file fails this check and gets a fresh UUID, so a stored one
        // survives only while its layout is intact. The trailing newline written here is cut off
        // again by firstLine.
        if (!isUUID(stored)) {
            stored = randomUUID();
            files::writeFileAtomically(file, stored + "\n");
        }
        m_vendorUUID = stored;
    }
    return *m_vendorUUID;
}

void DeviceInfo::pinDeviceName(const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceName = value;
}

void DeviceInfo::pinModel(const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_model = value;
}

void DeviceInfo::pinMachine(const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_machine = value;
}

int DeviceInfo::statusBarOrientation() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statusBarOrientation.value_or(1);
}

void DeviceInfo::pinStatusBarOrientation(int value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_statusBarOrientation = value;
}

void DeviceInfo::pinIdiom(UserInterfaceIdiom value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idiom = value;
}

// Sets size and scale under one lock, so no reader runs between the two assignments.
void DeviceInfo::pinScreen(ScreenSize size, double scale) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_screenSize = size;
    m_screenScale = scale;
}

void DeviceInfo::pinSystemVersion(const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_systemVersion = value;
}

void DeviceInfo::pinLanguage(const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_language = value;
}

void DeviceInfo::pinCountry(std::optional<std::string> value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_country = std::move(value);
}

void DeviceInfo::pinTimeZoneName(const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timeZoneName = value;
}

}  // namespace plat
