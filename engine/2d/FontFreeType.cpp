/*
 * Opens a sized FreeType face over shared file bytes and turns its glyphs into page pixels. create
 * makes the font and has createFontObject load the face, and createFontAtlas passes the font on to
 * an atlas. For a character, getGlyphBitmap produces the pixels, with help from
 * getGlyphBitmapWithOutline when there is an outline, and renderCharAt copies them into a page.
 * Fonts share one library handle and one map of file bytes, both counted by users, so a font must
 * drop its stroker and face before it gives up either.
 */
#include "engine/2d/FontFreeType.h"

#include "engine/2d/DistanceMap.h"
#include "engine/2d/FontAtlas.h"
#include "engine/base/Data.h"
#include "engine/base/Director.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace lumo2d {

namespace {

constexpr FT_UInt kDotsPerInch = 72;

FontFreeType::Factory& factory() {
    static FontFreeType::Factory made;
    return made;
}

// The library and the fonts that hold a face or stroker made with it. A shutdown asked for while
// fonts hold it waits for the last of them, unless a font made meanwhile wants it again.
struct Library {
    FT_Library handle = nullptr;
    int holders = 0;
    bool closeAsked = false;

    // Runs after a shutdown request and after a font lets go, so whichever comes last closes the
    // library.
    void closeWhenFree() {
        if (handle != nullptr && closeAsked && holders == 0) {
            FT_Done_FreeType(handle);
            handle = nullptr;
            closeAsked = false;
        }
    }
};

Library& library() {
    static Library shared;
    return shared;
}

// A face made from memory keeps reading these bytes, so they must stay until the last font of the
// file has closed its face.
struct FontData {
    Data data;
    int referenceCount = 0;
};

// Font file bytes by file name, shared by every font of that file.
std::unordered_map<std::string, FontData>& fontDataCache() {
    static std::unordered_map<std::string, FontData> cache;
    return cache;
}

}  // namespace

void FontFreeType::setFactoryForTesting(Factory made) {
    factory() = std::move(made);
}

int FontFreeType::fontDataReferenceCountForTesting(const std::string& fontName) {
    auto found = fontDataCache().find(fontName);
    return found == fontDataCache().end() ? 0 : found->second.referenceCount;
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
        // The destructor undoes whatever the failed load had already taken: the count on the
        // bytes, the library hold and the stroker.
        font->release();
        return nullptr;
    }
    return font;
}

void FontFreeType::shutdownFreeType() {
    Library& lib = library();
    if (lib.handle != nullptr) {
        lib.closeAsked = true;
        lib.closeWhenFree();
    }
}

// Counts a font once however often it asks: an outlined font asks for its stroker and again for
// its face, and holders still rises by only 1.
bool FontFreeType::holdLibrary() {
    if (_holdsLibrary) {
        return true;
    }
    Library& lib = library();
    if (lib.handle == nullptr && FT_Init_FreeType(&lib.handle) != 0) {
        lib.handle = nullptr;
        return false;
    }
    lib.holders++;
    lib.closeAsked = false;  // opened again for this font: it stays until the next shutdown
    _holdsLibrary = true;
    return true;
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline)
    : _distanceFieldEnabled(distanceFieldEnabled), _outlineSize(static_cast<float>(outline)) {
    if (_outlineSize > 0) {
        // A 2-point outline at scale 2 becomes 4 pixels, which the stroker takes in 64ths of a
        // pixel as 256.
        _outlineSize *= Director::getInstance()->getContentScaleFactor();
        if (holdLibrary() && FT_Stroker_New(library().handle, &_stroker) == 0) {
            FT_Stroker_Set(_stroker, static_cast<FT_Fixed>(_outlineSize * 64), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
        } else {
            // The outline size stays positive without a stroker, so getGlyphBitmap then reports a
            // drawable glyph as missing rather than drawing it bare.
            _stroker = nullptr;
        }
    }
}

// The order matters: the stroker and the face need the open library, and the face reads the cached
// bytes, so both go first. The library hold is given back last.
FontFreeType::~FontFreeType() {
    if (_stroker != nullptr) {
        FT_Stroker_Done(_stroker);
    }
    if (_fontRef != nullptr) {
        FT_Done_Face(_fontRef);
    }
    auto& cache = fontDataCache();
    auto entry = cache.find(_fontName);
    if (entry != cache.end() && --entry->second.referenceCount <= 0) {
        cache.erase(entry);
    }
    if (_holdsLibrary) {
        library().holders--;
        library().closeWhenFree();
    }
}

bool FontFreeType::createFontObject(const std::string& fontName, int fontSize) {
    // Set before anything can fail, since the destructor finds the byte entry by this name.
    _fontName = fontName;
    auto& cache = fontDataCache();
    auto entry = cache.find(fontName);
    if (entry != cache.end()) {
        entry->second.referenceCount++;
    } else {
        // The entry is made and counted even when the file could not be read. The release in
        // create then takes it out again, so a later create can retry the file.
        entry = cache.emplace(fontName, FontData{FileUtils::getInstance()->getDataFromFile(fontName), 1}).first;
    }
    const Data& data = entry->second.data;
    if (data.isNull() || !holdLibrary()) {
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library().handle, data.getBytes(), static_cast<FT_Long>(data.getSize()), 0, &face) != 0) {
        return false;
    }
    // FreeType wants 26.6 fixed point: size 12 at scale 2 gives 12 * 64 * 2 = 1536, which at 72
    // dots per inch is 24 pixels.
    const auto charSize =
        static_cast<FT_F26Dot6>(static_cast<float>(fontSize) * 64 * Director::getInstance()->getContentScaleFactor());
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 ||
        FT_Set_Char_Size(face, charSize, charSize, kDotsPerInch, kDotsPerInch) != 0) {
        FT_Done_Face(face);  // not stored yet: nobody else would release it
        return false;
    }
    _fontRef = face;
    return true;
}

