/*
 * Slices a grid image into the letters of an atlas. The property-list and file forms of create
 * fetch the image through the director's texture cache and pass it to the texture form, which
 * makes the autoreleased font. createFontAtlas later registers the cells as letters and attaches
 * the image. The font holds only a plain pointer to that texture, so the texture must stay alive
 * until the atlas is built.
 */
#include "engine/2d/FontCharMap.h"

#include "engine/2d/FontAtlas.h"
#include "engine/base/Director.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace lumo2d {

namespace {

Texture2D* charMapTexture(const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    TextureCache* cache = Director::getInstance()->getTextureCache();
    return cache == nullptr ? nullptr : cache->addImage(path);
}

// A missing key reads as 0. For a cell size that makes the property-list form give up, while a
// missing "firstChar" starts the codes at 0.
int charMapEntry(const ValueMap& dict, const std::string& key) {
    auto found = dict.find(key);
    return found == dict.end() ? 0 : found->second.asInt();
}

}  // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string plistPath = files->fullPathForFilename(plistFile);
    const ValueMap dict = files->getValueMapFromFile(plistPath);
    auto textureName = dict.find("textureFilename");
    if (textureName == dict.end()) {
        return nullptr;
    }
    const std::string imagePath = files->fullPathFromRelativeFile(textureName->second.asString(), plistPath);
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Pixels become points and the fraction is dropped: at scale 2 a 33-pixel cell becomes 16
    // points, and a 1-pixel cell becomes 0, which the next check refuses.
    const int width = static_cast<int>(static_cast<float>(charMapEntry(dict, "itemWidth")) / scale);
    const int height = static_cast<int>(static_cast<float>(charMapEntry(dict, "itemHeight")) / scale);
    if (width < 1 || height < 1) {
        return nullptr;
    }
    return create(charMapTexture(imagePath), width, height, charMapEntry(dict, "firstChar"));
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    // Tested before the load, so a bad cell size does not bring an image into the cache.
    if (itemWidth < 1 || itemHeight < 1) {
        return nullptr;
    }
    return create(charMapTexture(charMapFile), itemWidth, itemHeight, startCharMap);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    // Rows and columns are the image size over the cell size: a cell under one point has none.
    if (texture == nullptr || itemWidth < 1 || itemHeight < 1) {
        return nullptr;
    }
    auto* font = new FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    font->autorelease();
    return font;
}

int* FontCharMap::getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const {
    outNumLetters = static_cast<int>(text.length());
    if (outNumLetters == 0) {
        return nullptr;
    }
    // The empty parentheses zero the array. It is not kept here, so the caller frees it with
    // delete[].
    return new int[text.length()]();
}

FontAtlas* FontCharMap::createFontAtlas() {
    auto* atlas = new FontAtlas(*this);
    const Size& pixels = _texture->getContentSizeInPixels();
    const int rows = static_cast<int>(pixels.height / static_cast<float>(_itemHeight));
    const int columns = static_cast<int>(pixels.width / static_cast<float>(_itemWidth));
    atlas->setCommonLineHeight(static_cast<float>(_itemHeight));

    FontLetterDefinition letter;
    letter.offsetX = 0;
    letter.offsetY = 0;
    letter.textureID = 0;
    letter.validDefinition = true;
    letter.width = static_cast<float>(_itemWidth);
    letter.height = static_cast<float>(_itemHeight);
    // Unlike the width, the advance is in pixels: 16 points at scale 2 advance by 32.
    letter.xAdvance =
        static_cast<int>(static_cast<float>(_itemWidth) * Director::getInstance()->getContentScaleFactor());
    int charId = _mapStartChar;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Codes run on from row to row: with 3 columns and a first code of 32, the second row
            // starts at 35.
            letter.letterCharUTF16 = static_cast<unsigned short>(charId);
            letter.U = static_cast<float>(_itemWidth * column);
            letter.V = static_cast<float>(_itemHeight * row);
            atlas->addLetterDefinition(letter);
            ++charId;
        }
    }
    atlas->addTexture(_texture, 0);
    return atlas;
}

}  // namespace lumo2d
