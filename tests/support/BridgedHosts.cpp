/*
 * Builds the network with ip commands: a bridge in one namespace and, for each host, a veth pair
 * that joins the host's eth0 to a port of the bridge.
 */
#include "tests/support/BridgedHosts.h"

namespace support {

BridgedHosts::BridgedHosts(int count, const std::string& prefix) : m_prefix(prefix) {
    // With snooping off the bridge floods multicast to its ports instead of tracking which groups
    // were joined.
    m_bridge.ip({"link", "add", "br0", "type", "bridge", "mcast_snooping", "0"});
    m_bridge.ip({"link", "set", "br0", "up"});
    for (int i = 0; i < count; ++i) {
        auto& host = *m_hosts.emplace_back(std::make_unique<NetNamespace>());
        std::string port = "port" + std::to_string(i);
        m_bridge.ip({"link", "add", port, "type", "veth", "peer", "name", "eth0", "netns", host.name()});
        m_bridge.ip({"link", "set", port, "master", "br0", "up"});
        host.ip({"addr", "add", address(i) + "/24", "brd", "+", "dev", "eth0"});
        host.ip({"link", "set", "eth0", "up"});
        // The routes come after eth0 is up, since the kernel refuses a route through a link that
        // is down.
        host.ip({"route", "add", "224.0.0.0/4", "dev", "eth0"});
        host.ip({"route", "add", "255.255.255.255/32", "dev", "eth0"});
        // Frames to the silent address go out and are never answered.
        host.ip({"neigh", "add", silentAddress(), "lladdr", "02:00:00:00:00:fa", "dev", "eth0", "nud", "permanent"});
    }
}

std::string BridgedHosts::address(int index) const {
    return m_prefix + "." + std::to_string(index + 1);
}

}  // namespace support
