#pragma once
// A whole tile map as a node: one TMXLayer child per visible tile layer that has tiles and a
// loadable tileset (z-order and tag count those layers from 0), and the map-wide data the file
// carries: sizes, orientation, properties, tile properties and object groups, kept after the
// reader is gone. Main thread only.

#include "engine/2d/Node.h"
#include "engine/2d/TMXObjectGroup.h"
#include "engine/base/Size.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"

#include <string>

namespace lumo2d {

class TMXLayer;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;

class TMXTiledMap : public Node {
public:
    // Autoreleased, or null when the file cannot be read.
    static TMXTiledMap* create(const std::string& tmxFile);

    ~TMXTiledMap() override = default;

    std::string getDescription() const override;

    bool initWithTMXFile(const std::string& tmxFile);

    const Size& getMapSize() const { return m_mapSize; }
    const Size& getTileSize() const { return m_tileSize; }
    int getMapOrientation() const { return m_mapOrientation; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return m_objectGroups; }
    ValueMap& getProperties() { return m_properties; }
    ValueMapIntKey& getTileProperties() { return m_tileProperties; }

protected:
    TMXTiledMap() = default;

    void buildWithMapInfo(TMXMapInfo* mapInfo);
    // Null when the layer cannot be drawn (no tiles, no tileset, no loadable image).
    TMXLayer* parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    // The last tileset that one of the layer's cells reaches, or null.
    TMXTilesetInfo* tilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    Size m_mapSize;   // in tiles
    Size m_tileSize;  // pixels
    int m_mapOrientation = 0;
    Vector<TMXObjectGroup*> m_objectGroups;
    ValueMap m_properties;
    ValueMapIntKey m_tileProperties;
};

}  // namespace lumo2d
