#pragma once
// A DNS server on UDP that logs every name asked: it answers an address query for one of its own
// names with 127.0.0.1, any other query for its names with no records, and every other name with
// "no such name". Made inside a network namespace (NetNamespace::Enter), it serves only there.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace support {

class DnsLogger {
public:
    // Listens on 127.0.0.1:`port` of the calling thread's network namespace; throws
    // std::runtime_error when it cannot.
    explicit DnsLogger(std::set<std::string> ownNames, uint16_t port = 53);
    ~DnsLogger();
    DnsLogger(const DnsLogger&) = delete;
    DnsLogger& operator=(const DnsLogger&) = delete;

    // Every name asked so far, in order, once each.
    std::vector<std::string> names() const;

private:
    void serve();
    std::vector<uint8_t> answer(const std::vector<uint8_t>& query, std::string& name) const;

    std::set<std::string> m_ownNames;
    int m_socket = -1;
    int m_stop = -1;
    mutable std::mutex m_mutex;  // guards m_names
    std::vector<std::string> m_names;
    std::thread m_thread;
};

}  // namespace support
