// URLs and percent-decoding: a text read alone and against a receiver's page, every part read,
// its query split into items, and a path component appended.

#include "platform/foundation/URL.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void readUrl(const plat::URL& url) {
    (void)url.host();
    (void)url.path();
    (void)url.queryItems();
    (void)url.lastPathComponent();
    (void)url.pathExtension();
    (void)url.isFileURL();
    (void)url.appendingPathComponent("index.html");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)plat::URL::percentDecode(text);
    if (const auto url = plat::URL::parse(text)) {
        readUrl(*url);
    }
    static const auto base = plat::URL::parse("http://192.168.203.1:8080/list/page.html?lang=en#top");
    if (const auto url = plat::URL::parse(text, *base)) {
        readUrl(*url);
    }
    return 0;
}
