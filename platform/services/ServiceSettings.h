#pragma once
// Addresses of the web services, from plat::Settings: the setting of that key, else the
// service's public address, without a trailing "/".

#include "platform/foundation/SettingKeys.h"

#include <string>

namespace plat::services {

std::string serviceURLSetting(plat::SettingKey key, const std::string& fallback);

}  // namespace plat::services
