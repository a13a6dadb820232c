#pragma once
// A DNS server on UDP that logs every name asked, and answers every one, so that whoever asks
// would go on to connect: an address query for one of its own names gets 127.0.0.1, for any other
// name the address given for elsewhere; a service-binding (HTTPS) query for an own name gets a
// record saying the name serves HTTPS too, as a site's resolver may; other queries get no records.
// Made inside a network namespace (NetNamespace::Enter), it serves only there.

#include "tests/support/SocketReader.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace support {

class DnsLogger {
public:
    // Listens on 127.0.0.1:`port` of the calling thread's network namespace; throws
    // std::runtime_error when it cannot.
    // `elsewhere` is the IPv4 address every other name resolves to.
    DnsLogger(std::set<std::string> ownNames, const std::string& elsewhere, uint16_t port = 53);
    ~DnsLogger();
    DnsLogger(const DnsLogger&) = delete;
    DnsLogger& operator=(const DnsLogger&) = delete;

    // Every name asked so far, in order, once each.
    std::vector<std::string> names() const;

private:
    void take(const std::vector<uint8_t>& query, const sockaddr_storage& from);
    std::vector<uint8_t> answer(const std::vector<uint8_t>& query, std::string& name) const;

    std::set<std::string> m_ownNames;
    uint32_t m_elsewhere = 0;    // network order
    mutable std::mutex m_mutex;  // guards m_names
    std::vector<std::string> m_names;
    std::unique_ptr<SocketReader> m_reader;  // last: it goes first
};

}  // namespace support
