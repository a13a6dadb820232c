#pragma once
// Shares font atlases between labels: one atlas per key of font, size and kind. Every atlas handed
// out carries one reference for the receiver, who gives it back with releaseFontAtlas; the cache
// keeps none of its own and forgets an atlas when its last user gives it back.

#include "engine/2d/FontDefinition.h"
#include "engine/base/Vec2.h"

#include <string>

namespace lumo2d {

class FontAtlas;
class Texture2D;

class FontAtlasCache {
public:
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startCharMap);
    // False, with nothing changed, for null or an atlas the cache does not hold.
    static bool releaseFontAtlas(FontAtlas* atlas);

    static std::string generateFontName(const std::string& fontFileName, int size, GlyphCollection theGlyphs,
                                        bool useDistanceField);
};

}  // namespace lumo2d
