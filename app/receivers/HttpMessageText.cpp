/*
 * Copies message bytes into a string and hands it back when the whole of it passes the UTF-8
 * check; the public readers differ just in which bytes they pass to the one converter.
 */
#include "app/receivers/HttpMessageText.h"

#include "platform/foundation/Utf8.h"

namespace HttpMessageText {

namespace {

std::optional<std::string> utf8(const plat::Data& bytes) {
    std::string text(bytes.begin(), bytes.end());
    if (!plat::isValidUtf8(text)) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::optional<std::string> messageString(const plat::http::HttpMessage& message) {
    return utf8(message.messageData());
}

std::optional<std::string> bodyString(const plat::http::HttpMessage& message) {
    return utf8(message.body());
}

// Nothing is parsed here, so valid UTF-8 that is malformed JSON still comes back.
std::optional<std::string> JSONString(const plat::http::HttpMessage& message) {
    return bodyString(message);
}

std::optional<std::string> bodyString(const plat::http::HttpRequest& message) {
    return utf8(message.body);
}

}  // namespace HttpMessageText
