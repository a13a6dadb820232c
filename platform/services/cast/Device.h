#pragma once
// A Cast device as the scanner found it.

#include <cstdint>
#include <string>

namespace plat::cast {

struct Device {
    std::string deviceID;
    std::string friendlyName;
    std::string ipAddress;
    uint16_t servicePort = 8009;
    std::string serviceName;  // the multicast-DNS instance that announced it

    bool operator==(const Device& other) const = default;
};

}  // namespace plat::cast
