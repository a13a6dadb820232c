#pragma once
// Every contact made over the loopback link of a network namespace, seen as the kernel passes the
// packets: each TCP connection begun ("tcp <address>:<port>"), each TCP stream that opens with a
// TLS handshake ("tls <address>:<port>"), and each UDP datagram ("udp <address>:<port>") but the
// answers of a DNS server (those from port 53). Made inside the namespace (NetNamespace::Enter);
// it needs root.

#include "tests/support/SocketReader.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace support {

class LoopbackContacts {
public:
    // Throws std::runtime_error when it cannot watch the link.
    LoopbackContacts();
    ~LoopbackContacts();
    LoopbackContacts(const LoopbackContacts&) = delete;
    LoopbackContacts& operator=(const LoopbackContacts&) = delete;

    // Every contact so far, in order, once each.
    std::vector<std::string> contacts() const;

private:
    void take(const uint8_t* packet, size_t size);
    void note(const std::string& contact);

    mutable std::mutex m_mutex;  // guards m_contacts
    std::vector<std::string> m_contacts;
    std::unique_ptr<SocketReader> m_reader;  // last: it goes first
};

}  // namespace support
