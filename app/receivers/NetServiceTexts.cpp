/*
 * Turns raw socket addresses and TXT bytes into strings, dropping an entry it can't convert
 * instead of failing the whole call, so a result may be shorter than its input or empty.
 */
#include "app/receivers/NetServiceTexts.h"

#include "platform/foundation/Utf8.h"
#include "platform/net/NetService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace NetServiceTexts {

std::vector<std::string> ipAddress(const plat::net::NetService& service) {
    std::vector<std::string> texts;
    for (const auto& address : service.addresses()) {
        sa_family_t family = AF_UNSPEC;
        // Without this check the copy below could read past the end of a tiny buffer.
        if (address.size() < sizeof family) {
            continue;
        }
        std::memcpy(&family, address.data(), sizeof family);
        char text[100] = {};
        const char* converted = nullptr;
        // The size must fit the family named: a 16-byte buffer that claims IPv6 is skipped.
        if (family == AF_INET && address.size() >= sizeof(sockaddr_in)) {
            sockaddr_in in{};
            // Copied into a typed variable because the byte buffer need not be aligned for the
            // structure.
            std::memcpy(&in, address.data(), sizeof in);
            converted = inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        } else if (family == AF_INET6 && address.size() >= sizeof(sockaddr_in6)) {
            sockaddr_in6 in6{};
            std::memcpy(&in6, address.data(), sizeof in6);
            // Only the address bytes are converted, so a link-local address loses its scope id.
            converted = inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        }
        if (converted) {
            texts.emplace_back(converted);
        }
    }
    return texts;
}

std::map<std::string, std::string> stringDictionaryFromTXTRecordData(const plat::Data& data) {
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : plat::net::NetService::dictionaryFromTXTRecordData(data)) {
        std::string text(value.begin(), value.end());
        if (plat::isValidUtf8(text)) {
            texts.emplace(key, std::move(text));
        }
    }
    return texts;
}

}  // namespace NetServiceTexts
