/*
 * Gives the 3D engine its directories, window size, time, message boxes, text pictures and image
 * decoding by way of the 2D engine. RenderText has the device draw the text into a bitmap of its
 * own, and CopyRenderedText then cuts the part that fits the caller's buffer. DecodeImage turns
 * grey and colour pictures into three or four bytes per pixel. Decoded pixels and stored strings
 * each have a single member as their home, so a new call ends the life of the previous result.
 */
#include "game3d/bridge/ResourceLumo.h"

#include "engine/2d/FontDefinition.h"
#include "engine/base/Director.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/MessageBox.h"
#include "engine/renderer/Image.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/ImageBuffer.h"
#include "game3d/core/STextRequest.h"
#include "game3d/core/TextureDescription.h"
#include "game3d/io/CDirectory.h"
#include "platform/core/Clock.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// round(c x 255) in 0..255.
uint8_t resourceColorByte(float c) {
    // Written as a negated comparison so that NaN gives 0 as well as negative values. In between,
    // 0.5 becomes 127.5 and rounds to 128.
    if (!(c > 0.0f)) {
        return 0;
    }
    return c >= 1.0f ? 255 : static_cast<uint8_t>(std::lround(c * 255.0f));
}

}  // namespace

// Members are initialised in the order of their declaration, so m_strResourceDir has to be
// declared before m_strWorkingDir, which copies it.
ResourceLumo::ResourceLumo() : m_strResourceDir("."), m_strWorkingDir(m_strResourceDir) {
    if (lumo2d::FileUtils* files = lumo2d::FileUtils::getInstance()) {
        m_strDocumentDir = files->getWritablePath();
    }
    Hollo3D::CDirectory::TrimPostfixDirSlash(m_strDocumentDir, '/');
    // Copied after the trim, so the cache directory has no trailing slash either.
    m_strCacheDir = m_strDocumentDir;
    Hollo3D::CDirectory::GetDirectory(m_strWorkingDir.c_str(), Hollo3D::CDirectory::GetCurrent());
    const lumo2d::Director* director = lumo2d::Director::getInstance();
    // The size is taken once and its fraction dropped, so the director must already know its
    // window size when this object is created.
    Hollo3D::CAppEngine::m_nWinWidth = static_cast<int32_t>(director->getWinSize().width);
    Hollo3D::CAppEngine::m_nWinHeight = static_cast<int32_t>(director->getWinSize().height);
    Hollo3D::CAppEngine::m_fContentScale = director->getContentScaleFactor();
}

ResourceLumo::~ResourceLumo() {
    FreeImageData();
}

double ResourceLumo::GetTime() {
    return plat::Clock::wallNow();
}

double ResourceLumo::GetSystemTime() {
    return GetTime();
}

// The pointer is good only until the next call, which overwrites the same string; copy the text to
// keep it. Null is stored as an empty string.
const char* ResourceLumo::StoreString(const char* text) {
    m_strTemp = text != nullptr ? text : "";
    return m_strTemp.c_str();
}

void ResourceLumo::MessageBox(const char* title, const char* text) {
    // The 2D engine takes the text first and the title second, the reverse of this method.
    lumo2d::MessageBox(text, title);
}

// Returns 0 on every path, so the result does not tell whether text was drawn; when it was not,
// the caller's pixels stay untouched. The target must have 32 bits per pixel because the copy
// moves four bytes for each.
int ResourceLumo::RenderText(const char* text, TextureDescription* out, STextRequest* request) {
    if (text == nullptr || out == nullptr || request == nullptr || out->m_pPixels == nullptr ||
        out->m_nBitsPerPixel != 32 || out->m_nWidth < 1 || out->m_nHeight < 1) {
        return 0;
    }
    const uint32_t flags = request->m_nFlags;
    const bool centre = (flags & STextRequest::TEXT_CENTER) != 0;
    // Centring wins when both flags are set, and with neither the text is aligned left.
    // CopyRenderedText applies the same precedence.
    const bool right = !centre && (flags & STextRequest::TEXT_RIGHT) != 0;
    lumo2d::FontDefinition font;
    // The length is bounded by the array, so a font name that fills it without a terminator is not
    // read past its end.
    font._fontName.assign(request->m_szFont, strnlen(request->m_szFont, sizeof request->m_szFont));
    const float size = request->m_fFontSize;
    // The range test keeps the conversion to int defined. A size of 18.7 becomes 18, while NaN,
    // negative and huge sizes become 0.
    font._fontSize = size > 0.0f && size < 65536.0f ? static_cast<int>(size) : 0;
    font._alignment = centre ? lumo2d::TextHAlignment::CENTER
                             : (right ? lumo2d::TextHAlignment::RIGHT : lumo2d::TextHAlignment::LEFT);
    font._vertAlignment = lumo2d::TextVAlignment::CENTER;
    font._dimensions = lumo2d::Size(static_cast<float>(out->m_nWidth), static_cast<float>(out->m_nHeight));
    font._fontFillColor =
        lumo2d::Color3B(resourceColorByte(request->m_vColor[0]), resourceColorByte(request->m_vColor[1]),
                        resourceColorByte(request->m_vColor[2]));
    if ((flags & STextRequest::TEXT_SHADOW) != 0) {
        font._shadow._shadowEnabled = true;
        // The vertical offset changes sign on its way from the request to the font's shadow.
        font._shadow._shadowOffset = lumo2d::Size(request->m_fEffectX, -request->m_fEffectY);
        font._shadow._shadowBlur = 1.0f;
        font._shadow._shadowOpacity = request->m_vColorEffect[3];
    }
    if ((flags & STextRequest::TEXT_OUTLINE) != 0) {
        font._stroke._strokeEnabled = true;
        font._stroke._strokeColor = lumo2d::Color3B(resourceColorByte(request->m_vColorEffect[0]),
                                                    resourceColorByte(request->m_vColorEffect[1]),
                                                    resourceColorByte(request->m_vColorEffect[2]));
        // The sign of the effect offset does not matter and the width never falls below 1: an
        // offset of -2 gives 3, and 0 gives 1.
        font._stroke._strokeSize = std::fabs(request->m_fEffectX) + 1.0f;
    }
    const auto align = centre ? lumo2d::Device::TextAlign::CENTER
                              : (right ? lumo2d::Device::TextAlign::RIGHT : lumo2d::Device::TextAlign::LEFT);
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    const lumo2d::Data drawn = lumo2d::Device::getTextureDataForText(text, font, align, width, height, premultiplied);
    // The bitmap must hold four bytes for each pixel of the reported size, or the copy would read
    // past its end. The product is formed in 64 bits so that large sizes cannot overflow.
    if (drawn.isNull() || width < 1 || height < 1 ||
        drawn.getSize() < static_cast<int64_t>(width) * static_cast<int64_t>(height) * 4) {
        return 0;
    }
    CopyRenderedText(drawn.getBytes(), width, height, flags, out);
    return 0;
}

