#include "platform/web/BrowserMessage.h"

#include <cstring>
#include <string>

namespace plat::web {

namespace {

// The browser writes a frame as {"method":"Page.screencastFrame","params":{"data":"...",...},...}.
constexpr std::string_view kFrameStart = R"({"method":"Page.screencastFrame","params":{"data":")";

}  // namespace

std::optional<plat::Value> parseBrowserMessage(std::string_view text) {
    if (text.substr(0, kFrameStart.size()) != kFrameStart) {
        return plat::parseJson(text, true);
    }
    const size_t begin = kFrameStart.size();
    const size_t end = text.find('"', begin);
    // Base64 has no escapes; text that has one is left to the parser.
    if (end == std::string_view::npos || std::memchr(text.data() + begin, '\\', end - begin) != nullptr) {
        return plat::parseJson(text, true);
    }
    std::string rest(text.substr(0, begin));
    rest.append(text.substr(end));
    auto message = plat::parseJson(rest, true);
    if (message && message->isObject() && (*message)["params"].isObject()) {
        (*message)["params"]["data"] = std::string(text.substr(begin, end - begin));
    }
    return message;
}

}  // namespace plat::web
