/*
 * Turns a parsed map description into a node tree. create allocates the node and initWithTMXFile
 * has the file parsed; buildWithMapInfo then copies the map-wide data and walks the layer infos in
 * order. For each visible one, parseLayer picks a tileset through tilesetForLayer, creates the
 * layer and fills in its tiles. The content size starts at zero and grows with the layers added.
 */
#include "engine/2d/TMXTiledMap.h"

#include "engine/2d/Autoreleased.h"
#include "engine/2d/TMXGid.h"
#include "engine/2d/TMXLayer.h"
#include "engine/2d/TMXLayerInfo.h"
#include "engine/2d/TMXMapInfo.h"
#include "engine/2d/TMXTilesetInfo.h"
#include "engine/base/StringUtils.h"

#include <algorithm>
#include <new>

namespace lumo2d {

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    return autoreleasedIfInit(new (std::nothrow) TMXTiledMap(),
                              [&](TMXTiledMap* map) { return map->initWithTMXFile(tmxFile); });
}

std::string TMXTiledMap::getDescription() const {
    return formatString("<TMXTiledMap | Tag = %d, Layers = %d", m_tag, static_cast<int>(getChildrenCount()));
}

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
    setContentSize(Size::ZERO);
    TMXMapInfo* mapInfo = TMXMapInfo::create(tmxFile);
    if (mapInfo == nullptr) {
        return false;
    }
    buildWithMapInfo(mapInfo);
    return true;
}

void TMXTiledMap::buildWithMapInfo(TMXMapInfo* mapInfo) {
    m_mapSize = mapInfo->getMapSize();
    m_tileSize = mapInfo->getTileSize();
    m_mapOrientation = mapInfo->getOrientation();
    m_objectGroups = mapInfo->getObjectGroups();
    m_properties = mapInfo->getProperties();
    m_tileProperties = mapInfo->getTileProperties();

    int idx = 0;
    for (TMXLayerInfo* layerInfo : mapInfo->getLayers()) {
        if (!layerInfo->m_visible) {
            continue;
        }
        TMXLayer* child = parseLayer(layerInfo, mapInfo);
        if (child == nullptr) {
            continue;  // skipped like an invisible layer
        }
        addChild(child, idx, idx);
        const Size childSize = child->getContentSize();
        const Size currentSize = getContentSize();
        // Width and height grow separately: layers of 320x64 and 160x256 give a map of 320x256.
        setContentSize(
            Size(std::max(currentSize.width, childSize.width), std::max(currentSize.height, childSize.height)));
        // Counts only layers really added, so skipped ones leave no gap: with the middle one of
        // three hidden, the others get 0 and 1.
        ++idx;
    }
}

TMXLayer* TMXTiledMap::parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    if (layerInfo->m_tiles == nullptr) {
        return nullptr;
    }
    TMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
    if (tileset == nullptr) {
        return nullptr;
    }
    TMXLayer* layer = TMXLayer::create(tileset, layerInfo, mapInfo);
    if (layer == nullptr) {
        return nullptr;
    }
    // Cleared only now that the layer exists; on the null returns above, the info stays marked as
    // owner of its tiles.
    layerInfo->m_ownTiles = false;
    layer->setupTiles();
    return layer;
}

TMXTilesetInfo* TMXTiledMap::tilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    const Size size = layerInfo->m_layerSize;
    const auto width = static_cast<int64_t>(size.width);
    const Vector<TMXTilesetInfo*>& tilesets = mapInfo->getTilesets();
    // The test compares before it decrements, so the unsigned index stops at 0 without wrapping
    // and an empty list runs no pass.
    for (size_t i = tilesets.size(); i-- > 0;) {
        TMXTilesetInfo* tileset = tilesets[i];
        for (int64_t y = 0; y < size.height; ++y) {
            for (int64_t x = 0; x < size.width; ++x) {
                const uint32_t gid = layerInfo->m_tiles[x + y * width];
                // Gid 0 is an empty cell, and the mask drops the bits that are not part of the
                // tile number. With first gids 1 and 101, a single cell of 120 selects the second
                // tileset; a layer whose gids all stay below 101 falls through to the first.
                if (gid != 0 && (gid & kTMXTileGidMask) >= tileset->m_firstGid) {
                    return tileset;
                }
            }
        }
    }
    return nullptr;
}

}  // namespace lumo2d
