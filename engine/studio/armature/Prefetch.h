#pragma once
// Asks the memory for the cache lines of a field range ahead of use. An armature's bones, tweens,
// frames and skins lie apart on the heap; touching all of one armature's before working through
// it lets their cache misses overlap instead of stalling one after another. Changes no value.

#include <cstddef>

namespace lumostudio {

constexpr size_t kCacheLine = 64;

// The lines from `first` to `last` (both fields of one object), inclusive.
inline void prefetchRange(const void* first, const void* last) {
    const auto* from = static_cast<const char*>(first);
    const auto* to = static_cast<const char*>(last);
    for (const char* at = from; at <= to; at += kCacheLine) {
        __builtin_prefetch(at);
    }
    __builtin_prefetch(to);
}

// The first `bytes` of an object.
inline void prefetchHead(const void* object, size_t bytes) {
    const auto* from = static_cast<const char*>(object);
    prefetchRange(from, from + bytes - 1);
}

}  // namespace lumostudio
