// Tile map layers built from written maps over the numbered tileset: where cells land in each
// orientation, layer offsets, the flips and turns of a gid, depth from "lm_vertexz", which cells get
// quads and in what order, and removing tiles while the atlas index array keeps in step.

#include "engine/2d/Sprite.h"
#include "engine/2d/TMXLayer.h"
#include "engine/2d/TMXMapInfo.h"
#include "engine/2d/TMXTiledMap.h"
#include "engine/2d/tests/TileMapFixture.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/TextureAtlas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

// The top three bits of a 32-bit gid say how the tile is mirrored or turned, and the bits below
// hold the tile number. So 3 | 0x80000000 is still tile 3, mirrored in x.
constexpr uint32_t kLayerFlipH = 0x80000000u;
constexpr uint32_t kLayerFlipV = 0x40000000u;
constexpr uint32_t kLayerFlipD = 0x20000000u;

// A layer that lets the test stamp single tiles and see its stamp sprite.
class OpenLayer : public TMXLayer {
public:
    // Construction and initialisation are separate steps. If the second fails the half-made layer
    // is deleted and null returned; otherwise the layer is autoreleased, and a caller that wants
    // to keep it must retain it.
    static OpenLayer* create(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
        auto* layer = new OpenLayer();
        if (!layer->initWithTilesetInfo(tileset, layerInfo, mapInfo)) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    // Adds a quad at the end of the atlas even when the cell has one already, which lets a test
    // put two quads on one cell.
    Sprite* stamp(uint32_t gid, Vec2 cell) { return appendTileForGID(gid, cell); }
    // The layer fills this one sprite again for tile after tile, so a pointer to it describes
    // whichever tile was stamped last.
    Sprite* reusedTile() const { return m_reusedTile; }
};

// Builds layers from map text through the real reader, and checks the invariant that ties a
// layer's atlas to its index array.
class TMXLayerTest : public testing::TileMapFixture {
protected:
    // The first layer of the written map, built as the map builds it, over its first tileset.
    OpenLayer* layerOf(const std::string& orientation, const testing::MapLayer& layer) {
        // The map goes through a file because the reader takes a file name. The image its tileset
        // names is then found from that file's place.
        TMXMapInfo* info = TMXMapInfo::create(writeMap("layer.tmx", testing::tileMap(orientation, {layer})));
        if (info == nullptr) {
            return nullptr;
        }
        OpenLayer* built = OpenLayer::create(info->getTilesets()[0], info->getLayers()[0], info);
        if (built != nullptr) {
            // Placing the tiles is a step of its own after creation, so tests that build a layer
            // by hand must make this call too.
            built->setupTiles();
        }
        return built;
    }
    static std::vector<int64_t> cellsOf(const TMXLayer* layer) {
        const PlainArray* cells = layer->getAtlasIndexArray();
        std::vector<int64_t> out;
        for (int64_t i = 0; i < cells->count; ++i) {
            // The array's slots are pointer-sized but hold plain cell numbers, column + row *
            // width. They are cast back to integers and must not be followed as addresses.
            out.push_back(reinterpret_cast<intptr_t>(cells->items[i]));
        }
        return out;
    }
    // Atlas quad i lies on the cell that entry i of the atlas index array names.
    static ::testing::AssertionResult inStep(TMXLayer* layer) {
        const std::vector<int64_t> cells = cellsOf(layer);
        TextureAtlas* atlas = layer->getTextureAtlas();
        // The counts are compared first, because the loop below indexes the quads by position in
        // the cell list and would read past them if there were fewer.
        if (atlas->getTotalQuads() != static_cast<int64_t>(cells.size())) {
            return ::testing::AssertionFailure() << atlas->getTotalQuads() << " quads, " << cells.size() << " cells";
        }
        const auto width = static_cast<int64_t>(layer->getLayerSize().width);
        for (size_t i = 0; i < cells.size(); ++i) {
            // Turns a cell number back into column and row: in a layer 3 cells wide, cell 4 is
            // column 1, row 1.
            const Vec2 at =
                layer->getPositionAt(Vec2(static_cast<float>(cells[i] % width), static_cast<float>(cells[i] / width)));
            // Comparing the bottom-left vertex with the cell's position holds for tiles anchored
            // at their bottom-left corner. A tile turned about its centre has that vertex at
            // another corner, so this check does not suit turned tiles.
            const Vec3 bl = atlas->getQuads()[i].bl.vertices;
            if (bl.x != at.x || bl.y != at.y) {
                return ::testing::AssertionFailure()
                       << "quad " << i << " at " << bl.x << "," << bl.y << " for cell " << cells[i];
            }
        }
        return ::testing::AssertionSuccess();
    }
};

std::vector<uint32_t> filled(int cells, uint32_t gid = 1) {
    return std::vector<uint32_t>(static_cast<size_t>(cells), gid);
}

TEST_F(TMXLayerTest, CellsLandByOrientation) {
    // Rows count from the top while y grows upwards, so with tiles of 32 row 0 of ten lies at (10
    // - 0 - 1) * 32 = 288 and row 9 at 0.
    struct Case {
        const char* orientation;
        int width, height;
        // Isometric cells step by half a tile on both axes: cell (3, 1) of a 4x4 layer has x = 16
        // * (4 + 3 - 1 - 1) = 80 and y = 16 * (8 - 3 - 1 - 2) = 32. Hexagonal columns step by
        // three quarters of a tile, 24, because neighbours interlock.
        Vec2 cell, at;
    } cases[] = {
        {"orthogonal", 10, 10, {0, 0}, {0, 288}},
        {"orthogonal", 10, 10, {9, 9}, {288, 0}},
        {"isometric", 4, 4, {0, 0}, {48, 96}},
        {"isometric", 4, 4, {3, 1}, {80, 32}},
        {"hexagonal", 3, 2, {0, 1}, {0, 0}},
        {"hexagonal", 3, 2, {1, 1}, {24, -16}},  // odd columns half a tile lower
        {"hexagonal", 3, 2, {2, 1}, {48, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.orientation) + " " + std::to_string(c.cell.x) + "," + std::to_string(c.cell.y));
        OpenLayer* layer = layerOf(c.orientation, {"l", c.width, c.height, filled(c.width * c.height)});
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(testing::xy(layer->getPositionAt(c.cell)), testing::xy(c.at));
        // The content size is cells times tile size in each orientation, even for the hexagonal
        // layer, whose columns overlap and so cover less width.
        EXPECT_EQ(testing::wh(layer->getContentSize()), testing::wh(Size(c.width * 32.0f, c.height * 32.0f)));
        EXPECT_TRUE(inStep(layer));
    }
}

TEST_F(TMXLayerTest, ContentScaleFactorDividesPointsAndRectangles) {
    director->setContentScaleFactorForTesting(2);
    OpenLayer* layer = layerOf("orthogonal", {"l", 10, 10, filled(100, 3), R"(x="1")"});
    // The factor is put back before the first assertion, since a failing ASSERT_NE leaves the test
    // at once and would skip a later reset. The layer has taken its values by now.
    director->setContentScaleFactorForTesting(1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(testing::wh(layer->getContentSize()), std::make_pair(160.0f, 160.0f));
    EXPECT_EQ(testing::xy(layer->getPosition()), std::make_pair(16.0f, 0.0f));
    EXPECT_EQ(testing::xy(layer->reusedTile()->getPosition()), std::make_pair(144.0f, 0.0f));  // cell (9, 9)
    // Tile 3 lies at (68, 2) in the image: margin 2 plus two steps of 32 + 1 across. Halved, that
    // is (34, 1).
    EXPECT_EQ(testing::xy(layer->reusedTile()->getTextureRect().origin), std::make_pair(34.0f, 1.0f));
    EXPECT_EQ(testing::wh(layer->reusedTile()->getTextureRect().size), std::make_pair(16.0f, 16.0f));
}

TEST_F(TMXLayerTest, OffsetMovesTheLayer) {
    // The offset is given in cells, (1, 2) here. Orthogonal gives (1 * 32, -2 * 32); isometric
    // gives 16 * (1 - 2) = -16 and 16 * (-1 - 2) = -48; the hexagonal layer stays at the origin.
    struct Case {
        const char* orientation;
        Vec2 position;
    } cases[] = {
        {"orthogonal", {32, -64}},
        {"isometric", {-16, -48}},
        {"hexagonal", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        OpenLayer* layer = layerOf(c.orientation, {"l", 2, 2, filled(4), R"(x="1" y="2")"});
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(testing::xy(layer->getPosition()), testing::xy(c.position));
    }
}

TEST_F(TMXLayerTest, FlipBitsTurnAndMirrorTheTile) {
    struct Case {
        uint32_t bits;
        float rotation;
        bool flippedX, flippedY;
        // A diagonal flip is made from a quarter turn, with a mirror where needed. The tile must
        // turn about its middle, so the anchor moves to the centre and the position by half a
        // tile: (0, 32) becomes (16, 48), and the tile still covers the same cell.
        Vec2 anchor, position;
    } cases[] = {
        {0, 0, false, false, {0, 0}, {0, 32}},
        {kLayerFlipH, 0, true, false, {0, 0}, {0, 32}},
        {kLayerFlipV, 0, false, true, {0, 0}, {0, 32}},
        {kLayerFlipH | kLayerFlipV, 0, true, true, {0, 0}, {0, 32}},
        {kLayerFlipD, 270, true, false, {0.5f, 0.5f}, {16, 48}},
        {kLayerFlipD | kLayerFlipH, 90, false, false, {0.5f, 0.5f}, {16, 48}},
        {kLayerFlipD | kLayerFlipV, 270, false, false, {0.5f, 0.5f}, {16, 48}},
        {kLayerFlipD | kLayerFlipH | kLayerFlipV, 90, true, false, {0.5f, 0.5f}, {16, 48}},
    };
    OpenLayer* layer = layerOf("orthogonal", {"l", 2, 2, filled(4)});
    ASSERT_NE(layer, nullptr);
    // The cases stamp through the same reused sprite, so each must also clear what the one before
    // left. The fifth sets flippedX, for example, and the sixth expects it off again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Sprite* tile = layer->stamp(3 | c.bits, Vec2(0, 0));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->getRotation(), c.rotation);
        EXPECT_EQ(tile->isFlippedX(), c.flippedX);
        EXPECT_EQ(tile->isFlippedY(), c.flippedY);
        EXPECT_EQ(testing::xy(tile->getAnchorPoint()), testing::xy(c.anchor));
        EXPECT_EQ(testing::xy(tile->getPosition()), testing::xy(c.position));
        // The flip bits have to be masked off before the tile is looked up; with them left in, the
        // column and row would come from a huge number.
        EXPECT_EQ(testing::xy(tile->getTextureRect().origin), std::make_pair(68.0f, 2.0f));  // tile 3 of the set
        EXPECT_EQ(testing::wh(tile->getTextureRect().size), std::make_pair(32.0f, 32.0f));
    }
}

TEST_F(TMXLayerTest, VertexZPropertySetsTheDepth) {
    // Declared before the layers are built, so the alpha test program has a location to give when
    // it is asked for this uniform at the end.
    gl.addUniform(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE, GL_FLOAT, 9);
    OpenLayer* fixed = layerOf("orthogonal", {"l", 3, 3, filled(9), "", R"(<property name="lm_vertexz" value="-5"/>)"});
    ASSERT_NE(fixed, nullptr);
    for (int64_t i = 0; i < fixed->getTextureAtlas()->getTotalQuads(); ++i) {
        EXPECT_EQ(fixed->getTextureAtlas()->getQuads()[i].bl.vertices.z, -5.0f) << i;
    }
    // A fixed depth keeps the ordinary shader; the alpha test one belongs to automatic depth.
    EXPECT_EQ(fixed->getGLProgramState()->getGLProgram(),
              GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));

    OpenLayer* automatic = layerOf("orthogonal", {"l", 2, 10, filled(20), "",
                                                  R"(<property name="lm_vertexz" value="automatic"/>)"
                                                  R"(<property name="lm_alpha_func" value="0.5"/>)"});
    ASSERT_NE(automatic, nullptr);
    EXPECT_TRUE(automatic->usesAutomaticVertexZ());
    // Automatic depth is the row minus the number of rows, so 0 - 10 = -10 for the top row and 9 -
    // 10 = -1 for the bottom one. Lower rows thus lie in front. Quad 19 is the last cell, column 1
    // of row 9.
    const V3F_C4B_T2F_Quad* quads = automatic->getTextureAtlas()->getQuads();
    EXPECT_EQ(quads[0].bl.vertices.z, -10.0f);  // row 0
    EXPECT_EQ(quads[19].bl.vertices.z, -1.0f);  // row 9
    GLProgram* alphaTest =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST);
    // A transparent pixel that wrote depth would hide the tiles behind it. The alpha test discards
    // such pixels, with the map's lm_alpha_func as its threshold.
    EXPECT_EQ(automatic->getGLProgramState()->getGLProgram(), alphaTest);
    const GLint location = alphaTest->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE);
    EXPECT_EQ(gl.uniformValues(location), std::vector<float>{0.5f});
}

