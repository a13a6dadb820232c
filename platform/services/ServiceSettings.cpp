/*
 * Reads an address and strips all its trailing slashes, so "host/api//" gives "host/api" and "/"
 * gives an empty string.
 */
#include "platform/services/ServiceSettings.h"

#include "platform/foundation/Settings.h"

namespace plat::services {

std::string serviceURLSetting(plat::SettingKey key, const std::string& fallback) {
    std::string value = plat::Settings::shared().string(key, fallback);
    while (!value.empty() && value.back() == '/') {
        value.pop_back();
    }
    return value;
}

}  // namespace plat::services
