/*
 * Watches the loopback link with a packet socket and turns raw frames into a list of distinct
 * contacts. SocketReader hands each frame to a callback that drops the outgoing copy and the
 * Ethernet header; take() then reads the IP and TCP or UDP headers, and note() stores what it
 * finds under the mutex that contacts() also takes.
 */
#include "tests/support/LoopbackContacts.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace support {

namespace {

constexpr uint8_t kTcp = 6;
constexpr uint8_t kUdp = 17;
constexpr uint8_t kSyn = 0x02;
constexpr uint8_t kAck = 0x10;
constexpr uint16_t kDnsPort = 53;
constexpr size_t kEthernetHeader = 14;

// Ports are in network order: bytes 0x01 0xBB give 1 * 256 + 187 = 443.
uint16_t portAt(const uint8_t* at) {
    return uint16_t(at[0] << 8 | at[1]);
}

}  // namespace

LoopbackContacts::LoopbackContacts() {
    const int watching = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    link.sll_protocol = htons(ETH_P_ALL);
    // Looked up in the calling thread's namespace. An index of 0 means not found and is refused
    // below, since binding to 0 would watch every interface.
    link.sll_ifindex = int(if_nametoindex("lo"));
    if (watching < 0 || link.sll_ifindex == 0 || bind(watching, reinterpret_cast<sockaddr*>(&link), sizeof link) != 0) {
        if (watching >= 0) {
            close(watching);
        }
        throw std::runtime_error("loopback contacts: cannot watch lo");
    }
    m_reader = std::make_unique<SocketReader>(
        watching, [this](const std::vector<uint8_t>& frame, const sockaddr_storage& from) {
            // Loopback shows each packet twice: as it leaves and as it arrives.
            if (frame.size() > kEthernetHeader &&
                reinterpret_cast<const sockaddr_ll&>(from).sll_pkttype != PACKET_OUTGOING) {
                take(frame.data() + kEthernetHeader, frame.size() - kEthernetHeader);
            }
        });
}

LoopbackContacts::~LoopbackContacts() = default;

std::vector<std::string> LoopbackContacts::contacts() const {
    std::lock_guard lock(m_mutex);
    return m_contacts;
}

void LoopbackContacts::take(const uint8_t* packet, size_t size) {
    if (size < 1) {
        return;
    }
    const int version = packet[0] >> 4;
    uint8_t protocol = 0;
    size_t header = 0;
    char address[INET6_ADDRSTRLEN] = "";
    if (version == 4 && size >= 20) {
        protocol = packet[9];
        // The low four bits count 32-bit words: a first byte of 0x45 is version 4 with 5 * 4 = 20
        // bytes, 0x46 has options and 24 bytes.
        header = size_t(packet[0] & 0x0f) * 4;
        inet_ntop(AF_INET, packet + 16, address, sizeof address);
    } else if (version == 6 && size >= 40) {
        protocol = packet[6];  // a packet with extension headers is not one of those looked for
        header = 40;
        inet_ntop(AF_INET6, packet + 24, address, sizeof address);
    } else {
        return;
    }
    const uint8_t* transport = packet + header;
    // A header length beyond the packet gives 0, not a wrapped size, and the checks below then
    // read nothing.
    const size_t left = size > header ? size - header : 0;
    const std::string destination = std::string(version == 6 ? "[" : "") + address + (version == 6 ? "]" : "");
    if (protocol == kTcp && left >= 20) {
        const std::string at = destination + ":" + std::to_string(portAt(transport + 2));
        const uint8_t flags = transport[13];
        // The offset at which the data begins, not its length: 0x80 in byte 12 gives 8 * 4 = 32.
        const size_t payload = size_t(transport[12] >> 4) * 4;
        // SYN alone opens a connection; the reply carries SYN and ACK and is passed over.
        if ((flags & kSyn) && !(flags & kAck)) {
            note("tcp " + at);
        }
        // A TLS record of the handshake kind, of TLS 1.x.
        if (left >= payload + 2 && transport[payload] == 0x16 && transport[payload + 1] == 0x03) {
            note("tls " + at);
        }
    } else if (protocol == kUdp && left >= 8 && portAt(transport) != kDnsPort) {
        note("udp " + destination + ":" + std::to_string(portAt(transport + 2)));
    }
}

void LoopbackContacts::note(const std::string& contact) {
    std::lock_guard lock(m_mutex);
    // A linear search keeps the order of first sight; a repeated SYN adds nothing.
    if (std::find(m_contacts.begin(), m_contacts.end(), contact) == m_contacts.end()) {
        m_contacts.push_back(contact);
    }
}

}  // namespace support
