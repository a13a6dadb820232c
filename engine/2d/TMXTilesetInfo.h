#pragma once
// A tileset of a tile map: the gids from m_firstGid upward, cut from one image in a grid of tiles
// with m_margin pixels around and m_spacing between them. m_imageSize stays zero until the layer
// that draws the tileset has loaded its texture.

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"

#include <cstdint>
#include <string>

namespace lumo2d {

class TMXTilesetInfo : public Ref {
public:
    TMXTilesetInfo() = default;
    ~TMXTilesetInfo() override = default;

    // The tile's pixel rectangle in the image; empty when not even one column fits the image.
    Rect getRectForGID(uint32_t gid) const;

    std::string m_name;
    uint32_t m_firstGid = 0;
    Size m_tileSize;
    uint32_t m_spacing = 0;
    uint32_t m_margin = 0;
    std::string m_sourceImage;  // empty when missing or refused
    Size m_imageSize;
};

}  // namespace lumo2d
