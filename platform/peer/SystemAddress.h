#pragma once
// The address of one system on the network: an IPv4 address and a UDP port. The default one is
// the unassigned address, which names no system: sends and broadcasts read it as "nobody".

#include <compare>
#include <cstdint>
#include <string>

namespace plat::peer {

class SystemAddress {
public:
    SystemAddress() = default;
    // `host` in dotted form ("127.0.0.1"); anything else gives the unassigned address.
    SystemAddress(const std::string& host, uint16_t port);
    // `address` in host byte order.
    SystemAddress(uint32_t address, uint16_t port) : m_address(address), m_port(port) {}

    uint32_t GetBinaryAddress() const { return m_address; }
    uint16_t GetPort() const { return m_port; }
    // "a.b.c.d", followed by the separator and the port when `writePort` is set.
    std::string ToString(bool writePort = true, char portDelineator = '|') const;

    auto operator<=>(const SystemAddress&) const = default;

private:
    uint32_t m_address = 0xFFFFFFFFu;
    uint16_t m_port = 0xFFFF;
};

inline const SystemAddress UNASSIGNED_SYSTEM_ADDRESS{};

}  // namespace plat::peer
