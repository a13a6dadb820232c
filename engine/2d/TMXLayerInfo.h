#pragma once
// One tile layer as read from a map: its grid of gids (row by row from the top, width x height
// cells, or null when the file gave none that could be read) and how it is shown. The record frees
// the grid, a malloc'd block, while m_ownTiles is set; whoever takes the grid clears it.

#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Value.h"
#include "engine/base/Vec2.h"

#include <cstdint>
#include <string>

namespace lumo2d {

class TMXLayerInfo : public Ref {
public:
    TMXLayerInfo() = default;
    ~TMXLayerInfo() override;

    ValueMap& getProperties() { return m_properties; }
    void setProperties(const ValueMap& properties) { m_properties = properties; }
    // Replaces the grid (freeing one the record owns) and takes ownership of the new one.
    void adoptTiles(uint32_t* tiles);

    ValueMap m_properties;
    std::string m_name;
    Size m_layerSize;  // in tiles
    uint32_t* m_tiles = nullptr;
    bool m_visible = true;
    unsigned char m_opacity = 255;
    bool m_ownTiles = true;
    Vec2 m_offset;  // in tiles
};

}  // namespace lumo2d
