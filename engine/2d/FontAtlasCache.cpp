/*
 * Shares one atlas among callers whose requests give the same key, through a process-wide map.
 * Each getter builds a key and passes it with a font factory to getOrMake, which runs the factory
 * just on a miss. The map holds plain pointers and no reference of its own, so callers must hand
 * atlases back through releaseFontAtlas, which drops the entry together with the last reference.
 */
#include "engine/2d/FontAtlasCache.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontCharMap.h"
#include "engine/2d/FontFNT.h"
#include "engine/2d/FontFreeType.h"
#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"

#include <functional>
#include <unordered_map>

namespace lumo2d {

namespace {

// Built on first use, so the map is ready even when asked for during static initialisation.
std::unordered_map<std::string, FontAtlas*>& atlasMap() {
    static std::unordered_map<std::string, FontAtlas*> map;
    return map;
}

// The stored atlas with one more reference, or a new one from the font `make` gives.
FontAtlas* getOrMake(const std::string& key, const std::function<Font*()>& make) {
    auto& map = atlasMap();
    auto found = map.find(key);
    if (found != map.end()) {
        found->second->retain();
        return found->second;
    }
    Font* font = make();
    // Failures are not stored, so a later call with the same key tries again.
    if (font == nullptr) {
        return nullptr;
    }
    FontAtlas* atlas = font->createFontAtlas();
    if (atlas == nullptr) {
        return nullptr;
    }
    // The creation reference goes to the caller; the map adds none.
    map[key] = atlas;
    return atlas;
}

}  // namespace

std::string FontAtlasCache::generateFontName(const std::string& fontFileName, int size, GlyphCollection theGlyphs,
                                             bool useDistanceField) {
    std::string tempName(fontFileName);
    switch (theGlyphs) {
        case GlyphCollection::DYNAMIC:
            tempName.append("_DYNAMIC_");
            break;
        case GlyphCollection::NEHE:
            tempName.append("_NEHE_");
            break;
        case GlyphCollection::ASCII:
            tempName.append("_ASCII_");
            break;
        case GlyphCollection::CUSTOM:
            tempName.append("_CUSTOM_");
            break;
    }
    if (useDistanceField) {
        tempName.append("df");
    }
    // For a.ttf, size 25, DYNAMIC and a distance field the result is a.ttf_DYNAMIC_df25.
    return tempName + std::to_string(size);
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig& config) {
    // An outline of 1 or more turns the distance field off.
    const bool useDistanceField = config.distanceFieldEnabled && config.outlineSize < 1;
    int fontSize = config.fontSize;
    if (useDistanceField) {
        // Distance field atlases ignore the requested size: with a content scale of 2, requests
        // for 12 and 40 both become 25 and can share one atlas.
        fontSize = static_cast<int>(50 / Director::getInstance()->getContentScaleFactor());
    }
    const std::string key =
        generateFontName(config.fontFilePath, fontSize, GlyphCollection::DYNAMIC, useDistanceField) + "_outline_" +
        std::to_string(config.outlineSize);
    return getOrMake(key, [&]() -> Font* {
        return FontFreeType::create(config.fontFilePath, fontSize, config.glyphs, config.customGlyphs, useDistanceField,
                                    config.outlineSize);
    });
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset) {
    // The size is fixed at 0, so x.fnt gives x.fnt_CUSTOM_0.
    const std::string key = generateFontName(fontFileName, 0, GlyphCollection::CUSTOM, false);
    return getOrMake(key, [&]() -> Font* {
        // The atlas takes its own reference; the pool drops the creation one.
        return FontFNT::create(fontFileName, imageOffset);
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile) {
    const std::string key = generateFontName(plistFile, 0, GlyphCollection::CUSTOM, false);
    return getOrMake(key, [&]() -> Font* { return FontCharMap::create(plistFile); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    // The texture must not be null. Texture 7 with 16 by 24 cells starting at 48 leads to the key
    // name:7_16_24_48_CUSTOM_0.
    const std::string name = "name:" + std::to_string(texture->getName()) + "_" + std::to_string(itemWidth) + "_" +
                             std::to_string(itemHeight) + "_" + std::to_string(startCharMap);
    const std::string key = generateFontName(name, 0, GlyphCollection::CUSTOM, false);
    return getOrMake(key, [&]() -> Font* { return FontCharMap::create(texture, itemWidth, itemHeight, startCharMap); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startCharMap) {
    const std::string key = generateFontName(charMapFile, 0, GlyphCollection::CUSTOM, false);
    return getOrMake(key,
                     [&]() -> Font* { return FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap); });
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas) {
    if (atlas == nullptr) {
        return false;
    }
    auto& map = atlasMap();
    // Searches by pointer, as the caller does not supply the key. An atlas that is not in the map
    // is left untouched and gives false.
    for (auto entry = map.begin(); entry != map.end(); ++entry) {
        if (entry->second == atlas) {
            // The count has to be read before release, which may destroy the atlas. Erasing first
            // keeps a dead pointer out of the map, and the return below avoids using the erased
            // iterator.
            if (atlas->getReferenceCount() == 1) {
                map.erase(entry);
            }
            atlas->release();
            return true;
        }
    }
    return false;
}

}  // namespace lumo2d
