// The parts of a request the HTTP server reads from text: the query of the target and the
// "Range" field, resolved against a small and a large file.

#include "platform/http/ByteRange.h"
#include "platform/http/HttpQuery.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)plat::http::parseQuery(text);
    for (const uint64_t fileSize : {uint64_t(0), uint64_t(1000), UINT64_MAX}) {
        const auto result = plat::http::resolveRange(text, fileSize);
        if (result.kind == plat::http::RangeKind::Partial &&
            (result.range.last >= fileSize || result.range.first > result.range.last)) {
            __builtin_trap();
        }
    }
    return 0;
}
