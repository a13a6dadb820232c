/*
 * Picks the Wi-Fi interface's IPv4 address from a list of interfaces. The versions without
 * arguments look up the current interface and pass it on as a list of one.
 */
#include "app/receivers/ZKiDeviceIpAddress.h"

std::optional<std::string> ZKiDeviceIpAddress::getWIFIIPAddress() {
    const auto wifi = plat::net::wifiInterface();
    if (!wifi) {
        return std::nullopt;
    }
    return getWIFIIPAddress({*wifi}, wifi->name);
}

std::string ZKiDeviceIpAddress::getIPAddress() {
    return getWIFIIPAddress().value_or("error");
}

std::optional<std::string> ZKiDeviceIpAddress::getWIFIIPAddress(const Interfaces& interfaces,
                                                                const std::string& wifiName) {
    std::optional<std::string> address;
    for (const auto& interface : interfaces) {
        // Later matches overwrite earlier ones, but an entry without IPv4 addresses does not:
        // entries with {A, B}, {C} and {} give C.
        if (interface.name == wifiName && !interface.ipv4.empty()) {
            address = interface.ipv4.back().address;
        }
    }
    return address;
}

std::string ZKiDeviceIpAddress::getIPAddress(const Interfaces& interfaces, const std::string& wifiName) {
    return getWIFIIPAddress(interfaces, wifiName).value_or("error");
}
