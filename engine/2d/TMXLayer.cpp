/*
 * Draws one layer of a tile map from a single atlas, without a node for each tile. Initialisation
 * takes over the cell grid and sizes the atlas; setupTiles must follow to walk the grid and stamp
 * a quad for each tile it can show. One reused sprite is posed for every cell and its quad copied
 * into the atlas. m_atlasIndexArray runs parallel to the atlas and tells which cell each quad came
 * from, so the two must grow and shrink together.
 */
#include "engine/2d/TMXLayer.h"

#include "engine/2d/Autoreleased.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/TMXGid.h"
#include "engine/2d/TMXLayerInfo.h"
#include "engine/2d/TMXMapInfo.h"
#include "engine/2d/TMXTilesetInfo.h"
#include "engine/base/Director.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"

#include <cstdlib>
#include <new>

namespace lumo2d {

TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    return autoreleasedIfInit(new (std::nothrow) TMXLayer(), [&](TMXLayer* layer) {
        return layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo);
    });
}

TMXLayer::~TMXLayer() {
    if (m_tileSet != nullptr) {
        m_tileSet->release();
    }
    if (m_reusedTile != nullptr) {
        m_reusedTile->release();
    }
    if (m_atlasIndexArray != nullptr) {
        plainArrayFree(m_atlasIndexArray);
    }
    // Takes null as well, so a layer without a grid needs no test.
    std::free(m_tiles);
}

std::string TMXLayer::getDescription() const {
    return formatString("<TMXLayer | tag = %d, size = %d,%d>", m_tag, static_cast<int>(m_mapTileSize.width),
                        static_cast<int>(m_mapTileSize.height));
}

bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    if (layerInfo == nullptr || mapInfo == nullptr) {
        return false;
    }
    const Size size = layerInfo->m_layerSize;
    const float totalNumberOfTiles = size.width * size.height;
    // Starts with room for about a third of the cells and lets the atlas grow: 10 by 10 cells give
    // 36 quads. The added 1 keeps an empty layer from asking for 0, which would mean the default
    // capacity.
    const auto capacity = static_cast<int64_t>(totalNumberOfTiles * 0.35f + 1);

    Texture2D* texture = nullptr;
    if (tilesetInfo != nullptr && !tilesetInfo->m_sourceImage.empty()) {
        texture = Director::getInstance()->getTextureCache()->addImage(tilesetInfo->m_sourceImage);
    }
    // Without a tileset or an image name the texture is still null and this fails, which is why
    // m_tileSet can be retained below untested. The grid has not changed hands yet, so on failure
    // the record still owns it.
    if (!SpriteBatchNode::initWithTexture(texture, capacity)) {
        return false;
    }

    m_layerName = layerInfo->m_name;
    m_layerSize = size;
    // The layer owns the grid from here on, so the record must not free it too.
    m_tiles = layerInfo->m_tiles;
    layerInfo->m_ownTiles = false;
    m_opacity = layerInfo->m_opacity;
    m_properties = layerInfo->getProperties();
    m_tileSet = tilesetInfo;
    m_tileSet->retain();
    m_mapTileSize = mapInfo->getTileSize();
    m_layerOrientation = mapInfo->getOrientation();

    const float scale = Director::getInstance()->getContentScaleFactor();
    // Depends on the tile size and the orientation, so both are set above.
    const Vec2 offset = calculateLayerOffset(layerInfo->m_offset);
    setPosition(Vec2(offset.x / scale, offset.y / scale));
    m_atlasIndexArray = plainArrayNew(static_cast<int64_t>(totalNumberOfTiles));
    setContentSize(
        Size(m_layerSize.width * m_mapTileSize.width / scale, m_layerSize.height * m_mapTileSize.height / scale));
    m_useAutomaticVertexZ = false;
    m_vertexZvalue = 0;
    return true;
}

// Offsets count tiles, with y pointing down the map, hence the minus signs. For an offset of 2,1,
// orthogonal tiles of 32 by 32 give 64,-32, and isometric tiles of 64 by 32 give 32,-48. Other
// orientations get no offset.
Vec2 TMXLayer::calculateLayerOffset(const Vec2& offset) const {
    switch (m_layerOrientation) {
        case TMXOrientationOrtho:
            return {offset.x * m_mapTileSize.width, -offset.y * m_mapTileSize.height};
        case TMXOrientationIso:
            return {m_mapTileSize.width / 2 * (offset.x - offset.y), (-offset.x - offset.y) * m_mapTileSize.height / 2};
        default:
            return {};
    }
}

