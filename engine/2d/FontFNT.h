#pragma once
// Bitmap fonts: a BMFont description and its letter image, turned into a one-page atlas. Parsed
// descriptions are cached by file name until the director purges.

#include "engine/2d/Font.h"
#include "engine/base/Vec2.h"

#include <string>

namespace lumo2d {

class BMFontConfiguration;

// The cached description for the name, parsed and cached on first use; null when unreadable.
BMFontConfiguration* FNTConfigLoadFile(const std::string& file);

class FontFNT : public Font {
public:
    // Autoreleased; null when the description or its image cannot be loaded.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
    static void purgeCachedData();

    ~FontFNT() override;

    int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override;
    // Null for a description without characters or line height, or when the image is gone.
    FontAtlas* createFontAtlas() override;
    int getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const;

protected:
    FontFNT(BMFontConfiguration* theContfig, const Vec2& imageOffset);

private:
    BMFontConfiguration* _configuration;
    Vec2 _imageOffset;  // in points
};

}  // namespace lumo2d