TEST_F(TMXLayerTest, OnlyCellsOfTheTilesetGetQuadsRowByRow) {
    // first gid 3: empty cells and ids 1 and 2 lie below the tileset
    const std::string map =
        testing::tileMap("orthogonal", {{"l", 3, 3, {0, 4, 1, 3, 0, 2, 5, 6, 0}}}, testing::numberedTileset(3));
    TMXMapInfo* info = TMXMapInfo::create(writeMap("below.tmx", map));
    ASSERT_NE(info, nullptr);
    OpenLayer* layer = OpenLayer::create(info->getTilesets()[0], info->getLayers()[0], info);
    ASSERT_NE(layer, nullptr);
    layer->setupTiles();
    // These are cell numbers, not gids: gids 4, 3, 5 and 6 sit in cells 1, 3, 6 and 7. Quad order
    // follows the cells row by row, whatever the gids are.
    EXPECT_EQ(cellsOf(layer), (std::vector<int64_t>{1, 3, 6, 7}));
    EXPECT_TRUE(inStep(layer));
    EXPECT_EQ(testing::wh(info->getTilesets()[0]->m_imageSize),
              testing::wh(Size(135, 69)));  // taken from the loaded texture

    // a tileset whose image is narrower than one tile cuts no tile at all
    const std::string narrow = testing::tileMap(
        "orthogonal", {{"l", 2, 1, {1, 2}}},
        R"(<tileset firstgid="1" name="wide" tilewidth="200" tileheight="32"><image source="tiles.png"/></tileset>)");
    TMXMapInfo* narrowInfo = TMXMapInfo::create(writeMap("narrow.tmx", narrow));
    ASSERT_NE(narrowInfo, nullptr);
    OpenLayer* empty = OpenLayer::create(narrowInfo->getTilesets()[0], narrowInfo->getLayers()[0], narrowInfo);
    // A tileset without a single column must not make creation fail. The layer exists, and both
    // its cells are passed over because 135 pixels hold no tile 200 wide.
    ASSERT_NE(empty, nullptr);
    empty->setupTiles();
    EXPECT_EQ(empty->getTextureAtlas()->getTotalQuads(), 0);
}

