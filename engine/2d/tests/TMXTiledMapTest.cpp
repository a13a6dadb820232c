// Tile maps from the fixtures of tests/data/tmx and written maps: which layers become children and
// how they are numbered, the map's size, the tileset a layer is given, object groups that outlive
// the reader, the description, and files or layers that cannot be drawn.

#include "engine/2d/TMXLayer.h"
#include "engine/2d/TMXTiledMap.h"
#include "engine/2d/TMXTilesetInfo.h"
#include "engine/2d/tests/TileMapFixture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/renderer/TextureAtlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumo2d {
namespace {

using TMXTiledMapTest = testing::TileMapFixture;

// Each test loads a map with TMXTiledMap::create, from text written by the fixture or from a
// copied tmx file, and checks the node tree that comes back. The small helpers fill a layer with
// one repeated gid and fetch a layer by its tag, which runs from 0 over the layers that were kept.
// Created maps are left to the autorelease pool, except where a test clears that pool itself and
// must hold its own reference.
std::vector<uint32_t> tilesOf(int cells, uint32_t gid = 1) {
    return std::vector<uint32_t>(static_cast<size_t>(cells), gid);
}

// Gives null both when no child has the tag and when the child is not a tile layer, so tests
// either assert on it or check the child count first.
TMXLayer* layerAt(TMXTiledMap* map, int tag) {
    return dynamic_cast<TMXLayer*>(map->getChildByTag(tag));
}

TEST_F(TMXTiledMapTest, VisibleLayersBecomeNumberedChildren) {
    const std::string file =
        writeMap("three.tmx", testing::tileMap("orthogonal", {
                                                                 {"a", 10, 5, tilesOf(50)},
                                                                 {"b", 2, 2, tilesOf(4), R"(visible="0")"},
                                                                 {"c", 4, 8, tilesOf(32)},
                                                             }));
    // The hidden layer "b" uses up no number: "c" is third in the file but gets tag and z-order 1.
    TMXTiledMap* map = TMXTiledMap::create(file);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getChildrenCount(), 2);
    const char* names[] = {"a", "c"};
    for (int i = 0; i < 2; ++i) {
        TMXLayer* layer = layerAt(map, i);
        ASSERT_NE(layer, nullptr) << i;
        EXPECT_EQ(layer->getLayerName(), names[i]);
        EXPECT_EQ(layer->getLocalZOrder(), i);
    }
    // The written map is as wide as its widest layer and as tall as its tallest, 10 from "a" and 8
    // from "c", so at 32 per tile the content is 320 by 256.
    EXPECT_EQ(testing::wh(map->getContentSize()), testing::wh(Size(320, 256)));
    EXPECT_EQ(testing::wh(map->getMapSize()), testing::wh(Size(10, 8)));
    EXPECT_EQ(testing::wh(map->getTileSize()), testing::wh(Size(32, 32)));
}

TEST_F(TMXTiledMapTest, LayerTakesTheLastTilesetItsCellsReach) {
    const std::string file =
        writeMap("two_sets.tmx", testing::tileMap("orthogonal", {{"low", 2, 1, {3, 0}}, {"both", 2, 1, {3, 120}}},
                                                  testing::numberedTileset(1) + testing::numberedTileset(100)));
    TMXTiledMap* map = TMXTiledMap::create(file);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getChildrenCount(), 2);
    // Gid 3 lies below 100 and belongs to the first set, while 0 is an empty cell and reaches
    // none. In "both", 120 reaches the set starting at 100, and that one wins over the set of gid
    // 3.
    EXPECT_EQ(layerAt(map, 0)->getTileSet()->m_firstGid, 1u);
    EXPECT_EQ(layerAt(map, 1)->getTileSet()->m_firstGid, 100u);
    // of the second layer's cells only the one of its tileset is drawn
    EXPECT_EQ(layerAt(map, 1)->getTextureAtlas()->getTotalQuads(), 1);
}

TEST_F(TMXTiledMapTest, ObjectGroupsAndPropertiesOutliveTheReader) {
    TMXTiledMap* map = TMXTiledMap::create("tmx/orthogonal.tmx");
    ASSERT_NE(map, nullptr);
    // Without this reference, clearing the pool on the next line would free the map along with the
    // reader. The release at the end balances it.
    map->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();  // the reader goes with the frame

    ASSERT_FALSE(map->getObjectGroups().empty());
    // A borrowed pointer, valid only while the map holds the group, so it must not be used after
    // the release below.
    TMXObjectGroup* group = map->getObjectGroups()[0];
    EXPECT_EQ(group->getGroupName(), "things");
    ASSERT_FALSE(group->getObjects().empty());
    EXPECT_FALSE(group->getObjects()[0].asValueMap().empty());
    EXPECT_EQ(map->getProperties().at("title").asString(), "ortho");
    EXPECT_EQ(map->getMapOrientation(), 0);
    map->release();
}

TEST_F(TMXTiledMapTest, DescriptionCountsEveryChild) {
    TMXTiledMap* map = TMXTiledMap::create("tmx/orthogonal.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getDescription(), "<TMXTiledMap | Tag = -1, Layers = 2");
    // A plain node, not a tile layer, still raises the "Layers" figure from 2 to 3.
    map->addChild(Node::create());
    EXPECT_EQ(map->getDescription(), "<TMXTiledMap | Tag = -1, Layers = 3");
}

TEST_F(TMXTiledMapTest, LayersThatCannotBeDrawnAreSkippedAndUnreadableFilesGiveNull) {
    const std::string file = writeMap(
        "skips.tmx", testing::tileMap("orthogonal",
                                      {
                                          {"first", 2, 2, tilesOf(4)},
                                          {"no tiles", 2, 2, {}},
                                          {"no tileset", 2, 2, tilesOf(4, 0)},
                                          {"no image", 2, 2, tilesOf(4, 50)},
                                          {"last", 3, 3, tilesOf(9, 2)},
                                      },
                                      testing::numberedTileset(1) + testing::numberedTileset(50, "missing.png")));
    // Three layers drop out for different reasons: "no tiles" has no tile elements, "no tileset"
    // holds only gid 0, and the gid 50 of "no image" leads to the set whose picture is absent.
    // None of them makes the whole load fail.
    TMXTiledMap* map = TMXTiledMap::create(file);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getChildrenCount(), 2);
    EXPECT_EQ(layerAt(map, 0)->getLayerName(), "first");
    // "last" is fifth in the file but has tag 1, as skipped layers leave no gap. Its 3 by 3 cells
    // of gid 2 give the 9 quads.
    EXPECT_EQ(layerAt(map, 1)->getLayerName(), "last");
    EXPECT_EQ(layerAt(map, 1)->getTextureAtlas()->getTotalQuads(), 9);
    EXPECT_EQ(testing::wh(map->getContentSize()), testing::wh(Size(96, 96)));

    EXPECT_EQ(TMXTiledMap::create("tmx/absent.tmx"), nullptr);
}

}  // namespace
}  // namespace lumo2d