void ResourceLumo::CopyRenderedText(const uint8_t* pixels, int width, int height, uint32_t flags,
                                    TextureDescription* out) {
    const int w = out->m_nWidth;
    const int h = out->m_nHeight;
    // Centres vertically whatever the flags. A bitmap 100 high for a target of 60 starts at row
    // 20; one only 40 high gives -10, so the source rectangle passed to BlitImage can begin
    // outside the picture.
    const int y0 = (height - h) / 2;
    int x0 = 0;
    if ((flags & STextRequest::TEXT_CENTER) != 0) {
        x0 = (width - w) / 2;
    } else if ((flags & STextRequest::TEXT_RIGHT) != 0) {
        // Keeps the right edges together: a bitmap 200 wide for a target of 120 is read from
        // column 80, losing its left part.
        x0 = width - w;
    }
    Hollo3D::BlitImage(out->m_pPixels, w, h, 0, 0, pixels, width, height, x0, y0, x0 + w, y0 + h, 4);
}

bool ResourceLumo::DecodeImage(const uint8_t* data, int length, TextureDescription* out) {
    // The previous picture is freed first, even if this call then fails, so pixels from an earlier
    // description must not be used after calling again.
    FreeImageData();
    if (out == nullptr) {
        return false;
    }
    out->Reset();
    if (data == nullptr || length < 1) {
        return false;
    }
    auto* image = new lumo2d::Image();
    int sourceBytes = 0;
    int channels = 0;
    // If decoding fails or the format is not listed, channels stays 0, and the check after the
    // switch rejects both cases.
    if (image->initWithImageData(data, length)) {
        switch (image->getRenderFormat()) {
            case lumo2d::Texture2D::PixelFormat::I8:
                sourceBytes = 1, channels = 3;
                break;
            case lumo2d::Texture2D::PixelFormat::AI88:
                sourceBytes = 2, channels = 4;
                break;
            case lumo2d::Texture2D::PixelFormat::RGB888:
                sourceBytes = 3, channels = 3;
                break;
            case lumo2d::Texture2D::PixelFormat::RGBA8888:
                sourceBytes = 4, channels = 4;
                break;
            default:
                break;
        }
    }
    const size_t count = static_cast<size_t>(image->getWidth()) * static_cast<size_t>(image->getHeight());
    if (channels == 0 || count == 0 || image->getData() == nullptr ||
        static_cast<size_t>(image->getDataLen()) < count * static_cast<size_t>(sourceBytes)) {
        // The image is reference counted, so each way out releases it once instead of deleting it.
        image->release();
        return false;
    }
    // Allocated with malloc because FreeImageData gives it back with free.
    auto* pixels = static_cast<uint8_t*>(std::malloc(count * static_cast<size_t>(channels)));
    if (pixels == nullptr) {
        image->release();
        return false;
    }
    const uint8_t* source = image->getData();
    if (sourceBytes == channels) {
        std::memcpy(pixels, source, count * static_cast<size_t>(channels));
    } else {
        // Grey (and alpha) to RGB (and alpha).
        for (size_t i = 0; i < count; ++i) {
            uint8_t* pixel = pixels + i * static_cast<size_t>(channels);
            const uint8_t* grey = source + i * static_cast<size_t>(sourceBytes);
            // A grey byte of 90 becomes 90, 90, 90; with an alpha of 200 beside it the pixel is
            // 90, 90, 90, 200.
            pixel[0] = pixel[1] = pixel[2] = grey[0];
            if (channels == 4) {
                pixel[3] = grey[1];
            }
        }
    }
    // This object owns the pixels and the description only borrows them. They last until the next
    // DecodeImage or FreeImageData call or the destructor, so the caller must not free them.
    m_pImageData = pixels;
    // The format is simply the channel count, so three channels give format 3 and 24 bits per
    // pixel.
    out->m_nFormat = static_cast<uint32_t>(channels);
    out->m_nBitsPerPixel = static_cast<int16_t>(8 * channels);
    out->m_nBitsPerChannel = 8;
    out->m_nWidth = image->getWidth();
    out->m_nHeight = image->getHeight();
    out->m_nMipLevels = 1;
    out->m_pPixels = pixels;
    image->release();
    return true;
}

// Clearing the pointer makes repeated calls harmless, since free does nothing with null.
void ResourceLumo::FreeImageData() {
    std::free(m_pImageData);
    m_pImageData = nullptr;
}

void ResourceLumo::Log(const char* format, ...) {
    char line[260] = {};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
}