TEST_F(TMXLayerTest, RemovingATileEmptiesItsCellAndKeepsTheAtlasInStep) {
    OpenLayer* layer = layerOf("orthogonal", {"l", 3, 2, {1, 2, 0, 3, 4, 5}});
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(cellsOf(layer), (std::vector<int64_t>{0, 1, 3, 4, 5}));

    // the stamp holds the last tile placed
    Sprite* stamp = layer->reusedTile();
    // The sprite names quad 4, which lies on cell 5. Removal therefore clears the gid of cell 5
    // and drops the last entry of the index array.
    layer->removeChild(stamp, true);
    EXPECT_EQ(layer->getTiles()[5], 0u);
    EXPECT_EQ(cellsOf(layer), (std::vector<int64_t>{0, 1, 3, 4}));
    EXPECT_TRUE(inStep(layer));

    // a tile from the middle of the atlas
    Sprite* middle = layer->stamp(2, Vec2(1, 0));  // cell 1 again, appended as quad 4
    ASSERT_NE(middle, nullptr);
    layer->removeChild(middle, true);
    // Removal finds the cell through the removed quad's index entry, and so clears the gid of cell
    // 1 even though the older quad 1 still lies there.
    EXPECT_EQ(layer->getTiles()[1], 0u);
    EXPECT_EQ(cellsOf(layer), (std::vector<int64_t>{0, 1, 3, 4}));
    EXPECT_TRUE(inStep(layer));
    layer->stamp(2, Vec2(1, 0));
    stamp->setAtlasIndex(1);  // now names the quad of cell 1
    // The index array is {0, 1, 3, 4, 1} before this call. Taking out entry 1 moves the later ones
    // down by a place, giving {0, 3, 4, 1}, and the quads must shift in the same way or the two
    // fall out of step.
    layer->removeChild(stamp, true);
    EXPECT_EQ(cellsOf(layer), (std::vector<int64_t>{0, 3, 4, 1}));
    EXPECT_TRUE(inStep(layer));
}

