#pragma once
// TrueType fonts. The glyph operations are virtual so that another rasteriser (or a test's
// scripted font) can stand behind the atlas. No face can be loaded yet: create() fails unless a
// test factory hands out a font.
//
// getGlyphBitmap's buffer stays owned by the font and is valid until the next call;
// renderCharAt copies it into a 512-pixel-wide page and never frees it.

#include "engine/2d/Font.h"
#include "engine/base/Rect.h"

#include <functional>
#include <string>

namespace lumo2d {

class FontFreeType : public Font {
public:
    static constexpr int DistanceMapSpread = 3;

    // Null when the face cannot be loaded.
    static FontFreeType* create(const std::string& fontName, int fontSize, GlyphCollection glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled = false, int outline = 0);
    static void shutdownFreeType();

    // Stands in for loading a face: the factory's font (with one reference) is set up with the
    // glyph collection and returned by create(); a null factory restores loading.
    using Factory =
        std::function<FontFreeType*(const std::string& fontName, int fontSize, bool distanceFieldEnabled, int outline)>;
    static void setFactoryForTesting(Factory factory);

    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    float getOutlineSize() const { return _outlineSize; }

    // Prepares the collection's characters unless it is DYNAMIC, then hands the font's own
    // reference to the atlas.
    FontAtlas* createFontAtlas() override;
    int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override;
    int getFontMaxHeight() const override { return 0; }
    virtual int getFontAscender() const { return 0; }
    // The glyph's pixels, or null (a space, or a code unit the font lacks); the rectangle's origin
    // is (left bearing, minus top bearing) and its size the box, in whole pixels.
    virtual unsigned char* getGlyphBitmap(char16_t theChar, long& outWidth, long& outHeight, Rect& outRect,
                                          int& xAdvance);
    // Copies a glyph to (posX, posY) of a page: a distance map of (width + 6) x (height + 6)
    // bytes, two-byte pixels with an outline, else single bytes.
    virtual void renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long bitmapWidth,
                              long bitmapHeight);

protected:
    // The outline size is given in points and kept in pixels.
    explicit FontFreeType(bool distanceFieldEnabled = false, int outline = 0);
    virtual bool createFontObject(const std::string& fontName, int fontSize);

private:
    bool _distanceFieldEnabled;
    float _outlineSize;
};

}  // namespace lumo2d
