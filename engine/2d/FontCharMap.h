#pragma once
// Fonts cut from a grid image: one letter per cell, row by row from the top, codes counting up
// from the first character. Not built yet: every create form gives null.

#include "engine/2d/Font.h"

#include <string>

namespace lumo2d {

class Texture2D;

class FontCharMap : public Font {
public:
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    FontAtlas* createFontAtlas() override { return nullptr; }
    int* getHorizontalKerningForTextUTF16(const std::u16string&, int& outNumLetters) const override {
        outNumLetters = 0;
        return nullptr;
    }
};

}  // namespace lumo2d
