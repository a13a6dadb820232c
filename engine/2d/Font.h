#pragma once
// The base of every font: which characters it prepares in advance, and the atlas of letter images
// it builds for labels.

#include "engine/2d/FontDefinition.h"
#include "engine/base/Ref.h"

#include <string>

namespace lumo2d {

class FontAtlas;

class Font : public Ref {
public:
    Font();
    ~Font() override;

    // The atlas with one reference that belongs to the caller, or null.
    virtual FontAtlas* createFontAtlas() = 0;
    // One kerning amount per code unit: entry 0 is 0, entry i the adjustment between units i - 1
    // and i. The caller frees the array with delete[]; null for an empty text.
    virtual int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const = 0;
    // The custom list when one is set, else the fixed set of the collection; null for DYNAMIC.
    virtual const char* getCurrentGlyphCollection() const;
    virtual int getFontMaxHeight() const { return 0; }

    // Keeps a copy of customGlyphs (followed by two zero bytes) for DYNAMIC and CUSTOM only.
    void setCurrentGlyphCollection(GlyphCollection glyphs, const char* customGlyphs = nullptr);
    GlyphCollection getGlyphCollection() const { return _usedGlyphs; }

    static const char* const _glyphASCII;
    static const char* const _glyphNEHE;

protected:
    GlyphCollection _usedGlyphs = GlyphCollection::ASCII;
    char* _customGlyphs = nullptr;
};

}  // namespace lumo2d
