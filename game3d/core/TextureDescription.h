#pragma once
// The engine's CPU image: a format code, bit sizes, the size and a pixel buffer with its rows from
// top to bottom. A description that owns its buffer frees it (C heap) when freed or destroyed; one
// that does not only points at pixels someone else keeps.

#include <cstdint>

class TextureDescription {
public:
    enum Format : uint32_t {
        FORMAT_LUMINANCE = 1,
        FORMAT_LUMINANCE_ALPHA = 2,
        FORMAT_RGB = 3,
        FORMAT_RGBA = 4,
        FORMAT_PVRTC_RGB_2BPP = 5,
        FORMAT_PVRTC_RGBA_2BPP = 6,
        FORMAT_PVRTC_RGB_4BPP = 7,
        FORMAT_PVRTC_RGBA_4BPP = 8,
        FORMAT_RGB_ALT = 9,
        FORMAT_RGBA_ALT = 10,
        FORMAT_DEPTH = 11,
    };

    TextureDescription() = default;
    ~TextureDescription();
    TextureDescription(const TextureDescription&) = delete;
    TextureDescription& operator=(const TextureDescription&) = delete;

    // An owned buffer of width x height pixels, each 1..3 bytes by channels, else 4, filled with
    // 0xFF; the format is the channel count. False, with the record empty, when it cannot be had.
    bool Create(int width, int height, int channels);
    // Frees an owned buffer and empties the record; a borrowed buffer is left alone.
    void Free();
    // Frees an owned buffer, and empties the record either way.
    void Reset();

    // The GL pixel format of the format code, 0 for an unknown code.
    uint32_t GetGLFormat() const;
    // The GL data type of the bits per channel; any other size is a programming error.
    uint32_t GetGLType() const;
    bool IsCompressed() const { return m_nFormat >= FORMAT_PVRTC_RGB_2BPP && m_nFormat <= FORMAT_PVRTC_RGBA_4BPP; }

    uint32_t m_nFormat = 0;
    int16_t m_nBitsPerChannel = 0;
    int16_t m_nBitsPerPixel = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int16_t m_nMipLevels = 0;
    uint8_t m_bOwnsPixels = 0;
    uint8_t* m_pPixels = nullptr;
};
