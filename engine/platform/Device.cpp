/*
 * Reports the screen density, forwards accelerometer settings to the shared dispatcher and renders
 * text into RGBA bytes. The text path measures the string, fits it to the requested box, draws it
 * into an image and repacks the pixels into a buffer for Data. An empty Data means failure, and
 * width, height and the alpha flag are then left untouched. The density is computed once and kept
 * until resetForTesting(); answers about installed fonts are kept for the whole run.
 */
#include "engine/platform/Device.h"

#include "engine/2d/FontDefinition.h"
#include "engine/platform/LMAccelerometerDispatcher.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace lumo2d {

namespace {

// -1 means not computed yet.
int s_dpi = -1;

constexpr int kMaxBitmapSide = 32767;

// "fonts/Marker Felt.ttf" names the family "Marker Felt"; a family the machine lacks gives "sans".
std::string fontFamilyFor(const std::string& fontName) {
    // Without a slash find_last_of() gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept.
    std::string family = fontName.substr(fontName.find_last_of('/') + 1);
    // Only the last extension goes: "My.Font.ttf" gives "My.Font".
    const size_t dot = family.find_last_of('.');
    if (dot != std::string::npos) {
        family.erase(dot);
    }
    static std::mutex mutex;
    static std::map<std::string, bool> known;  // the installed fonts do not change while we run
    std::lock_guard<std::mutex> lock(mutex);
    auto found = known.find(family);
    if (found == known.end()) {
        found = known.emplace(family, plat::GraphicsContext::hasFontFamily(family)).first;
    }
    return found->second ? family : "sans";
}

unsigned boxSide(float side) {
    // Converting a float outside the range of unsigned is undefined, hence the upper bound of
    // 2^32. Negative, NaN and oversized sides become 0, which the caller treats as no limit; 12.7
    // becomes 12.
    return side > 0 && side < 4294967296.0f ? static_cast<unsigned>(side) : 0u;
}

plat::Color opaque(const Color3B& color) {
    return {color.r / 255.0, color.g / 255.0, color.b / 255.0, 1.0};
}

plat::TextAlignment horizontalAlignment(uint8_t align) {
    // The low four bits hold the horizontal alignment and the high four the vertical one, so 0x32
    // means right and vertically centred.
    switch (align & 0x0F) {
        case 2:
            return plat::TextAlignment::Right;
        case 3:
            return plat::TextAlignment::Center;
        default:
            return plat::TextAlignment::Left;
    }
}

}  // namespace

int Device::getDPI() {
    if (s_dpi == -1) {
        const plat::DeviceInfo& info = plat::DeviceInfo::shared();
        const auto scale = static_cast<float>(info.screenScale());
        switch (info.idiom()) {
            // The factor is dots per inch at scale 1: a pad at scale 2 gives 264.
            case plat::UserInterfaceIdiom::pad:
                s_dpi = static_cast<int>(scale * 132);
                break;
            case plat::UserInterfaceIdiom::phone:
                s_dpi = static_cast<int>(scale * 163);
                break;
            default:
                s_dpi = static_cast<int>(scale * 160);
                break;
        }
    }
    return s_dpi;
}

void Device::resetForTesting() {
    s_dpi = -1;
}

void Device::setAccelerometerEnabled(bool isEnabled) {
    LMAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float interval) {
    LMAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(interval);
}

Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align, int& width,
                                   int& height, bool& hasPremultipliedAlpha) {
    const unsigned boxWidth = boxSide(textDefinition._dimensions.width);
    const unsigned boxHeight = boxSide(textDefinition._dimensions.height);
    if (text == nullptr || textDefinition._fontSize <= 0) {
        return Data();
    }
    const plat::Font font{fontFamilyFor(textDefinition._fontName), static_cast<double>(textDefinition._fontSize), false,
                          false};
    const std::string string(text);
    const plat::Size measured = plat::GraphicsContext::sizeOfText(string, font, boxWidth);
    const float textWidth = std::ceil(static_cast<float>(measured.width));
    float textHeight = static_cast<float>(measured.height);
    // Text taller than the box is cut to the box height. Width is not cut: the bitmap grows to the
    // measured width instead.
    if (boxHeight > 0) {
        textHeight = std::min(textHeight, static_cast<float>(boxHeight));
    }
    textHeight = std::ceil(textHeight);

    const auto alignBits = static_cast<uint8_t>(align);
    const int vertical = alignBits >> 4;
    int startY = 0;
    // Spare height goes above the text: none for 1, half for 3, all of it for other values. A box
    // of 100 with text of 40 starts at 0, 30 or 60.
    if (boxHeight > 0 && static_cast<float>(boxHeight) > textHeight && vertical != 1) {
        float d = static_cast<float>(boxHeight) - textHeight;
        if (vertical == 3) {
            d /= 2;
        }
        startY = static_cast<int>(d);
    }
    const float drawWidth = boxWidth > 0 && static_cast<float>(boxWidth) > textWidth ? boxWidth : textWidth;
    const float drawHeight = boxHeight > 0 && static_cast<float>(boxHeight) > textHeight ? boxHeight : textHeight;
    const FontStroke& stroke = textDefinition._stroke;
    // Room for the outline on both sides, in whole pixels: a stroke of 1.5 gives a margin of 2 and
    // adds 4 to each dimension.
    const float margin = stroke._strokeEnabled ? std::max(0.0f, std::ceil(stroke._strokeSize)) : 0.0f;
    const float bitmapWidth = drawWidth + 2 * margin;
    const float bitmapHeight = drawHeight + 2 * margin;
    // Written as a negated conjunction so that NaN fails too. It must come before the casts to int
    // and the image allocation.
    if (!(bitmapWidth >= 1 && bitmapHeight >= 1 && bitmapWidth <= kMaxBitmapSide && bitmapHeight <= kMaxBitmapSide)) {
        return Data();
    }
    const int w = static_cast<int>(bitmapWidth);
    const int h = static_cast<int>(bitmapHeight);

    plat::Image image(w, h);
    {
        plat::GraphicsContext context(image);
        context.translateCTM(0, margin);
        const plat::Rect rect(0, startY, w, h);
        const plat::TextAlignment alignment = horizontalAlignment(alignBits);
        // Stroke and fill are composed together in one layer. The fill comes second, so it covers
        // the part of the stroke that lies inside the glyphs.
        context.beginTransparencyLayer();
        if (stroke._strokeEnabled) {
            context.setLineWidth(stroke._strokeSize);
            context.strokeText(string, rect, font, opaque(stroke._strokeColor), alignment);
        }
        context.drawText(string, rect, font, opaque(textDefinition._fontFillColor), alignment);
        context.endTransparencyLayer();
        context.flush();
    }

    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    auto* bytes = static_cast<unsigned char*>(std::malloc(count * 4));
    if (bytes == nullptr) {
        return Data();
    }
    const uint32_t* pixels = image.pixels();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t argb = pixels[i];
        // Shifting out of the ARGB word gives R, G, B, A on either byte order: 0x80402010 becomes
        // 40 20 10 80.
        bytes[i * 4 + 0] = static_cast<unsigned char>(argb >> 16);
        bytes[i * 4 + 1] = static_cast<unsigned char>(argb >> 8);
        bytes[i * 4 + 2] = static_cast<unsigned char>(argb);
        bytes[i * 4 + 3] = static_cast<unsigned char>(argb >> 24);
    }
    Data data;
    data.fastSet(bytes, static_cast<int64_t>(count * 4));
    width = w;
    height = h;
    hasPremultipliedAlpha = true;
    return data;
}

}  // namespace lumo2d
