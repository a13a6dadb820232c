#pragma once
// One message from the browser's DevTools pipe, parsed. A screencast frame's picture (base64 text,
// nearly all of the message) is cut out as it stands and only the rest goes through the JSON
// parser, which takes longer over it than the picture's decode; the result is the same value the
// whole message parses to. Any thread.

#include "platform/foundation/Value.h"

#include <optional>
#include <string_view>

namespace plat::web {

// The message as a JSON object, or nothing when it is none.
std::optional<plat::Value> parseBrowserMessage(std::string_view text);

}  // namespace plat::web
