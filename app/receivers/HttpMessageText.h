#pragma once
// HTTP messages as text, for the console log and for reading JSON bodies: each is nothing when
// the bytes are not valid UTF-8.

#include "platform/http/HttpMessage.h"
#include "platform/http/HttpRequest.h"

#include <optional>
#include <string>

namespace HttpMessageText {

// The whole serialised message: start line, header fields and body.
std::optional<std::string> messageString(const plat::http::HttpMessage& message);
std::optional<std::string> bodyString(const plat::http::HttpMessage& message);
std::optional<std::string> JSONString(const plat::http::HttpMessage& message);
std::optional<std::string> bodyString(const plat::http::HttpRequest& message);

}  // namespace HttpMessageText