void TMXLayer::setupTiles() {
    Texture2D* texture = m_textureAtlas->getTexture();
    // The tileset learns the real image size before any tile asks it for a rectangle.
    m_tileSet->m_imageSize = texture->getContentSizeInPixels();
    texture->setAliasTexParameters();
    // Must precede the stamping, since every tile reads its vertex z settings.
    parseInternalProperties();
    if (m_tiles == nullptr) {
        return;
    }
    const auto width = static_cast<int64_t>(m_layerSize.width);
    for (int64_t y = 0; y < m_layerSize.height; ++y) {
        for (int64_t x = 0; x < m_layerSize.width; ++x) {
            // Cells lie row by row: in a layer 10 wide, cell 3,2 is entry 23. Quads are appended
            // in the same order, so later rows are drawn over earlier ones.
            const uint32_t gid = m_tiles[x + y * width];
            if (gid != 0) {
                appendTileForGID(gid, Vec2(static_cast<float>(x), static_cast<float>(y)));
            }
        }
    }
}

void TMXLayer::parseInternalProperties() {
    const Value& vertexz = valueForKey(m_properties, "lm_vertexz");
    if (vertexz.getType() == Value::Type::NONE) {
        return;
    }
    if (vertexz.asString() == "automatic") {
        m_useAutomaticVertexZ = true;
        const float alphaFuncValue = valueForKey(m_properties, "lm_alpha_func").asFloat();
        setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST));
        GLProgram* program = getGLProgramState()->getGLProgram();
        // GL sets uniforms on the program in use, so it is bound before the alpha value is
        // written.
        program->use();
        program->setUniformLocationWith1f(program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE),
                                          alphaFuncValue);
    } else {
        m_vertexZvalue = vertexz.asInt();
    }
}

// Map rows count downwards and y runs upwards, so row 0 gets the highest y. In a 10 by 10 layer
// with 64 by 32 tiles, orthogonal cell 2,0 lies at 128,288 pixels; isometric cells 0,0 and 9,9 lie
// at 288,288 and 288,0. Hexagonal columns stand three quarters of a width apart, odd ones half a
// tile lower.
Vec2 TMXLayer::getPositionAt(const Vec2& pos) const {
    const float w = m_mapTileSize.width;
    const float h = m_mapTileSize.height;
    Vec2 ret;
    switch (m_layerOrientation) {
        case TMXOrientationOrtho:
            ret = Vec2(pos.x * w, (m_layerSize.height - pos.y - 1) * h);
            break;
        case TMXOrientationIso:
            ret = Vec2(w / 2 * (m_layerSize.width + pos.x - pos.y - 1),
                       h / 2 * (m_layerSize.height * 2 - pos.x - pos.y - 2));
            break;
        case TMXOrientationHex: {
            const float diffY = static_cast<int>(pos.x) % 2 == 1 ? -h / 2 : 0;
            ret = Vec2(pos.x * w * 3 / 4, (m_layerSize.height - pos.y - 1) * h + diffY);
            break;
        }
        default:
            break;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    return {ret.x / scale, ret.y / scale};
}

// Automatic values rise towards 0 with the drawing order. In a 10 by 10 layer, isometric cell 0,0
// gets -20 and cell 9,9 gets -2; orthogonal rows 0 and 9 get -10 and -1.
int TMXLayer::getVertexZForPos(const Vec2& pos) const {
    if (!m_useAutomaticVertexZ) {
        return m_vertexZvalue;
    }
    switch (m_layerOrientation) {
        case TMXOrientationIso: {
            const auto maxVal = static_cast<int>(m_layerSize.width + m_layerSize.height);
            return static_cast<int>(-(maxVal - (pos.x + pos.y)));
        }
        case TMXOrientationOrtho:
            return static_cast<int>(-(m_layerSize.height - pos.y));
        default:
            return 0;
    }
}

// Ids below the tileset's first one are refused, compared without the flip bits and in signed
// 64-bit so that the difference can go negative. The sprite returned is the shared one, so its
// state lasts only until the next tile is appended.
Sprite* TMXLayer::appendTileForGID(uint32_t gid, const Vec2& pos) {
    if (gid == 0 || static_cast<int64_t>(gid & kTMXTileGidMask) - static_cast<int64_t>(m_tileSet->m_firstGid) < 0) {
        return nullptr;
    }
    Rect rect = m_tileSet->getRectForGID(gid);
    if (rect.size.width <= 0 || rect.size.height <= 0) {
        return nullptr;  // the image holds no whole tile
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    rect = Rect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale);
    const auto z = static_cast<intptr_t>(pos.x + pos.y * m_layerSize.width);

    Sprite* tile = reusedTileWithRect(rect);
    setupTileSprite(tile, pos, gid);
    // The quad and the cell number both go in at this index, which keeps entry i describing quad
    // i. The number itself is stored in the pointer slot.
    const int64_t indexForZ = m_atlasIndexArray->count;
    insertQuadFromSprite(tile, indexForZ);
    plainArrayInsertAt(m_atlasIndexArray, reinterpret_cast<void*>(z), indexForZ);
    return tile;
}

Sprite* TMXLayer::reusedTileWithRect(const Rect& rect) {
    if (m_reusedTile == nullptr) {
        m_reusedTile = Sprite::createWithTexture(m_textureAtlas->getTexture(), rect, false);
        m_reusedTile->setBatchNode(this);
        // Keeps the sprite for the life of the layer; the destructor releases it.
        m_reusedTile->retain();
    } else {
        // Leaving the batch first makes the sprite rebuild its quad for the new rectangle.
        m_reusedTile->setBatchNode(nullptr);
        m_reusedTile->setTextureRect(rect, false, rect.size);
        m_reusedTile->setBatchNode(this);
    }
    return m_reusedTile;
}

// The sprite still carries the pose of the previous tile, so flips, rotation and anchor are reset
// before the flags are read.
void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid) {
    sprite->setPosition(getPositionAt(pos));
    sprite->setPositionZ(static_cast<float>(getVertexZForPos(pos)));
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setOpacity(m_opacity);
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    sprite->setRotation(0.0f);
    sprite->setAnchorPoint(Vec2(0, 0));

    if ((gid & kTMXTileDiagonalFlag) != 0) {
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        const Size size = sprite->getContentSize();
        // A tile turned by a quarter has its sides exchanged, so the centre is offset by half the
        // height in x and half the width in y: 8,16 for a tile of 32 by 16.
        sprite->setPosition(Vec2(getPositionAt(pos).x + size.height / 2, getPositionAt(pos).y + size.width / 2));
        // With the diagonal bit set, the other two bits select a quarter turn, mirrored when both
        // or neither are set. A gid of 0xA0000005 leaves only the horizontal bit here and turns
        // tile 5 by 90 degrees.
        const uint32_t flag = gid & (kTMXTileHorizontalFlag | kTMXTileVerticalFlag);
        if (flag == kTMXTileHorizontalFlag) {
            sprite->setRotation(90.0f);
        } else if (flag == kTMXTileVerticalFlag) {
            sprite->setRotation(270.0f);
        } else if (flag == (kTMXTileVerticalFlag | kTMXTileHorizontalFlag)) {
            sprite->setRotation(90.0f);
            sprite->setFlippedX(true);
        } else {
            sprite->setRotation(270.0f);
            sprite->setFlippedX(true);
        }
    } else {
        if ((gid & kTMXTileHorizontalFlag) != 0) {
            sprite->setFlippedX(true);
        }
        if ((gid & kTMXTileVerticalFlag) != 0) {
            sprite->setFlippedY(true);
        }
    }
}

