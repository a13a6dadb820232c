#pragma once
// A TrueType font whose glyphs the test scripts: each code unit gets a box, a bearing and an
// advance, and its pixels are filled with one byte value. Code units without a script are missing
// from the font. Line height, ascender and kerning pairs are the test's.

#include "engine/2d/FontFreeType.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lumo2d::testing {

struct ScriptedGlyph {
    int width = 0;
    int height = 0;
    int bearingX = 0;
    int bearingY = 0;  // the rectangle's origin y (minus the top bearing)
    int advance = 0;
    bool pixels = true;  // false: a space, no bitmap
};

class ScriptedTrueTypeFont : public FontFreeType {
public:
    ScriptedTrueTypeFont(int lineHeight, int ascender, bool distanceField = false, int outline = 0)
        : FontFreeType(distanceField, outline), m_lineHeight(lineHeight), m_ascender(ascender) {}

    int getFontMaxHeight() const override { return m_lineHeight; }
    int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override {
        outNumLetters = static_cast<int>(text.length());
        if (text.empty()) {
            return nullptr;
        }
        auto* kernings = new int[text.length()]();
        for (size_t i = 1; i < text.length(); ++i) {
            auto found = kerningPairs.find({text[i - 1], text[i]});
            kernings[i] = found != kerningPairs.end() ? found->second : 0;
        }
        return kernings;
    }
    int getFontAscender() const override { return m_ascender; }

    unsigned char* getGlyphBitmap(char16_t theChar, long& outWidth, long& outHeight, Rect& outRect,
                                  int& xAdvance) override {
        auto found = glyphs.find(theChar);
        if (found == glyphs.end()) {
            outWidth = outHeight = 0;
            outRect = Rect();
            xAdvance = 0;
            return nullptr;
        }
        const ScriptedGlyph& glyph = found->second;
        outRect = Rect(glyph.bearingX, glyph.bearingY, glyph.width, glyph.height);
        xAdvance = glyph.advance;
        outWidth = glyph.width;
        outHeight = glyph.height;
        if (!glyph.pixels) {
            return nullptr;
        }
        const size_t bytesPerPixel = getOutlineSize() > 0 ? 2 : 1;
        m_bitmap.assign(size_t(glyph.width) * size_t(glyph.height) * bytesPerPixel,
                        static_cast<unsigned char>(theChar));
        return m_bitmap.data();
    }

    std::map<char16_t, ScriptedGlyph> glyphs;
    std::map<std::pair<char16_t, char16_t>, int> kerningPairs;  // pixels between the two units

private:
    int m_lineHeight;
    int m_ascender;
    std::vector<unsigned char> m_bitmap;
};

}  // namespace lumo2d::testing
