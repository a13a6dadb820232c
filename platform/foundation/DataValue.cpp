#include "platform/foundation/DataValue.h"

#include <array>
#include <string>
#include <string_view>

namespace plat {

namespace {

constexpr const char* kDataMember = "$data";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string encode(const Data& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t n = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    if (size_t rest = bytes.size() - i; rest > 0) {
        uint32_t n = uint32_t(bytes[i]) << 16;
        if (rest == 2) {
            n |= uint32_t(bytes[i + 1]) << 8;
        }
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Data> decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (!isSpace(c)) {
            clean += c;
        }
    }
    if (clean.size() % 4 != 0) {
        return std::nullopt;
    }
    Data out;
    out.reserve(clean.size() / 4 * 3);
    for (size_t i = 0; i < clean.size(); i += 4) {
        bool last = i + 4 == clean.size();
        int padding = 0;
        std::array<int, 4> s{};
        for (size_t k = 0; k < 4; ++k) {
            char c = clean[i + k];
            if (c == '=' && last && k >= 2) {
                ++padding;
                s[k] = 0;
                continue;
            }
            if (padding > 0 || (s[k] = sextet(c)) < 0) {
                return std::nullopt;
            }
        }
        uint32_t n = (uint32_t(s[0]) << 18) | (uint32_t(s[1]) << 12) | (uint32_t(s[2]) << 6) | uint32_t(s[3]);
        out.push_back(uint8_t(n >> 16));
        if (padding < 2) {
            out.push_back(uint8_t(n >> 8));
        }
        if (padding < 1) {
            out.push_back(uint8_t(n));
        }
    }
    return out;
}

}  // namespace

Value dataValue(const Data& bytes) {
    Value wrapped(Json::objectValue);
    wrapped[kDataMember] = encode(bytes);
    return wrapped;
}

std::optional<Data> dataFromValue(const Value& value) {
    const Value* text = findMember(value, kDataMember);
    if (!text || !text->isString() || value.size() != 1) {
        return std::nullopt;
    }
    return decode(text->asString());
}

}  // namespace plat