TEST_F(TMXLayerTest, SpritesItDidNotStampAndChildrenChangeNothing) {
    OpenLayer* layer = layerOf("orthogonal", {"l", 2, 2, {1, 2, 3, 4}});
    ASSERT_NE(layer, nullptr);
    Texture2D* texture = layer->getTexture();
    Sprite* loose = Sprite::createWithTexture(texture, Rect(2, 2, 32, 32));
    Sprite* pastTheEnd = Sprite::createWithTexture(texture, Rect(2, 2, 32, 32));
    // Belongs to the layer, but its index 4 lies past the last quad, so trusting the index would
    // touch memory beyond the atlas entries in use.
    pastTheEnd->setBatchNode(layer);
    pastTheEnd->setAtlasIndex(4);
    Sprite* unplaced = Sprite::createWithTexture(texture, Rect(2, 2, 32, 32));
    unplaced->setBatchNode(layer);  // atlas index -1
    Sprite* removedTwice = layer->reusedTile();
    layer->removeChild(removedTwice, true);
    // Taken after the first, valid removal, so the loop must leave three quads behind. The second
    // removal of the same sprite must not take whichever quad holds its old index.
    const std::vector<int64_t> before = cellsOf(layer);

    for (Sprite* sprite : {loose, pastTheEnd, unplaced, removedTwice, static_cast<Sprite*>(nullptr)}) {
        layer->removeChild(sprite, true);
    }
    // Both ways of adding, by tag and by name, are tried, as each could let a child in by its own
    // path.
    layer->addChild(Sprite::createWithTexture(texture), 0, 7);
    layer->addChild(Sprite::createWithTexture(texture), 0, "named");

    EXPECT_EQ(cellsOf(layer), before);
    EXPECT_EQ(layer->getChildrenCount(), 0);
    // The 0 in the last cell comes from the valid removal above; the refused ones changed no gid.
    EXPECT_EQ((std::vector<uint32_t>{layer->getTiles(), layer->getTiles() + 4}), (std::vector<uint32_t>{1, 2, 3, 0}));
    EXPECT_TRUE(inStep(layer));
}

TEST_F(TMXLayerTest, PropertiesAndDescription) {
    TMXTiledMap* map = TMXTiledMap::create("tmx/orthogonal.tmx");
    ASSERT_NE(map, nullptr);
    auto* ground = dynamic_cast<TMXLayer*>(map->getChildByTag(0));
    // The cast gives null for a child of another type too, so this covers both a missing child and
    // one that is not a layer.
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->getDescription(), "<TMXLayer | tag = 0, size = 32,32>");
    EXPECT_EQ(ground->getLayerName(), "ground");
    // Asking for a property that is not there yields an empty Value rather than an error, so
    // callers test its type.
    EXPECT_EQ(ground->getProperty("absent").getType(), Value::Type::NONE);
}

}  // namespace
}  // namespace lumo2d
