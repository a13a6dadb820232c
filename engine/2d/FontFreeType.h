#pragma once
// TrueType fonts through FreeType: glyph bitmaps, metrics and kerning of one sized face, as plain
// coverage, as outline and fill (two bytes a pixel), or as distance fields. Every font of one file
// reads the face from one shared copy of its bytes. The glyph operations are virtual so that a
// test's scripted font can stand behind the atlas. Main thread only.
//
// getGlyphBitmap's buffer stays owned by the font and is valid until the next call;
// renderCharAt copies it into a 512-pixel-wide page and never frees it.

#include "engine/2d/Font.h"
#include "engine/base/Rect.h"

#include <functional>
#include <string>
#include <vector>

struct FT_FaceRec_;
struct FT_StrokerRec_;

namespace lumo2d {

class FontFreeType : public Font {
public:
    static constexpr int DistanceMapSpread = 3;

    // Null when the face cannot be loaded.
    static FontFreeType* create(const std::string& fontName, int fontSize, GlyphCollection glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled = false, int outline = 0);
    // Closes the library now when no font holds a face or stroker, else when the last such font
    // goes; fonts made afterwards open it again.
    static void shutdownFreeType();

    // Stands in for loading a face: the factory's font (with one reference) is set up with the
    // glyph collection and returned by create(); a null factory restores loading.
    using Factory =
        std::function<FontFreeType*(const std::string& fontName, int fontSize, bool distanceFieldEnabled, int outline)>;
    static void setFactoryForTesting(Factory factory);
    // How many fonts share the bytes of a file; 0 when none are held.
    static int fontDataReferenceCountForTesting(const std::string& fontName);

    ~FontFreeType() override;

    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    float getOutlineSize() const { return _outlineSize; }

    // Prepares the collection's characters unless it is DYNAMIC, then hands the font's own
    // reference to the atlas.
    FontAtlas* createFontAtlas() override;
    // Null without a face or for an empty text; all zeros when the face has no kerning data.
    int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override;
    int getFontMaxHeight() const override;
    virtual int getFontAscender() const;
    // The glyph's pixels, width x height bytes (two bytes a pixel with an outline), or null (a
    // space, or a code unit the font lacks: then with a zero box and advance). The rectangle's
    // origin is (left bearing, minus top bearing) and its size the box, in whole pixels.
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
    struct OutlineBox {
        long xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // grid-fitted, 26.6 fixed point
    };

    int getHorizontalKerningForChars(char16_t firstChar, char16_t secondChar) const;
    // The stroked glyph as 8-bit coverage of its box; empty when it cannot be stroked.
    std::vector<unsigned char> getGlyphBitmapWithOutline(char16_t theChar, OutlineBox& outBox);
    // The loaded glyph's bitmap as width x rows bytes of coverage, whatever its pitch and depth.
    unsigned char* coverageOfLoadedGlyph();
    bool holdLibrary();

    FT_FaceRec_* _fontRef = nullptr;
    FT_StrokerRec_* _stroker = nullptr;
    std::string _fontName;
    bool _distanceFieldEnabled;
    float _outlineSize;
    bool _holdsLibrary = false;
    std::vector<unsigned char> _glyphBitmap;    // a glyph FreeType did not give as packed gray bytes
    std::vector<unsigned char> _outlineBitmap;  // outline and fill of the last outlined glyph
};

}  // namespace lumo2d
