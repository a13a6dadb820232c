#pragma once
// Unwrapping of compressed resource data: zlib and gzip streams, and the LMZ container (a
// 16-byte big-endian header in front of a zlib stream). Results are malloc'd blocks that the
// caller frees with free(); on failure *out is null. Sizes read from a file are bounded before
// anything is allocated. Where the inflated size is known (a gzip trailer, a header, a hint that
// is the size) the whole buffer is inflated in one pass (libdeflate); otherwise zlib streams.

#include <sys/types.h>
#include <cstdint>

namespace lumo2d {

class ZipUtils {
public:
    // First output buffer of inflateMemory.
    static constexpr ssize_t kInflateHint = 256 * 1024;
    // No inflated or LMZ result grows beyond this.
    static constexpr ssize_t kMaxInflatedSize = 256 * 1024 * 1024;

    // Inflates a zlib or gzip stream, doubling the buffer from hint as needed (the hint is tried
    // as the exact size first). Returns the zlib status: 0 on success, -3 for corrupt or truncated
    // data, -4 when memory runs out.
    static int inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t* outLength,
                                     ssize_t outLengthHint);
    // The same, returning the inflated length, 0 on failure.
    static ssize_t inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t outLengthHint);
    // No hint: a gzip stream's trailer gives the size, a zlib stream is inflated in steps.
    static ssize_t inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out);

    // Inflates one zlib stream (or a bare DEFLATE stream with raw) that must give exactly
    // outLength bytes into out; false for anything else.
    static bool inflateExactly(const unsigned char* in, size_t inLength, unsigned char* out, size_t outLength,
                               bool raw = false);

    static bool isGZipBuffer(const unsigned char* buffer, ssize_t len);
    static bool isCCZBuffer(const unsigned char* buffer, ssize_t len);

    // Returns the uncompressed length, or -1 for anything but a well-formed "LMZ!" file whose
    // body inflates to exactly the length in its header. "LMZp" is refused: nothing supplies
    // its key.
    static int inflateCCZBuffer(const unsigned char* buffer, ssize_t len, unsigned char** out);

    // Would decipher an "LMZp" body in place; without a key it leaves the words as they are.
    static void decipherCCZ(uint32_t* data, int len);
};

}  // namespace lumo2d
