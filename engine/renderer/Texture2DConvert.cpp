// Pixel conversions between the uncompressed formats: one pixel of the origin is read as red, green,
// blue, alpha and intensity, and written in the target's layout. 16-bit targets are native words.

#include "engine/renderer/Texture2D.h"

#include <cstdlib>
#include <cstring>

namespace lumo2d {

namespace {

using PF = Texture2D::PixelFormat;

// The channels are held as 0 to 255 in unsigned, wide enough for the weighting and shifts below to
// work without overflow.
struct Pixel {
    unsigned r, g, b, a, i;
};

// The weights add up to 1000 and the 500 rounds to the nearest value. Red 200, green 100, blue 50
// give 124700 / 1000 = 124, and white gives 255500 / 1000 = 255, so the result fits a byte.
constexpr unsigned intensity(unsigned r, unsigned g, unsigned b) {
    return (r * 299 + g * 587 + b * 114 + 500) / 1000;
}

// The final 1 stands for I8, the one other origin that convertDataToFormat dispatches.
template <PF Origin>
constexpr size_t kOriginBytes = Origin == PF::RGBA8888 ? 4
                                : Origin == PF::RGB888 ? 3
                                : Origin == PF::AI88   ? 2
                                                       : 1;

// The final 2 covers AI88 and the three packed 16-bit formats.
template <PF Target>
constexpr size_t kTargetBytes = Target == PF::RGBA8888                 ? 4
                                : Target == PF::RGB888                 ? 3
                                : Target == PF::A8 || Target == PF::I8 ? 1
                                                                       : 2;

// Origins without alpha read as opaque, 255. Grey origins repeat their value in red, green and
// blue and pass it on as intensity unweighted, so grey stays exactly the same grey in RGB888 or
// RGBA8888. The last branch is I8.
template <PF Origin>
inline Pixel read(const unsigned char* in) {
    if constexpr (Origin == PF::RGBA8888) {
        return {in[0], in[1], in[2], in[3], intensity(in[0], in[1], in[2])};
    } else if constexpr (Origin == PF::RGB888) {
        return {in[0], in[1], in[2], 255, intensity(in[0], in[1], in[2])};
    } else if constexpr (Origin == PF::AI88) {
        return {in[0], in[0], in[0], in[1], in[0]};
    } else {
        return {in[0], in[0], in[0], 255, in[0]};
    }
}

// Copied with memcpy because out is a plain byte pointer. The word keeps the machine's byte order,
// which is how GL reads its packed 16-bit types.
inline void word(unsigned char* out, unsigned value) {
    const auto bits = static_cast<uint16_t>(value);
    std::memcpy(out, &bits, sizeof bits);
}

template <PF Target>
inline void write(const Pixel& p, unsigned char* out) {
    if constexpr (Target == PF::RGBA8888) {
        out[0] = static_cast<unsigned char>(p.r), out[1] = static_cast<unsigned char>(p.g);
        out[2] = static_cast<unsigned char>(p.b), out[3] = static_cast<unsigned char>(p.a);
    } else if constexpr (Target == PF::RGB888) {
        out[0] = static_cast<unsigned char>(p.r), out[1] = static_cast<unsigned char>(p.g);
        out[2] = static_cast<unsigned char>(p.b);
    } else if constexpr (Target == PF::A8) {
        out[0] = static_cast<unsigned char>(p.a);
    } else if constexpr (Target == PF::I8) {
        out[0] = static_cast<unsigned char>(p.i);
    } else if constexpr (Target == PF::AI88) {
        out[0] = static_cast<unsigned char>(p.i), out[1] = static_cast<unsigned char>(p.a);
    } else if constexpr (Target == PF::RGB565) {
        // The low bits of each channel are dropped, not rounded. Red 255, green 128, blue 8 give
        // 0xF800 | 0x0400 | 0x0001 = 0xFC01.
        word(out, ((p.r & 0xF8) << 8) | ((p.g & 0xFC) << 3) | (p.b >> 3));
    } else if constexpr (Target == PF::RGBA4444) {
        // Each channel keeps its high four bits: 0x12, 0x34, 0x56, 0x78 become 0x1357.
        word(out, ((p.r & 0xF0) << 8) | ((p.g & 0xF0) << 4) | (p.b & 0xF0) | (p.a >> 4));
    } else {
        // RGB5A1 keeps one bit of alpha, set from 128 upwards. Red 255, green 0, blue 8, alpha 200
        // give 0xF800 | 0x0002 | 0x0001 = 0xF803.
        word(out, ((p.r & 0xF8) << 8) | ((p.g & 0xF8) << 3) | ((p.b & 0xF8) >> 2) | (p.a >> 7));
    }
}

template <PF Origin, PF Target>
bool convert(const unsigned char* data, size_t dataLen, unsigned char** outData, size_t* outDataLen) {
    // Bytes that do not make up a whole pixel at the end are left out: 10 bytes of RGB888 are 3
    // pixels, which take 6 bytes as RGB565.
    const size_t pixels = dataLen / kOriginBytes<Origin>;
    const size_t length = pixels * kTargetBytes<Target>;
    // Asking for at least one byte makes null mean a failed allocation even for empty input. The
    // outputs are written only on success, so the caller can still fall back on the input.
    auto* out = static_cast<unsigned char*>(std::malloc(length > 0 ? length : 1));
    if (out == nullptr) {
        return false;
    }
    const unsigned char* in = data;
    unsigned char* to = out;
    for (size_t n = 0; n < pixels; ++n, in += kOriginBytes<Origin>, to += kTargetBytes<Target>) {
        write<Target>(read<Origin>(in), to);
    }
    *outData = out;
    *outDataLen = length;
    return true;
}

// The targets each origin converts to; false for any other.
template <PF Origin>
bool convertFrom(PF target, const unsigned char* data, size_t dataLen, unsigned char** outData, size_t* outDataLen) {
    // The origin is fixed at compile time and the target chosen at run time, so each pair gets its
    // own loop without a format test per pixel. False means either a pair that is not offered or a
    // failed allocation.
    switch (target) {
        case PF::RGBA8888:
            return Origin != PF::RGBA8888 && convert<Origin, PF::RGBA8888>(data, dataLen, outData, outDataLen);
        case PF::RGB888:
            return Origin != PF::RGB888 && convert<Origin, PF::RGB888>(data, dataLen, outData, outDataLen);
        case PF::RGB565:
            return convert<Origin, PF::RGB565>(data, dataLen, outData, outDataLen);
        case PF::A8:  // only from formats with alpha
            return (Origin == PF::RGBA8888 || Origin == PF::AI88) &&
                   convert<Origin, PF::A8>(data, dataLen, outData, outDataLen);
        case PF::I8:
            return Origin != PF::I8 && convert<Origin, PF::I8>(data, dataLen, outData, outDataLen);
        case PF::AI88:
            return Origin != PF::AI88 && convert<Origin, PF::AI88>(data, dataLen, outData, outDataLen);
        case PF::RGBA4444:
            return convert<Origin, PF::RGBA4444>(data, dataLen, outData, outDataLen);
        case PF::RGB5A1:
            return convert<Origin, PF::RGB5A1>(data, dataLen, outData, outDataLen);
        default:
            return false;
    }
}

}  // namespace

// Only four origins can be converted; data in another format, such as RGB565, comes back as it is.
// A failed allocation ends the same way, so callers must use the returned format rather than the
// one they asked for, and compare the pointers to know whether there is a buffer to free.
Texture2D::PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, size_t dataLen,
                                                      PixelFormat originFormat, PixelFormat format,
                                                      unsigned char** outData, size_t* outDataLen) {
    bool converted = false;
    if (format != originFormat && format != PixelFormat::AUTO) {
        switch (originFormat) {
            case PixelFormat::RGBA8888:
                converted = convertFrom<PF::RGBA8888>(format, data, dataLen, outData, outDataLen);
                break;
            case PixelFormat::RGB888:
                converted = convertFrom<PF::RGB888>(format, data, dataLen, outData, outDataLen);
                break;
            case PixelFormat::I8:
                converted = convertFrom<PF::I8>(format, data, dataLen, outData, outDataLen);
                break;
            case PixelFormat::AI88:
                converted = convertFrom<PF::AI88>(format, data, dataLen, outData, outDataLen);
                break;
            default:
                break;
        }
    }
    if (!converted) {
        *outData = const_cast<unsigned char*>(data);
        *outDataLen = dataLen;
        return originFormat;
    }
    return format;
}

}  // namespace lumo2d
