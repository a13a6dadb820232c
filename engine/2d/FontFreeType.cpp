#include "engine/2d/FontFreeType.h"

#include "engine/2d/FontAtlas.h"
#include "engine/base/Director.h"
#include "engine/base/StringUtils.h"

#include <cstring>
#include <utility>

namespace lumo2d {

namespace {

FontFreeType::Factory& factory() {
    static FontFreeType::Factory made;
    return made;
}

}  // namespace

void FontFreeType::setFactoryForTesting(Factory made) {
    factory() = std::move(made);
}

FontFreeType* FontFreeType::create(const std::string& fontName, int fontSize, GlyphCollection glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outline) {
    FontFreeType* font = nullptr;
    if (factory()) {
        font = factory()(fontName, fontSize, distanceFieldEnabled, outline);
        if (font != nullptr) {
            font->setCurrentGlyphCollection(glyphs, customGlyphs);
        }
        return font;
    }
    font = new FontFreeType(distanceFieldEnabled, outline);
    font->setCurrentGlyphCollection(glyphs, customGlyphs);
    if (!font->createFontObject(fontName, fontSize)) {
        font->release();
        return nullptr;
    }
    return font;
}

void FontFreeType::shutdownFreeType() {}

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline)
    : _distanceFieldEnabled(distanceFieldEnabled),
      _outlineSize(static_cast<float>(outline) * Director::getInstance()->getContentScaleFactor()) {}

bool FontFreeType::createFontObject(const std::string&, int) {
    return false;
}

FontAtlas* FontFreeType::createFontAtlas() {
    auto* atlas = new FontAtlas(*this);
    if (_usedGlyphs != GlyphCollection::DYNAMIC) {
        std::u16string utf16;
        const char* glyphs = getCurrentGlyphCollection();
        if (glyphs != nullptr && utf8ToUtf16(glyphs, utf16)) {
            atlas->prepareLetterDefinitions(utf16);
        }
    }
    release();  // the atlas's reference keeps the font
    return atlas;
}

int* FontFreeType::getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const {
    outNumLetters = static_cast<int>(text.size());
    if (text.empty()) {
        return nullptr;
    }
    return new int[text.size()]();
}

unsigned char* FontFreeType::getGlyphBitmap(char16_t, long& outWidth, long& outHeight, Rect& outRect, int& xAdvance) {
    outWidth = 0;
    outHeight = 0;
    outRect = Rect();
    xAdvance = 0;
    return nullptr;
}

void FontFreeType::renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long bitmapWidth,
                                long bitmapHeight) {
    if (bitmap == nullptr || bitmapWidth <= 0 || bitmapHeight <= 0) {
        return;
    }
    const long pageWidth = FontAtlas::CacheTextureWidth;
    if (_distanceFieldEnabled) {
        // Without a distance transform yet, the glyph is centred in its spread-sized map.
        const long spread = DistanceMapSpread;
        for (long y = 0; y < bitmapHeight; ++y) {
            std::memcpy(dest + (posY + spread + y) * pageWidth + posX + spread, bitmap + y * bitmapWidth,
                        static_cast<size_t>(bitmapWidth));
        }
    } else if (_outlineSize > 0) {
        for (long y = 0; y < bitmapHeight; ++y) {
            std::memcpy(dest + ((posY + y) * pageWidth + posX) * 2, bitmap + y * bitmapWidth * 2,
                        static_cast<size_t>(bitmapWidth) * 2);
        }
    } else {
        for (long y = 0; y < bitmapHeight; ++y) {
            std::memcpy(dest + (posY + y) * pageWidth + posX, bitmap + y * bitmapWidth,
                        static_cast<size_t>(bitmapWidth));
        }
    }
}

}  // namespace lumo2d
