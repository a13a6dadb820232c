#include "tests/support/DnsLogger.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace support {

namespace {

constexpr size_t kHeader = 12;
constexpr uint16_t kTypeA = 1;

// The question's name (lower case) and where its type starts; nothing when it is malformed.
bool readQuestion(const std::vector<uint8_t>& query, std::string& name, size_t& typeAt) {
    size_t at = kHeader;
    name.clear();
    while (at < query.size() && query[at] != 0) {
        const size_t length = query[at];
        if (length > 63 || at + 1 + length > query.size()) {
            return false;
        }
        if (!name.empty()) {
            name += '.';
        }
        for (size_t i = 0; i < length; ++i) {
            name += char(std::tolower(query[at + 1 + i]));
        }
        at += 1 + length;
    }
    typeAt = at + 1;
    return at < query.size() && typeAt + 4 <= query.size();
}

}  // namespace

DnsLogger::DnsLogger(std::set<std::string> ownNames, uint16_t port) : m_ownNames(std::move(ownNames)) {
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (m_socket >= 0) {
            close(m_socket);
        }
        throw std::runtime_error("dns logger: cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    m_stop = eventfd(0, EFD_CLOEXEC);
    m_thread = std::thread([this] { serve(); });
}

DnsLogger::~DnsLogger() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(m_stop, &one, sizeof one);
    m_thread.join();
    close(m_stop);
    close(m_socket);
}

std::vector<std::string> DnsLogger::names() const {
    std::lock_guard lock(m_mutex);
    return m_names;
}

void DnsLogger::serve() {
    for (;;) {
        pollfd ready[2] = {{m_socket, POLLIN, 0}, {m_stop, POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            continue;
        }
        if (ready[1].revents != 0) {
            return;
        }
        std::vector<uint8_t> query(1500);
        sockaddr_in peer{};
        socklen_t peerSize = sizeof peer;
        ssize_t n = recvfrom(m_socket, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&peer), &peerSize);
        if (n < ssize_t(kHeader)) {
            continue;
        }
        query.resize(size_t(n));
        std::string name;
        std::vector<uint8_t> reply = answer(query, name);
        if (reply.empty()) {
            continue;
        }
        {
            std::lock_guard lock(m_mutex);
            if (std::find(m_names.begin(), m_names.end(), name) == m_names.end()) {
                m_names.push_back(name);
            }
        }
        sendto(m_socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&peer), peerSize);
    }
}

std::vector<uint8_t> DnsLogger::answer(const std::vector<uint8_t>& query, std::string& name) const {
    size_t typeAt = 0;
    if (!readQuestion(query, name, typeAt)) {
        return {};
    }
    const uint16_t type = uint16_t(query[typeAt] << 8 | query[typeAt + 1]);
    const bool own = m_ownNames.count(name) != 0;
    const bool address = own && type == kTypeA;
    // The header: the query's id, a recursive answer with "no such name" unless the name is ours,
    // the one question, and one answer for an address of ours.
    std::vector<uint8_t> reply{
        query[0], query[1], 0x81, uint8_t(own ? 0x80 : 0x83), 0, 1, 0, uint8_t(address ? 1 : 0), 0, 0, 0, 0};
    reply.insert(reply.end(), query.begin() + kHeader, query.begin() + long(typeAt + 4));
    if (address) {
        // The question's name (a pointer to it), type A, class IN, 60 s, 4 bytes: 127.0.0.1.
        const uint8_t record[] = {0xc0, 0x0c, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 127, 0, 0, 1};
        reply.insert(reply.end(), std::begin(record), std::end(record));
    }
    return reply;
}

}  // namespace support
