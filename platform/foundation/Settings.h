#pragma once
// Deployment values and secrets, read once from a JSON object in LUMORA_CONFIG (default
// <home>/config.json). Values are never logged: a bad file is reported by its path only. A missing
// file or key gives the getter's default. Keys are those of SettingKeys, and no others.

#include "platform/foundation/SettingKeys.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

namespace plat {

class Settings {
public:
    static Settings& shared();
    static void resetForTesting();

    explicit Settings(const std::filesystem::path& file);
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    static std::filesystem::path defaultFile();

    bool has(SettingKey key) const;
    std::string string(SettingKey key, const std::string& fallback = "") const;
    int64_t integer(SettingKey key, int64_t fallback = 0) const;
    double number(SettingKey key, double fallback = 0.0) const;
    bool boolean(SettingKey key, bool fallback = false) const;

    std::string wifiInterface() const { return string(SettingKeys::wifiInterface); }
    std::string vendorString() const { return string(SettingKeys::vendorString); }
    std::string discoverySecret() const { return string(SettingKeys::discoverySecret); }
    std::string schemaPushKey() const { return string(SettingKeys::schemaPushKey); }
    std::string cloudHost() const { return string(SettingKeys::cloudHost); }
    std::string cloudTestHost() const { return string(SettingKeys::cloudTestHost); }
    std::string castPictureAppId() const { return string(SettingKeys::castPictureAppId); }
    std::string castMediaAppId() const { return string(SettingKeys::castMediaAppId); }
    std::string dropboxAppKey() const { return string(SettingKeys::dropboxAppKey); }
    std::string dropboxAppSecret() const { return string(SettingKeys::dropboxAppSecret); }
    std::string crashReportingKey() const { return string(SettingKeys::crashReportingKey); }
    std::string analyticsKey() const { return string(SettingKeys::analyticsKey); }

private:
    const Value* find(SettingKey key) const;

    Value m_values;
};

}  // namespace plat
