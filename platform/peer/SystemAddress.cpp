/*
 * Turns dotted IPv4 text into a host-order number and back, so the top eight bits are the first
 * number on any machine.
 */
#include "platform/peer/SystemAddress.h"

#include <arpa/inet.h>

namespace plat::peer {

SystemAddress::SystemAddress(const std::string& host, uint16_t port) {
    in_addr parsed{};
    // On a failed parse both members keep their defaults, so a bad host drops the port too.
    if (inet_pton(AF_INET, host.c_str(), &parsed) == 1) {
        m_address = ntohl(parsed.s_addr);
        m_port = port;
    }
}

std::string SystemAddress::ToString(bool writePort, char portDelineator) const {
    std::string text = std::to_string(m_address >> 24) + '.' + std::to_string((m_address >> 16) & 0xFF) + '.' +
                       std::to_string((m_address >> 8) & 0xFF) + '.' + std::to_string(m_address & 0xFF);
    if (writePort) {
        text += portDelineator;
        text += std::to_string(m_port);
    }
    return text;
}

}  // namespace plat::peer
