/*
 * Builds datagrams byte by byte, without BitStream, and reads stamps back, so that a test checks
 * the wire form independently of the code under test.
 */
#pragma once
// Offline ping and pong datagrams written from the layouts documented in Peer.h.

#include "platform/peer/Peer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace peertest {

inline std::vector<uint8_t> offlineDatagram(uint8_t kind, uint32_t stamp, const std::string& tail = {}) {
    std::vector<uint8_t> bytes(plat::peer::Peer::kOfflineMagic.begin(), plat::peer::Peer::kOfflineMagic.end());
    bytes.push_back(kind);
    // High byte first: 1234 is 0x4D2 and goes out as 0, 0, 4, 0xD2.
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<uint8_t>(stamp >> shift));
    }
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

inline uint32_t stampOf(const std::vector<uint8_t>& bytes, size_t at) {
    // On a datagram that is too short, at() throws.
    return uint32_t(bytes.at(at)) << 24 | uint32_t(bytes.at(at + 1)) << 16 | uint32_t(bytes.at(at + 2)) << 8 |
           bytes.at(at + 3);
}

}  // namespace peertest