// Call this once per font: it gives up the reference that create returned, and a second call would
// release one the font no longer owns. A collection that is null or cannot be converted leaves the
// atlas without prepared letters.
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
    outNumLetters = 0;
    if (_fontRef == nullptr) {
        return nullptr;
    }
    outNumLetters = static_cast<int>(text.size());
    if (text.empty()) {
        return nullptr;
    }
    int* sizes = new int[text.size()]();
    if (FT_HAS_KERNING(_fontRef)) {
        for (size_t c = 1; c < text.size(); ++c) {
            sizes[c] = getHorizontalKerningForChars(text[c - 1], text[c]);
        }
    }
    return sizes;
}

int FontFreeType::getHorizontalKerningForChars(char16_t firstChar, char16_t secondChar) const {
    const FT_UInt left = FT_Get_Char_Index(_fontRef, firstChar);
    const FT_UInt right = FT_Get_Char_Index(_fontRef, secondChar);
    // Glyph index 0 is FreeType's answer for a character the face lacks, so such a pair gets no
    // kerning.
    if (left == 0 || right == 0) {
        return 0;
    }
    FT_Vector kerning;
    if (FT_Get_Kerning(_fontRef, left, right, FT_KERNING_DEFAULT, &kerning) != 0) {
        return 0;
    }
    return static_cast<int>(kerning.x >> 6);
}

int FontFreeType::getFontMaxHeight() const {
    return _fontRef == nullptr ? 0 : static_cast<int>(_fontRef->size->metrics.height >> 6);
}

int FontFreeType::getFontAscender() const {
    return _fontRef == nullptr ? 0 : static_cast<int>(_fontRef->size->metrics.ascender >> 6);
}

