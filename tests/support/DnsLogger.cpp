#include "tests/support/DnsLogger.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace support {

namespace {

constexpr size_t kHeader = 12;
constexpr uint16_t kTypeA = 1;
constexpr uint16_t kTypeHttps = 65;

// The question's name (lower case) and where its type starts; nothing when it is malformed.
bool readQuestion(const std::vector<uint8_t>& query, std::string& name, size_t& typeAt) {
    size_t at = kHeader;
    name.clear();
    while (at < query.size() && query[at] != 0) {
        const size_t length = query[at];
        // A label has at most 63 bytes; larger values include compression pointers, which are
        // refused here. The second test keeps the label inside the query.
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
    // The loop also stops when the bytes run out, so the ending zero is checked here, along with
    // room for the two-byte type and two-byte class.
    return at < query.size() && typeAt + 4 <= query.size();
}

}  // namespace

DnsLogger::DnsLogger(std::set<std::string> ownNames, const std::string& elsewhere, uint16_t port)
    : m_ownNames(std::move(ownNames)) {
    if (inet_pton(AF_INET, elsewhere.c_str(), &m_elsewhere) != 1) {
        throw std::runtime_error("dns logger: no IPv4 address: " + elsewhere);
    }
    const int listening = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listening < 0 || bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (listening >= 0) {
            close(listening);
        }
        throw std::runtime_error("dns logger: cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    m_reader = std::make_unique<SocketReader>(
        listening, [this](const std::vector<uint8_t>& query, const sockaddr_storage& from) { take(query, from); });
}

DnsLogger::~DnsLogger() = default;

std::vector<std::string> DnsLogger::names() const {
    std::lock_guard lock(m_mutex);
    return m_names;
}

void DnsLogger::take(const std::vector<uint8_t>& query, const sockaddr_storage& from) {
    if (query.size() < kHeader) {
        return;
    }
    std::string name;
    const std::vector<uint8_t> reply = answer(query, name);
    if (reply.empty()) {
        return;
    }
    {
        // The name is noted before the reply is sent, so a client that has its answer can count on
        // names() holding it. A name asked again, for instance for another record type, is kept
        // once, at its first place.
        std::lock_guard lock(m_mutex);
        if (std::find(m_names.begin(), m_names.end(), name) == m_names.end()) {
            m_names.push_back(name);
        }
    }
    sendto(m_reader->socket(), reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from),
           sizeof(sockaddr_in));
}

std::vector<uint8_t> DnsLogger::answer(const std::vector<uint8_t>& query, std::string& name) const {
    size_t typeAt = 0;
    if (!readQuestion(query, name, typeAt)) {
        return {};
    }
    const uint16_t type = uint16_t(query[typeAt] << 8 | query[typeAt + 1]);
    const bool own = m_ownNames.count(name) != 0;
    // An own name's HTTPS record is asked as "_<port>._https.<name>" for a port of its own.
    const size_t https = name.find("._https.");
    // 8 is the length of "._https.": in "_8443._https.app.test" it is found at 5, and the rest
    // from 13 is "app.test".
    const bool ownService = own || (https != std::string::npos && m_ownNames.count(name.substr(https + 8)) != 0);
    const bool address = type == kTypeA;
    const bool service = type == kTypeHttps && ownService;
    // The header: the query's id, a recursive answer, the one question, and one answer or none.
    std::vector<uint8_t> reply{query[0], query[1], 0x81, 0x80, 0, 1, 0, uint8_t(address || service ? 1 : 0),
                               0,        0,        0,    0};
    // Copies the question up to the end of its class. Records that follow it in the query are left
    // out, in line with the zero counts in the header.
    reply.insert(reply.end(), query.begin() + kHeader, query.begin() + long(typeAt + 4));
    // The question's name (a pointer to it), its type, class IN, 60 s.
    const uint8_t head[] = {0xc0, 0x0c, 0, uint8_t(type), 0, 1, 0, 0, 0, 60};
    if (address) {
        reply.insert(reply.end(), std::begin(head), std::end(head));
        // Both addresses are already in network byte order, so their bytes are copied as they lie
        // in memory.
        uint32_t at = own ? htonl(INADDR_LOOPBACK) : m_elsewhere;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&at);
        reply.insert(reply.end(), {0, 4, bytes[0], bytes[1], bytes[2], bytes[3]});
    } else if (service) {
        // Priority 1, the service at the name itself ("."), no parameters.
        reply.insert(reply.end(), std::begin(head), std::end(head));
        reply.insert(reply.end(), {0, 3, 0, 1, 0});
    }
    return reply;
}

}  // namespace support
