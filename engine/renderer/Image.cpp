/*
 * Keeps the image's pixel buffer and does the work on plain RGBA8888 pixels: copying them in and
 * multiplying their colours by alpha. New buffers come in through setData, which frees the one
 * before, so one image can be filled repeatedly.
 */
#include "engine/renderer/Image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lumo2d {

Image::Image() = default;

Image::~Image() {
    std::free(m_data);
}

// The old buffer goes first, so the pointer the image already holds must not be passed back in.
// Mipmap addresses recorded earlier are left as they were.
void Image::setData(unsigned char* data, int64_t dataLen) {
    std::free(m_data);
    m_data = data;
    m_dataLen = dataLen;
}

void Image::setMipmaps(const MipmapInfo* mipmaps, int count) {
    m_numberOfMipmaps = std::clamp(count, 0, MIPMAP_MAX);
    std::copy(mipmaps, mipmaps + m_numberOfMipmaps, m_mipmaps);
}

bool Image::initWithRawData(const unsigned char* data, int64_t, int width, int height, int, bool preMulti) {
    if (width == 0 || height == 0 || width < 0 || height < 0 || data == nullptr) {
        return false;
    }
    m_height = height;
    m_width = width;
    m_hasPremultipliedAlpha = preMulti;
    m_renderFormat = Texture2D::PixelFormat::RGBA8888;
    const int64_t length = static_cast<int64_t>(width) * height * 4;
    auto* copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length)));
    if (copy == nullptr) {
        return false;
    }
    std::memcpy(copy, data, static_cast<size_t>(length));
    setData(copy, length);
    return true;
}

void Image::premultipliedAlpha() {
    unsigned char* pixel = m_data;
    const int64_t count = static_cast<int64_t>(m_width) * m_height;
    for (int64_t i = 0; i < count && (i + 1) * 4 <= m_dataLen; ++i, pixel += 4) {
        // Adding 1 lets the shift by 8 replace a division by 255: alpha 255 becomes 256 and keeps
        // colours exact, alpha 0 becomes 1 and turns even 255 into 0.
        const unsigned alpha = pixel[3] + 1u;
        pixel[0] = static_cast<unsigned char>((pixel[0] * alpha) >> 8);
        pixel[1] = static_cast<unsigned char>((pixel[1] * alpha) >> 8);
        pixel[2] = static_cast<unsigned char>((pixel[2] * alpha) >> 8);
    }
    m_hasPremultipliedAlpha = true;
}

bool Image::hasAlpha() const {
    const auto& table = Texture2D::getPixelFormatInfoMap();
    auto row = table.find(m_renderFormat);
    return row != table.end() && row->second.alpha;
}

}  // namespace lumo2d
