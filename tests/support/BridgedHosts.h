#pragma once
// N hosts on one Ethernet bridge, each host a network namespace (see NetNamespace) with `eth0`
// at <prefix>.<i+1>/24 and routes for the subnet's broadcast, the limited broadcast and
// multicast. The bridge sits in a namespace of its own; all of it goes when the object goes.

#include "tests/support/NetNamespace.h"

#include <memory>
#include <string>
#include <vector>

namespace support {

class BridgedHosts {
public:
    static constexpr const char* kDefaultPrefix = "10.77.0";

    // Throws std::runtime_error when the set-up fails; what was made by then is removed.
    explicit BridgedHosts(int count, const std::string& prefix = kDefaultPrefix);

    int count() const { return static_cast<int>(m_hosts.size()); }
    const NetNamespace& host(int index) const { return *m_hosts.at(static_cast<size_t>(index)); }
    std::string address(int index) const;
    std::string broadcastAddress() const { return m_prefix + ".255"; }
    // An address on the subnet that no host answers for: frames sent there are dropped.
    std::string silentAddress() const { return m_prefix + ".250"; }

private:
    std::string m_prefix;
    NetNamespace m_bridge;
    std::vector<std::unique_ptr<NetNamespace>> m_hosts;
};

}  // namespace support
