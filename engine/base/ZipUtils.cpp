#include "engine/base/ZipUtils.h"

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
constexpr uint64_t kZlibMaxExpansion = 1032;

uint16_t readU16(const unsigned char* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t readU32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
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

}  // namespace

int ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t* outLength,
                                    ssize_t outLengthHint) {
    *out = nullptr;
    *outLength = 0;
    if (in == nullptr || inLength < 0 || inLength > static_cast<ssize_t>(UINT_MAX)) {
        return Z_DATA_ERROR;
    }
    size_t bufferSize = static_cast<size_t>(std::clamp<ssize_t>(outLengthHint, 1, kMaxInflatedSize));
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
            case Z_NEED_DICT:
                return endWith(stream, Z_DATA_ERROR, out);
            case Z_DATA_ERROR:
            case Z_MEM_ERROR:
            case Z_STREAM_ERROR:
                return endWith(stream, status, out);
            default:
                break;
        }
        if (stream.avail_out > 0) {
            // Room is left, so inflate stopped for want of input: the stream is cut short.
            return endWith(stream, Z_DATA_ERROR, out);
        }
        if (bufferSize * 2 > static_cast<size_t>(kMaxInflatedSize)) {
            return endWith(stream, Z_MEM_ERROR, out);
        }
        auto* grown = static_cast<unsigned char*>(std::realloc(*out, bufferSize * 2));
        if (grown == nullptr) {
            return endWith(stream, Z_MEM_ERROR, out);
        }
        *out = grown;
        stream.next_out = grown + bufferSize;
        stream.avail_out = static_cast<uInt>(bufferSize);
        bufferSize *= 2;
    }
}

ssize_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                        ssize_t outLengthHint) {
    ssize_t outLength = 0;
    if (inflateMemoryWithHint(in, inLength, out, &outLength, outLengthHint) != Z_OK) {
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    return outLength;
}

ssize_t ZipUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out) {
    return inflateMemoryWithHint(in, inLength, out, kInflateHint);
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t len) {
    return buffer != nullptr && len >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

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
    if (length > bodySize * kZlibMaxExpansion || length > static_cast<uint64_t>(kMaxInflatedSize)) {
        return -1;
    }
    *out = static_cast<unsigned char*>(std::malloc(std::max<uint32_t>(length, 1)));
    if (*out == nullptr) {
        return -1;
    }
    uLongf destLength = length;
    const int status = uncompress(*out, &destLength, buffer + kCCZHeaderSize, static_cast<uLong>(bodySize));
    if (status != Z_OK || destLength != length) {
        std::free(*out);
        *out = nullptr;
        return -1;
    }
    return static_cast<int>(length);
}

void ZipUtils::decipherCCZ(uint32_t* /*data*/, int /*len*/) {}

}  // namespace lumo2d
