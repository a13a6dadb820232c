#pragma once
// The handset's own Wi-Fi address: the last IPv4 address listed for the Wi-Fi interface (the one
// the setting "wifiInterface" names).

#include "platform/net/NetworkInterface.h"

#include <optional>
#include <string>
#include <vector>

class ZKiDeviceIpAddress {
public:
    using Interfaces = std::vector<plat::net::NetworkInterface>;

    static std::optional<std::string> getWIFIIPAddress();
    // The Wi-Fi address, or "error".
    static std::string getIPAddress();

    // The same over a given list and Wi-Fi interface name.
    static std::optional<std::string> getWIFIIPAddress(const Interfaces& interfaces, const std::string& wifiName);
    static std::string getIPAddress(const Interfaces& interfaces, const std::string& wifiName);
};
