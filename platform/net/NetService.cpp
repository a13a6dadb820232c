/*
 * Holds a service's description and converts its TXT record between wire bytes and a map, along
 * with the final dot of types and domains.
 */
#include "platform/net/NetService.h"

#include <algorithm>

namespace plat::net {

NetService::NetService(std::string name, std::string type, std::string domain)
    : m_name(std::move(name)), m_type(withFinalDot(type)), m_domain(withFinalDot(domain)) {}

TXTRecord NetService::dictionaryFromTXTRecordData(const Data& data) {
    TXTRecord record;
    size_t at = 0;
    while (at < data.size()) {
        size_t length = data[at++];
        // Compared with what is left after the length byte: a length of 5 with 2 bytes left ends
        // the reading, and the entries before it are kept.
        if (length > data.size() - at) {
            break;
        }
        auto begin = data.begin() + static_cast<long>(at);
        auto end = begin + static_cast<long>(length);
        at += length;
        auto equals = std::find(begin, end, uint8_t('='));
        std::string key(begin, equals);
        // A zero-length string lands here too, so a record of one zero byte gives an empty map.
        if (key.empty()) {
            continue;
        }
        record.emplace(std::move(key), equals == end ? Data() : Data(equals + 1, end));
    }
    return record;
}

Data NetService::dataFromTXTRecordDictionary(const TXTRecord& record) {
    Data data;
    for (const auto& [key, value] : record) {
        // The length must fit in one byte. Key "a" with a one-byte value gives 3, followed by
        // those three bytes. A bare key comes back from decoding and encoding with "=" added.
        size_t length = key.size() + 1 + value.size();
        if (key.empty() || length > 255) {
            continue;
        }
        data.push_back(static_cast<uint8_t>(length));
        data.insert(data.end(), key.begin(), key.end());
        data.push_back('=');
        data.insert(data.end(), value.begin(), value.end());
    }
    return data;
}

std::string NetService::withFinalDot(const std::string& text) {
    return text.empty() || text.back() == '.' ? text : text + ".";
}

std::string NetService::withoutFinalDot(const std::string& text) {
    return !text.empty() && text.back() == '.' ? text.substr(0, text.size() - 1) : text;
}

}  // namespace plat::net