Value TMXLayer::getProperty(const std::string& propertyName) const {
    return valueForKey(m_properties, propertyName);
}

// Both overloads ignore the child: its quad would have no entry in m_atlasIndexArray, and the
// indices would no longer match.
void TMXLayer::addChild(Node* /*child*/, int /*localZOrder*/, int /*tag*/) {}

void TMXLayer::addChild(Node* /*child*/, int /*localZOrder*/, const std::string& /*name*/) {}

void TMXLayer::removeChild(Node* child, bool cleanup) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    // The batch node is compared instead of the parent, because a stamped tile has no parent. A
    // null child also ends here.
    if (sprite == nullptr || sprite->getBatchNode() != this) {
        return;
    }
    const int64_t atlasIndex = sprite->getAtlasIndex();
    if (atlasIndex < 0 || atlasIndex >= m_atlasIndexArray->count) {
        return;  // not a tile this layer stamped
    }
    // Read before the entry is removed, since later entries then move down. The cell is set to 0,
    // so the grid shows it as empty.
    const auto cell = reinterpret_cast<intptr_t>(m_atlasIndexArray->items[atlasIndex]);
    if (m_tiles != nullptr) {
        m_tiles[cell] = 0;
    }
    plainArrayRemoveAt(m_atlasIndexArray, atlasIndex);
    if (sprite->getParent() == this) {
        // The base method takes the quad out itself, so it must not be removed here as well.
        SpriteBatchNode::removeChild(sprite, cleanup);
    } else {
        // A stamped tile is no node of ours: only its quad goes.
        m_textureAtlas->removeQuadAtIndex(atlasIndex);
        sprite->setBatchNode(nullptr);
    }
}

}  // namespace lumo2d
