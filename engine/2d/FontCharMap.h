#pragma once
// Fonts cut from a grid image: one letter per cell, row by row from the top left, codes counting
// up from the first character. Cell sizes are in points; a property list gives them in pixels.
// Every create form gives null, and a label on it falls back to the system font, when the image
// cannot be had or a cell is less than one point wide or high.

#include "engine/2d/Font.h"

#include <string>

namespace lumo2d {

class Texture2D;

class FontCharMap : public Font {
public:
    // From a property list: "textureFilename" beside the list (a name that climbs out of the
    // list's folder tree counts as missing), "itemWidth" and "itemHeight" in pixels, "firstChar".
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    ~FontCharMap() override = default;

    // One page: the image, with a letter for every whole cell of it.
    FontAtlas* createFontAtlas() override;
    // All zeros: cells sit side by side.
    int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override;

protected:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
        : _texture(texture), _mapStartChar(startCharMap), _itemWidth(itemWidth), _itemHeight(itemHeight) {}

private:
    Texture2D* _texture;  // not retained: the texture cache or the caller keeps it
    int _mapStartChar;
    int _itemWidth;   // points
    int _itemHeight;  // points
};

}  // namespace lumo2d
