#pragma once
// Deployment values and secrets, read once from a JSON object in LUMORA_CONFIG (default
// <home>/config.json). Values are never logged: a bad file is reported by its path only. A missing
// file or key gives the getter's default.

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

    bool has(const std::string& key) const;
    std::string string(const std::string& key, const std::string& fallback = "") const;
    int64_t integer(const std::string& key, int64_t fallback = 0) const;
    double number(const std::string& key, double fallback = 0.0) const;
    bool boolean(const std::string& key, bool fallback = false) const;

    std::string wifiInterface() const { return string("wifiInterface"); }
    std::string vendorString() const { return string("vendorString"); }
    std::string discoverySecret() const { return string("discoverySecret"); }
    std::string schemaPushKey() const { return string("schemaPushKey"); }
    std::string cloudHost() const { return string("cloudHost"); }
    std::string cloudTestHost() const { return string("cloudTestHost"); }
    std::string castPictureAppId() const { return string("castPictureAppId"); }
    std::string castMediaAppId() const { return string("castMediaAppId"); }
    std::string dropboxAppKey() const { return string("dropboxAppKey"); }
    std::string dropboxAppSecret() const { return string("dropboxAppSecret"); }
    std::string crashReportingKey() const { return string("crashReportingKey"); }
    std::string analyticsKey() const { return string("analyticsKey"); }

private:
    const Value* find(const std::string& key) const;

    Value m_values;
};

}  // namespace plat
