#pragma once
// The one byte range of a "Range: bytes=..." field, resolved against a file's size. Several
// ranges, other units or malformed text are ignored (the whole file is served); a range that
// starts past the end is unsatisfiable (416).

#include <cstdint>
#include <optional>
#include <string>

namespace plat::http {

struct ByteRange {
    uint64_t first = 0;
    uint64_t last = 0;  // inclusive
    uint64_t length() const { return last - first + 1; }
};

enum class RangeKind { Whole, Partial, Unsatisfiable };

struct RangeResult {
    RangeKind kind = RangeKind::Whole;
    ByteRange range;
};

RangeResult resolveRange(const std::optional<std::string>& field, uint64_t size);

}  // namespace plat::http
