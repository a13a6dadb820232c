#pragma once
// One tile layer of a tile map, drawn as a sprite batch: one quad per non-empty cell, all cut from
// the layer's one tileset image. Tiles are not nodes: one stamp sprite is set up for each cell in
// turn and its quad copied into the atlas, and entry i of the atlas index array names the cell of
// atlas quad i. The layer takes no child nodes; removing a sprite it stamped empties that cell,
// and a sprite it did not stamp is ignored. Main thread only.

#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/PlainArray.h"
#include "engine/base/Size.h"
#include "engine/base/Value.h"
#include "engine/base/Vec2.h"

#include <cstdint>
#include <string>

namespace lumo2d {

class Sprite;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;

class TMXLayer : public SpriteBatchNode {
public:
    // Autoreleased, or null when the tileset's image cannot be loaded (or there is no tileset).
    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    ~TMXLayer() override;

    std::string getDescription() const override;

    bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    // Builds every tile quad, once, after the map has handed the tile array over.
    void setupTiles();

    // A copy of the named property, or a null value.
    Value getProperty(const std::string& propertyName) const;
    // The lower-left corner of a cell, in points.
    Vec2 getPositionAt(const Vec2& tileCoordinate) const;

    using SpriteBatchNode::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;

    const std::string& getLayerName() const { return m_layerName; }
    const Size& getLayerSize() const { return m_layerSize; }
    const Size& getMapTileSize() const { return m_mapTileSize; }
    uint32_t* getTiles() const { return m_tiles; }
    TMXTilesetInfo* getTileSet() const { return m_tileSet; }
    int getLayerOrientation() const { return m_layerOrientation; }
    ValueMap& getProperties() { return m_properties; }
    const PlainArray* getAtlasIndexArray() const { return m_atlasIndexArray; }
    int getVertexZValue() const { return m_vertexZvalue; }
    bool usesAutomaticVertexZ() const { return m_useAutomaticVertexZ; }

protected:
    TMXLayer() = default;

    Vec2 calculateLayerOffset(const Vec2& offset) const;
    void parseInternalProperties();
    // The stamp sprite, set up for the cell and put at the end of the atlas; null for no quad.
    Sprite* appendTileForGID(uint32_t gid, const Vec2& pos);
    Sprite* reusedTileWithRect(const Rect& rect);
    void setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid);
    int getVertexZForPos(const Vec2& pos) const;

    std::string m_layerName;
    unsigned char m_opacity = 0;  // given to every tile
    int m_vertexZvalue = 0;
    bool m_useAutomaticVertexZ = false;
    Sprite* m_reusedTile = nullptr;           // retained
    PlainArray* m_atlasIndexArray = nullptr;  // owned; the cell of each atlas quad
    Size m_layerSize;                         // in tiles
    Size m_mapTileSize;                       // pixels
    uint32_t* m_tiles = nullptr;              // owned once handed over (malloc'd)
    TMXTilesetInfo* m_tileSet = nullptr;      // retained
    int m_layerOrientation = 0;
    ValueMap m_properties;
};

}  // namespace lumo2d
