/*
 * Manages the pixel buffer of a CPU image and translates its format code and channel size into GL
 * constants. Reset is the one place that releases a buffer, and Create, Free and the destructor
 * reach it, so m_bOwnsPixels may be set only for memory from malloc. Create sets the fields after
 * the allocation has succeeded, so a failure leaves the record empty.
 */
#include "game3d/core/TextureDescription.h"

#include "game3d/core/Check.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

TextureDescription::~TextureDescription() {
    Free();
}

bool TextureDescription::Create(int width, int height, int channels) {
    Reset();
    const int bytes = channels >= 1 && channels <= 3 ? channels : 4;
    // Dividing instead of multiplying avoids overflow in the test itself. It assumes 4 bytes per
    // pixel, the largest case.
    if (width < 0 || height < 0 ||
        (width > 0 && static_cast<size_t>(height) > SIZE_MAX / 4 / static_cast<size_t>(width))) {
        return false;
    }
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytes);
    // malloc(0) may return null, which would look like a failure, so an empty image gets one byte.
    auto* pixels = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
    if (pixels == nullptr) {
        return false;
    }
    std::memset(pixels, 0xFF, size);
    m_nFormat = static_cast<uint32_t>(channels);
    m_nBitsPerChannel = 8;
    m_nBitsPerPixel = static_cast<int16_t>(8 * bytes);
    m_nWidth = width;
    m_nHeight = height;
    m_nMipLevels = 1;
    m_bOwnsPixels = 1;
    m_pPixels = pixels;
    return true;
}

void TextureDescription::Free() {
    if (m_bOwnsPixels) {
        Reset();
    }
}

void TextureDescription::Reset() {
    if (m_bOwnsPixels) {
        std::free(m_pPixels);
    }
    m_nFormat = 0;
    m_nBitsPerChannel = 0;
    m_nBitsPerPixel = 0;
    m_nWidth = 0;
    m_nHeight = 0;
    m_nMipLevels = 0;
    m_bOwnsPixels = 0;
    m_pPixels = nullptr;
}

uint32_t TextureDescription::GetGLFormat() const {
    static constexpr uint32_t kFormats[] = {
        GL_LUMINANCE,
        GL_LUMINANCE_ALPHA,
        GL_RGB,
        GL_RGBA,
        GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG,
        GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG,
        GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG,
        GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG,
        GL_RGB,
        GL_RGBA,
        GL_DEPTH_COMPONENT,
    };
    // Codes start at 1 and the table at 0: code 4 reads entry 3, GL_RGBA.
    return m_nFormat >= 1 && m_nFormat <= 11 ? kFormats[m_nFormat - 1] : 0;
}

uint32_t TextureDescription::GetGLType() const {
    switch (m_nBitsPerChannel) {
        case 8:
            return GL_UNSIGNED_BYTE;
        case 16:
            return GL_UNSIGNED_SHORT;
        case 32:
            return GL_UNSIGNED_INT;
        case 4:
            // Four bits per channel has a packed type here for RGBA alone; other formats fall
            // through to the check.
            if (GetGLFormat() == GL_RGBA) {
                return GL_UNSIGNED_SHORT_4_4_4_4;
            }
            break;
        default:
            break;
    }
    HOLLO_CHECK(!"Unsupported format.");
    return 0;
}
