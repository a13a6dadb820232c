/*
 * Checks an answer step by step and returns it without an address as soon as one check fails.
 */
#include "app/sending/ZKPicoQueryInfoCommand.h"

#include <algorithm>

ZKPicoQueryInfoCommand ZKPicoQueryInfoCommand::fromData(std::span<const uint8_t> bytes) {
    ZKPicoQueryInfoCommand answer;
    if (!answer.readHeader(bytes) || word(bytes, 0) != 1 || word(bytes, 2) != 1) {
        return answer;
    }
    auto payload = bytes.subspan(kHeaderLength);
    // The optional zero goes first, because the address is counted from the end: 20 bytes left and
    // length 18 skip the first 2.
    if (!payload.empty() && payload.back() == 0) {
        payload = payload.first(payload.size() - 1);
    }
    const uint32_t length = word(bytes, 1);
    if (length == 0 || length > payload.size()) {
        return answer;
    }
    const auto address = payload.last(length);
    if (!std::all_of(address.begin(), address.end(), [](uint8_t byte) { return byte < 0x80; })) {
        return answer;
    }
    answer.m_webURL = plat::URL::parse(std::string(address.begin(), address.end()));
    return answer;
}
