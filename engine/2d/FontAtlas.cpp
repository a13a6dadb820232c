/*
 * Keeps letter definitions and, for TrueType fonts, builds the page images they refer to. New
 * glyphs are drawn into one page buffer in memory, at a position that moves right and then down,
 * and the touched rows are uploaded to the current page's texture. A full page is uploaded before
 * the buffer is cleared for the next one, so earlier pages remain just as textures. Position and
 * buffer persist between calls, and later text continues where the last stopped.
 */
#include "engine/2d/FontAtlas.h"

#include "engine/2d/Font.h"
#include "engine/2d/FontFreeType.h"
#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"

#include <algorithm>
#include <cstring>

namespace lumo2d {

FontAtlas::FontAtlas(Font& theFont) : _font(&theFont) {
    _font->retain();
    auto* fontTTf = dynamic_cast<FontFreeType*>(_font);
    // Other fonts stop here, with no page buffer and a line height of 0 until setCommonLineHeight.
    if (fontTTf == nullptr) {
        return;
    }
    _commonLineHeight = static_cast<float>(_font->getFontMaxHeight());
    _fontAscender = fontTTf->getFontAscender();
    if (fontTTf->isDistanceFieldEnabled()) {
        _letterPadding += 2 * FontFreeType::DistanceMapSpread;
    }
    _currentPageDataSize = CacheTextureWidth * CacheTextureHeight;
    // Outlined pages use two bytes per pixel, 524288 instead of 262144; the other methods tell the
    // format from this size.
    if (fontTTf->getOutlineSize() > 0) {
        _currentPageDataSize *= 2;
    }
    _currentPageData = new unsigned char[_currentPageDataSize]();
    // Uploads the zeroed buffer, which therefore has to exist already.
    addEmptyPage(0);
}

FontAtlas::~FontAtlas() {
    _font->release();
    for (auto& page : _atlasTextures) {
        page.second->release();
    }
    _atlasTextures.clear();
    delete[] _currentPageData;
}

void FontAtlas::addEmptyPage(int slot) {
    const bool outlined = _currentPageDataSize > CacheTextureWidth * CacheTextureHeight;
    auto* texture = new Texture2D();
    if (slot > 0) {
        if (_antialiasEnabled) {
            texture->setAntiAliasTexParameters();
        } else {
            texture->setAliasTexParameters();
        }
    }
    texture->initWithData(_currentPageData, static_cast<size_t>(_currentPageDataSize),
                          outlined ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::A8, CacheTextureWidth,
                          CacheTextureHeight, Size(CacheTextureWidth, CacheTextureHeight));
    addTexture(texture, slot);
    // addTexture took a reference for the map, so the creation one is given up.
    texture->release();
}

void FontAtlas::addLetterDefinition(const FontLetterDefinition& letterDefinition) {
    _fontLetterDefinitions[letterDefinition.letterCharUTF16] = letterDefinition;
}

// True means the letter is known, not that it can be drawn: failed glyphs are stored too, so
// validDefinition must still be checked.
bool FontAtlas::getLetterDefinitionForChar(char16_t letteCharUTF16, FontLetterDefinition& outDefinition) const {
    auto found = _fontLetterDefinitions.find(letteCharUTF16);
    if (found == _fontLetterDefinitions.end()) {
        outDefinition.validDefinition = false;
        return false;
    }
    outDefinition = found->second;
    return true;
}

void FontAtlas::addTexture(Texture2D* texture, int slot) {
    // Retained before the old entry is released, so storing the same texture again in its slot
    // cannot destroy it.
    texture->retain();
    auto [entry, added] = _atlasTextures.emplace(slot, texture);
    if (!added) {
        entry->second->release();
        entry->second = texture;
    }
}

Texture2D* FontAtlas::getTexture(int slot) const {
    auto found = _atlasTextures.find(slot);
    return found == _atlasTextures.end() ? nullptr : found->second;
}

void FontAtlas::uploadBand(int startY, int height) {
    const int bytesPerPixel = _currentPageDataSize / (CacheTextureWidth * CacheTextureHeight);
    height = std::min(height, CacheTextureHeight - startY);  // never past the page's last row
    if (height <= 0) {
        return;
    }
    _atlasTextures[_currentPage]->updateWithData(_currentPageData + startY * CacheTextureWidth * bytesPerPixel, 0,
                                                 startY, CacheTextureWidth, height);
}

bool FontAtlas::prepareLetterDefinitions(const std::u16string& utf16String) {
    auto* fontTTf = dynamic_cast<FontFreeType*>(_font);
    if (fontTTf == nullptr) {
        return false;
    }
    if (utf16String.empty()) {
        return true;
    }
    const float offsetAdjust = _letterPadding / 2;
    const float scaleFactor = Director::getInstance()->getContentScaleFactor();
    const int bottomHeight = static_cast<int>(_commonLineHeight - static_cast<float>(_fontAscender));
    const int spread = fontTTf->isDistanceFieldEnabled() ? 2 * FontFreeType::DistanceMapSpread : 0;
    int startY = static_cast<int>(_currentPageOrigY);
    bool added = false;

    for (const char16_t c : utf16String) {
        // Skips repeated letters and also those that failed earlier, since failures are stored as
        // well.
        if (_fontLetterDefinitions.count(c) != 0) {
            continue;
        }
        FontLetterDefinition def;
        def.letterCharUTF16 = c;
        long bitmapWidth = 0;
        long bitmapHeight = 0;
        Rect tempRect;
        unsigned char* bitmap = fontTTf->getGlyphBitmap(c, bitmapWidth, bitmapHeight, tempRect, def.xAdvance);
        const float width = tempRect.size.width + _letterPadding;
        const float height = tempRect.size.height + _letterPadding;
        // What the copy into the page covers: the box, or the bitmap (with its spread) if larger.
        const float coverWidth = std::max(width, static_cast<float>(bitmapWidth + spread));
        const float coverHeight = std::max(height, static_cast<float>(bitmapHeight + spread));
        if (bitmap == nullptr) {
            // A glyph without a bitmap is still valid if it has an advance; its box stays 0 by 0.
            def.validDefinition = def.xAdvance != 0;
            _currentPageOrigX += 1;
        } else if (coverWidth > CacheTextureWidth || coverHeight > CacheTextureHeight) {
            def.validDefinition = false;  // no page can hold it
            _currentPageOrigX += 1;
        } else {
            def.validDefinition = true;
            def.width = width;
            def.height = height;
            def.offsetX = tempRect.origin.x + offsetAdjust;
            def.offsetY = static_cast<float>(_fontAscender) + tempRect.origin.y - offsetAdjust;
            // Without padding this is the gap between the box and the bottom of the line. Line
            // height 40, ascender 30, box height 30 and origin y -22 give 10 - 8 = 2.
            def.clipBottom =
                static_cast<int>(static_cast<float>(bottomHeight) - (def.height + tempRect.origin.y + offsetAdjust));

            // At x = 500 a glyph covering 20 would end at 520, past 512, so it starts a new row.
            if (_currentPageOrigX + coverWidth > CacheTextureWidth) {
                _currentPageOrigY += _commonLineHeight;
                _currentPageOrigX = 0;
            }
            // With a line height of 40, rows start at 0 up to 440; one at 480 would end at 520, so
            // a new page opens. The second test catches glyphs taller than the line.
            if (_currentPageOrigY + _commonLineHeight >= CacheTextureHeight ||
                _currentPageOrigY + coverHeight > CacheTextureHeight) {
                // uploadBand reads the buffer and _currentPage, so it must run before the buffer
                // is cleared and the index advances.
                uploadBand(startY, CacheTextureHeight - startY);
                _currentPageOrigY = 0;
                std::memset(_currentPageData, 0, static_cast<size_t>(_currentPageDataSize));
                _currentPage++;
                addEmptyPage(_currentPage);
                startY = 0;
            }
            fontTTf->renderCharAt(_currentPageData, static_cast<int>(_currentPageOrigX),
                                  static_cast<int>(_currentPageOrigY), bitmap, bitmapWidth, bitmapHeight);
            def.textureID = _currentPage;
            def.U = _currentPageOrigX;
            def.V = _currentPageOrigY;
            // The position moves in pixels, so it takes the width before the division below. At x
            // = 100, width 30 and scale 2 give U = 50, width 15 and a next x of 131.
            _currentPageOrigX += def.width + 1;
            def.U /= scaleFactor;
            def.V /= scaleFactor;
            def.width /= scaleFactor;
            def.height /= scaleFactor;
        }
        _fontLetterDefinitions[c] = def;
        added = true;
    }
    if (added) {
        // One upload serves all glyphs added since startY: from row 40 to a current row at 120,
        // with line height 40, it sends 120 rows.
        uploadBand(startY, static_cast<int>(_currentPageOrigY - static_cast<float>(startY) + _commonLineHeight));
    }
    return true;
}

}  // namespace lumo2d
