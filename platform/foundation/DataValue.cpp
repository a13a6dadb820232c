/*
 * Carries bytes through JSON values as a one-member object holding Base64 text, and reads them
 * back only from an object of exactly that shape.
 */
#include "platform/foundation/DataValue.h"

#include "platform/foundation/Base64.h"

#include <string>
#include <string_view>

namespace plat {

namespace {

constexpr const char* kDataMember = "$data";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

Value dataValue(const Data& bytes) {
    Value wrapped(Json::objectValue);
    wrapped[kDataMember] = base64Encode(bytes);
    return wrapped;
}

std::optional<Data> dataFromValue(const Value& value) {
    const Value* text = findMember(value, kDataMember);
    // An object with further members beside the marker is ordinary data, so it is refused.
    if (!text || !text->isString() || value.size() != 1) {
        return std::nullopt;
    }
    // White space is dropped first, so Base64 broken over several lines still decodes.
    std::string clean;
    for (char c : text->asString()) {
        if (!isSpace(c)) {
            clean += c;
        }
    }
    return base64Decode(clean);
}

}  // namespace plat
