/*
 * Inflates zlib, gzip and bare DEFLATE data. Most entry points meet in zipUtilsInflate, which
 * tries one libdeflate pass over the whole buffer and, if that gives no result, runs a zlib loop
 * that doubles its output block. inflateCCZBuffer instead checks a header and relies on
 * inflateExactly, with no second attempt. Sizes claimed by the input are compared with the input's
 * length and a fixed limit before memory is requested.
 */
#include "engine/base/ZipUtils.h"

#include <libdeflate.h>
#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace lumo2d {

namespace {

constexpr int kAutoHeaderWindowBits = 15 + 32;  // zlib or gzip header, detected
constexpr ssize_t kCCZHeaderSize = 16;
constexpr uint16_t kCCZMaxVersion = 2;
constexpr uint16_t kCCZCompressionZlib = 0;
// DEFLATE's longest match yields 258 bytes and costs at least two bits, so one input byte gives at
// most 4 * 258 = 1032 bytes. A larger claimed size cannot be true.
constexpr uint64_t kZlibMaxExpansion = 1032;
constexpr ssize_t kGzipMinimumSize = 18;  // 10-byte header, empty body, 8-byte trailer

// Most significant byte first: the bytes 01 02 give 258.
uint16_t readU16(const unsigned char* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// Each byte is widened before its shift, because a byte promoted to int could run into the sign
// bit when shifted by 24.
uint32_t readU32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

uint32_t readU32LittleEndian(const unsigned char* p) {
    return (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

// A block for free(). Large ones sit on 2 MB boundaries and ask for huge pages: filling fresh
// memory a 4 KB page fault at a time costs more than inflating into it.
unsigned char* zipUtilsAllocate(size_t size) {
    constexpr size_t kHugePage = size_t{2} << 20;
    if (size < kHugePage) {
        return static_cast<unsigned char*>(std::malloc(size));
    }
    // The size passed to aligned_alloc is kept a multiple of the alignment: 3 MB becomes 4 MB.
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (block != nullptr) {
        // Only advice to the kernel; the result is ignored because the block works with ordinary
        // pages too.
        madvise(block, rounded, MADV_HUGEPAGE);
    }
    return static_cast<unsigned char*>(block);
}

// One decompressor per thread: it holds tables worth keeping between buffers.
libdeflate_decompressor* zipUtilsDecompressor() {
    // Built on a thread's first call and freed when that thread ends.
    struct Owner {
        libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
        ~Owner() { libdeflate_free_decompressor(decompressor); }
    };
    thread_local Owner owner;
    return owner.decompressor;
}

enum class ZipUtilsWrapper { Raw, Zlib, Gzip };

// Inflates the whole stream at once into `capacity` bytes; with `exact` it must fill them.
libdeflate_result zipUtilsInflateWhole(ZipUtilsWrapper wrapper, const unsigned char* in, size_t inLength,
                                       unsigned char* out, size_t capacity, bool exact, size_t* produced) {
    libdeflate_decompressor* decompressor = zipUtilsDecompressor();
    if (decompressor == nullptr) {
        return LIBDEFLATE_BAD_DATA;
    }
    size_t made = capacity;
    // Without a place to report the length, libdeflate succeeds only if the output fills capacity
    // exactly. With one, a shorter result also counts as success and its size lands in made.
    size_t* madeOut = exact ? nullptr : &made;
    libdeflate_result result = LIBDEFLATE_BAD_DATA;
    switch (wrapper) {
        case ZipUtilsWrapper::Raw:
            result = libdeflate_deflate_decompress(decompressor, in, inLength, out, capacity, madeOut);
            break;
        case ZipUtilsWrapper::Zlib:
            result = libdeflate_zlib_decompress(decompressor, in, inLength, out, capacity, madeOut);
            break;
        case ZipUtilsWrapper::Gzip:
            result = libdeflate_gzip_decompress(decompressor, in, inLength, out, capacity, madeOut);
            break;
    }
    if (produced != nullptr) {
        *produced = made;
    }
    return result;
}

// The whole-buffer attempt where the size is known: a gzip trailer's length, or a hint taken as
// the size. Answers false (and leaves *out null) when the stream must be inflated in steps.
bool zipUtilsInflateKnownSize(const unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t* outLength,
                              ssize_t hint, bool hintIsSize) {
    const bool gzip = ZipUtils::isGZipBuffer(in, inLength);
    size_t capacity = 0;
    if (gzip && inLength >= kGzipMinimumSize) {
        // A gzip stream ends with its inflated size modulo 2^32, low byte first, so 00 10 00 00
        // means 4096. It is only a claim until the exact inflate below confirms it.
        capacity = readU32LittleEndian(in + inLength - 4);
    } else if (!gzip && hintIsSize) {
        capacity = static_cast<size_t>(hint);
    }
    // A negative hint has become a huge size_t by now and is refused here as well. For 100 bytes
    // of input, a capacity above 103,200 is turned down.
    if (capacity == 0 || capacity > static_cast<size_t>(ZipUtils::kMaxInflatedSize) ||
        capacity > static_cast<uint64_t>(inLength) * kZlibMaxExpansion) {
        return false;
    }
    unsigned char* buffer = zipUtilsAllocate(capacity);
    if (buffer == nullptr) {
        return false;
    }
    size_t produced = 0;
    const auto wrapper = gzip ? ZipUtilsWrapper::Gzip : ZipUtilsWrapper::Zlib;
    if (zipUtilsInflateWhole(wrapper, in, static_cast<size_t>(inLength), buffer, capacity, gzip, &produced) !=
        LIBDEFLATE_SUCCESS) {
        // The reason for the failure is dropped here; the zlib loop works out the status the
        // caller sees.
        std::free(buffer);
        return false;
    }
    *out = buffer;
    *outLength = static_cast<ssize_t>(gzip ? capacity : produced);
    return true;
}

// Ends the stream; on failure also frees the buffer, so out is null whenever the status is not 0.
int endWith(z_stream& stream, int status, unsigned char** out) {
    inflateEnd(&stream);
    if (status != Z_OK) {
        std::free(*out);
        *out = nullptr;
    }
    return status;
}

// Whatever the whole-buffer attempt cannot take (an unknown size, a trailer or hint that does not
// hold, damaged data) is inflated by zlib in steps, which gives the answer and the status.
int zipUtilsInflate(const unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t* outLength,
                    ssize_t outLengthHint, bool hintIsSize) {
    *out = nullptr;
    *outLength = 0;
    // zlib counts its input in an unsigned int, so a longer buffer could not be passed in one go.
    if (in == nullptr || inLength < 0 || inLength > static_cast<ssize_t>(UINT_MAX)) {
        return Z_DATA_ERROR;
    }
    if (zipUtilsInflateKnownSize(in, inLength, out, outLength, outLengthHint, hintIsSize)) {
        return Z_OK;
    }
    // The lower bound of 1 matters for a zero or negative hint, since doubling a size of zero
    // would never make room.
    size_t bufferSize = static_cast<size_t>(std::clamp<ssize_t>(outLengthHint, 1, ZipUtils::kMaxInflatedSize));
    *out = static_cast<unsigned char*>(std::malloc(bufferSize));
    if (*out == nullptr) {
        return Z_MEM_ERROR;
    }

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = *out;
    stream.avail_out = static_cast<uInt>(bufferSize);
    const int init = inflateInit2(&stream, kAutoHeaderWindowBits);
    if (init != Z_OK) {
        std::free(*out);
        *out = nullptr;
        return init;
    }

    for (;;) {
        const int status = inflate(&stream, Z_NO_FLUSH);
        switch (status) {
            case Z_STREAM_END:
                *outLength = static_cast<ssize_t>(bufferSize - stream.avail_out);
                return endWith(stream, Z_OK, out);
            // The stream asks for a preset dictionary, and there is none to give it.
            case Z_NEED_DICT:
                return endWith(stream, Z_DATA_ERROR, out);
            case Z_DATA_ERROR:
            case Z_MEM_ERROR:
            case Z_STREAM_ERROR:
                return endWith(stream, status, out);
            // Z_OK and Z_BUF_ERROR both land here: inflate ran out of input or of output, and
            // avail_out tells which.
            default:
                break;
        }
        if (stream.avail_out > 0) {
            // Room is left, so inflate stopped for want of input: the stream is cut short.
            return endWith(stream, Z_DATA_ERROR, out);
        }
        // Starting from 256 KB, ten doublings reach the 256 MB limit exactly. A buffer already
        // above half the limit cannot grow at all.
        if (bufferSize * 2 > static_cast<size_t>(ZipUtils::kMaxInflatedSize)) {
            return endWith(stream, Z_MEM_ERROR, out);
        }
        auto* grown = static_cast<unsigned char*>(std::realloc(*out, bufferSize * 2));
        // A failed realloc leaves the old block alive and *out still points to it, so endWith can
        // free it.
        if (grown == nullptr) {
            return endWith(stream, Z_MEM_ERROR, out);
        }
        *out = grown;
        // realloc may have moved the block, so the write position is set anew, just after the
        // bytes already produced; the added half is the free room.
        stream.next_out = grown + bufferSize;
        stream.avail_out = static_cast<uInt>(bufferSize);
        bufferSize *= 2;
    }
}

}  // namespace

int ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t* outLength,
                                    ssize_t outLengthHint) {
    return zipUtilsInflate(in, inLength, out, outLength, outLengthHint, true);
}

ssize_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                        ssize_t outLengthHint) {
    ssize_t outLength = 0;
    if (inflateMemoryWithHint(in, inLength, out, &outLength, outLengthHint) != Z_OK) {
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    // An empty stream also returns 0, but with *out set, so the pointer tells it from a failure
    // and the block still has to be freed.
    return outLength;
}

ssize_t ZipUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out) {
    ssize_t outLength = 0;
    // Passing false makes the hint a mere starting size for the loop, not a claim about the
    // result.
    if (zipUtilsInflate(in, inLength, out, &outLength, kInflateHint, false) != Z_OK) {
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    return outLength;
}

bool ZipUtils::inflateExactly(const unsigned char* in, size_t inLength, unsigned char* out, size_t outLength,
                              bool raw) {
    return in != nullptr && out != nullptr &&
           zipUtilsInflateWhole(raw ? ZipUtilsWrapper::Raw : ZipUtilsWrapper::Zlib, in, inLength, out, outLength, true,
                                nullptr) == LIBDEFLATE_SUCCESS;
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t len) {
    return buffer != nullptr && len >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

// Accepts both forms of the fourth byte, so inflateCCZBuffer tests it again. The length check
// keeps that method's header reads inside the buffer.
bool ZipUtils::isCCZBuffer(const unsigned char* buffer, ssize_t len) {
    return buffer != nullptr && len >= kCCZHeaderSize && buffer[0] == 'L' && buffer[1] == 'M' && buffer[2] == 'Z' &&
           (buffer[3] == '!' || buffer[3] == 'p');
}

int ZipUtils::inflateCCZBuffer(const unsigned char* buffer, ssize_t len, unsigned char** out) {
    *out = nullptr;
    if (!isCCZBuffer(buffer, len) || buffer[3] != '!') {
        return -1;
    }
    if (readU16(buffer + 6) > kCCZMaxVersion || readU16(buffer + 4) != kCCZCompressionZlib) {
        return -1;
    }
    const uint32_t length = readU32(buffer + 12);
    const uint64_t bodySize = static_cast<uint64_t>(len - kCCZHeaderSize);
    // The upper limit also keeps length within int, which the return value needs.
    if (length > bodySize * kZlibMaxExpansion || length > static_cast<uint64_t>(kMaxInflatedSize)) {
        return -1;
    }
    *out = zipUtilsAllocate(std::max<uint32_t>(length, 1));
    // At least one byte was requested, because malloc(0) may return null and an empty body would
    // then look like a failed allocation.
    if (*out == nullptr) {
        return -1;
    }
    if (!inflateExactly(buffer + kCCZHeaderSize, static_cast<size_t>(bodySize), *out, length)) {
        std::free(*out);
        *out = nullptr;
        return -1;
    }
    return static_cast<int>(length);
}

void ZipUtils::decipherCCZ(uint32_t* /*data*/, int /*len*/) {}

}  // namespace lumo2d