// Gives FreeType's own buffer when that is already packed gray, and otherwise unpacks into
// _glyphBitmap. A later glyph load or unpacking may overwrite either, so copy what must last
// longer.
unsigned char* FontFreeType::coverageOfLoadedGlyph() {
    const FT_Bitmap& bitmap = _fontRef->glyph->bitmap;
    const unsigned width = bitmap.width;
    const unsigned rows = bitmap.rows;
    if (bitmap.buffer == nullptr || width == 0 || rows == 0) {
        return nullptr;
    }
    const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    if (gray && bitmap.pitch == static_cast<int>(width)) {
        return bitmap.buffer;
    }
    const unsigned stride = static_cast<unsigned>(std::abs(bitmap.pitch));
    _glyphBitmap.assign(static_cast<size_t>(width) * rows, 0);
    for (unsigned y = 0; y < rows; ++y) {
        // A negative pitch stores the bottom row first.
        const unsigned char* row = bitmap.buffer + static_cast<size_t>(bitmap.pitch < 0 ? rows - 1 - y : y) * stride;
        unsigned char* out = _glyphBitmap.data() + static_cast<size_t>(y) * width;
        for (unsigned x = 0; x < width; ++x) {
            switch (bitmap.pixel_mode) {
                case FT_PIXEL_MODE_GRAY:
                    out[x] = row[x];
                    break;
                case FT_PIXEL_MODE_MONO:
                    // The leftmost pixel is the highest bit: x = 10 reads byte 1 with the mask
                    // 0x20.
                    out[x] = (row[x / 8] & (0x80 >> (x % 8))) != 0 ? 255 : 0;
                    break;
                case FT_PIXEL_MODE_GRAY2:
                    // Four pixels share a byte, high bits first: x = 5 reads byte 1 shifted by 4.
                    // The factor 85 stretches 0 to 3 over 0 to 255, as 17 does for the 0 to 15 of
                    // the next case.
                    out[x] = static_cast<unsigned char>(((row[x / 4] >> (6 - 2 * (x % 4))) & 3) * 85);
                    break;
                case FT_PIXEL_MODE_GRAY4:
                    out[x] = static_cast<unsigned char>(((row[x / 2] >> (4 - 4 * (x % 2))) & 15) * 17);
                    break;
                case FT_PIXEL_MODE_BGRA:
                    out[x] = row[x * 4 + 3];  // premultiplied: alpha is the coverage
                    break;
                default:
                    out[x] = 0;
                    break;
            }
        }
    }
    return _glyphBitmap.data();
}

unsigned char* FontFreeType::getGlyphBitmap(char16_t theChar, long& outWidth, long& outHeight, Rect& outRect,
                                            int& xAdvance) {
    // Cleared before any test and filled only at the end, so a failure on the way leaves a zero
    // box and advance. A space also returns null, but with its box and advance set and only the
    // pixel size left at 0.
    outWidth = 0;
    outHeight = 0;
    outRect = Rect();
    xAdvance = 0;
    if (_fontRef == nullptr) {
        return nullptr;
    }
    const FT_UInt index = FT_Get_Char_Index(_fontRef, theChar);
    if (index == 0) {
        return nullptr;
    }
    const FT_Int32 flags =
        _distanceFieldEnabled ? FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT : FT_LOAD_RENDER;
    if (FT_Load_Glyph(_fontRef, index, flags) != 0) {
        return nullptr;
    }
    const FT_Glyph_Metrics& metrics = _fontRef->glyph->metrics;
    // Metrics are in 26.6 fixed point and FreeType's y axis points up, hence the minus: a top
    // bearing of 640 becomes -10.
    Rect rect(static_cast<float>(metrics.horiBearingX >> 6), static_cast<float>(-(metrics.horiBearingY >> 6)),
              static_cast<float>(metrics.width >> 6), static_cast<float>(metrics.height >> 6));
    int advance = static_cast<int>(metrics.horiAdvance >> 6);
    long width = _fontRef->glyph->bitmap.width;
    long height = _fontRef->glyph->bitmap.rows;
    unsigned char* coverage = coverageOfLoadedGlyph();

    // The outline adds to both sides: 4 pixels of it turn an advance of 20 into 28. This applies
    // to spaces too, so they widen along with the letters.
    if (_outlineSize > 0) {
        advance = static_cast<int>(2 * _outlineSize + static_cast<float>(advance));
    }
    if (_outlineSize > 0 && coverage != nullptr) {
        // The outline's load replaces the glyph slot: keep the fill first.
        const std::vector<unsigned char> fill(coverage, coverage + width * height);
        OutlineBox box;
        const std::vector<unsigned char> outline = getGlyphBitmapWithOutline(theChar, box);
        if (outline.empty()) {
            return nullptr;  // reported as missing
        }
        const long ow = (box.xMax - box.xMin) >> 6;
        const long oh = (box.yMax - box.yMin) >> 6;
        // The canvas takes the larger box in each direction and centers both images: an outline 24
        // wide over a fill 20 wide gives bw 24, ox 0 and fx 2. In each pixel the outline is the
        // first byte and the fill the second.
        const long bw = std::max(ow, width);
        const long bh = std::max(oh, height);
        _outlineBitmap.assign(static_cast<size_t>(bw * bh * 2), 0);
        const long ox = (bw - ow) / 2;
        const long oy = (bh - oh) / 2;
        for (long y = 0; y < oh; ++y) {
            for (long x = 0; x < ow; ++x) {
                _outlineBitmap[static_cast<size_t>(((oy + y) * bw + ox + x) * 2)] =
                    outline[static_cast<size_t>(y * ow + x)];
            }
        }
        const long fx = (bw - width) / 2;
        const long fy = (bh - height) / 2;
        for (long y = 0; y < height; ++y) {
            for (long x = 0; x < width; ++x) {
                _outlineBitmap[static_cast<size_t>(((fy + y) * bw + fx + x) * 2 + 1)] =
                    fill[static_cast<size_t>(y * width + x)];
            }
        }
        rect = Rect(static_cast<float>(box.xMin >> 6), static_cast<float>(-(box.yMax >> 6)), static_cast<float>(bw),
                    static_cast<float>(bh));
        width = bw;
        height = bh;
        coverage = _outlineBitmap.data();
    }
    outRect = rect;
    xAdvance = advance;
    if (coverage != nullptr) {
        outWidth = width;
        outHeight = height;
    }
    return coverage;
}

std::vector<unsigned char> FontFreeType::getGlyphBitmapWithOutline(char16_t theChar, OutlineBox& outBox) {
    std::vector<unsigned char> pixels;
    // The stroker works on curves, so embedded bitmaps are refused; a glyph that has no outline
    // form ends here with an empty result.
    if (_stroker == nullptr || FT_Load_Glyph(_fontRef, FT_Get_Char_Index(_fontRef, theChar), FT_LOAD_NO_BITMAP) != 0 ||
        _fontRef->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return pixels;
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(_fontRef->glyph, &glyph) != 0) {
        return pixels;
    }
    // The 0 picks the outer border and the 1 frees the unstroked glyph on success. On failure the
    // pointer still names the original, so FT_Done_Glyph below is right in both cases.
    if (FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1) == 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
        FT_BBox box;
        // Grid fitting rounds the box out to whole pixels, so the shifts lose nothing: xMin -64
        // and xMax 1216 give a width of 20.
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &box);
        const long width = (box.xMax - box.xMin) >> 6;
        const long rows = (box.yMax - box.yMin) >> 6;
        if (width > 0 && rows > 0) {
            pixels.assign(static_cast<size_t>(width * rows), 0);
            FT_Bitmap bitmap{};
            bitmap.buffer = pixels.data();
            bitmap.width = static_cast<unsigned>(width);
            bitmap.rows = static_cast<unsigned>(rows);
            bitmap.pitch = static_cast<int>(width);
            bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
            bitmap.num_grays = 256;
            FT_Raster_Params params{};
            params.source = outline;
            params.target = &bitmap;
            params.flags = FT_RASTER_FLAG_AA;
            // The bitmap starts at (0, 0), so the outline is moved there. The box handed back
            // keeps its unmoved values, from which getGlyphBitmap takes the bearings.
            FT_Outline_Translate(outline, -box.xMin, -box.yMin);
            FT_Outline_Render(library().handle, outline, &params);
            outBox = {box.xMin, box.yMin, box.xMax, box.yMax};
        }
    }
    FT_Done_Glyph(glyph);
    return pixels;
}

// Here dest is the start of the page, and the caller must pick a position where the whole cell
// fits. A null bitmap, as for a space, writes nothing.
void FontFreeType::renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long bitmapWidth,
                                long bitmapHeight) {
    if (bitmap == nullptr || bitmapWidth <= 0 || bitmapHeight <= 0) {
        return;
    }
    const long pageWidth = FontAtlas::CacheTextureWidth;
    if (_distanceFieldEnabled) {
        unsigned char* field = makeDistanceMap(bitmap, bitmapWidth, bitmapHeight);
        if (field == nullptr) {
            return;
        }
        // The field reaches 3 pixels past the glyph on each side: a 10 x 12 glyph fills 16 x 18.
        const long fieldWidth = bitmapWidth + 2 * DistanceMapSpread;
        const long fieldHeight = bitmapHeight + 2 * DistanceMapSpread;
        for (long y = 0; y < fieldHeight; ++y) {
            std::memcpy(dest + (posY + y) * pageWidth + posX, field + y * fieldWidth, static_cast<size_t>(fieldWidth));
        }
        std::free(field);
    } else if (_outlineSize > 0) {
        // Page and bitmap both hold two bytes a pixel, so the whole offset is doubled: position
        // (3, 1) starts at (512 + 3) * 2 = 1030.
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
