// The tile map reader over the maps of tests/data/tmx (written by make_maps.py and drawn alike by
// Tiled's tmxrasterizer) and small maps written here: the grid in every encoding, the reading rules
// of layers, tilesets, objects and properties, refused data and paths, and damaged files.

#include "engine/2d/TMXMapInfo.h"
#include "engine/base/Director.h"
#include "engine/platform/tests/ResourceFolder.h"
#include "engine/renderer/tests/RendererFixture.h"
#include "tests/support/BuildData.h"
#include "tests/support/graphics/RecordingGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace lumo2d::testing {
namespace {

// The reader keeps these three bits in the gids it stores, so the expected grids below carry them
// as well. Taking them off is left to the code that looks a tile up.
constexpr uint32_t kTmxFlipH = 0x80000000u;
constexpr uint32_t kTmxFlipV = 0x40000000u;
constexpr uint32_t kTmxFlipD = 0x20000000u;

// The grid of make_maps.py.
const std::vector<uint32_t> kTmxGrid = {
    1,
    2,
    3,
    4,
    5,
    6,
    7,
    8,
    0,
    1 | kTmxFlipH,
    2 | kTmxFlipV,
    3 | kTmxFlipD,
    4 | kTmxFlipH | kTmxFlipV,
    5 | kTmxFlipH | kTmxFlipD,
    6 | kTmxFlipV | kTmxFlipD,
    7 | kTmxFlipH | kTmxFlipV | kTmxFlipD,
    0,
    8,
    2,
    4,
    6,
    8,
    1 | kTmxFlipH,
    3 | kTmxFlipV,
};

// The default size, 6 by 4, matches the 24 cells of the grid. Passing other attributes replaces
// both width and height, so a caller must give the two together.
std::string tmxMap(const std::string& body, const std::string& mapAttributes = R"(width="6" height="4")") {
    return R"(<?xml version="1.0"?><map version="1.0" orientation="orthogonal" tilewidth="32" tileheight="32" )" +
           mapAttributes + ">" + body + "</map>";
}

// Gives each test its own resource folder holding a copy of the fixture maps, and a recording GL
// in place of a real one.
class TMXMapInfoTest : public ResourceFolder {
protected:
    void SetUp() override {
        // The tests write damaged and extra files beside the fixtures, so they work on a copy and
        // leave the source data as it was.
        std::filesystem::copy(std::filesystem::path(std::getenv("LUMORA_TEST_DATA")) / "tmx", resources() / "tmx",
                              std::filesystem::copy_options::recursive);
        // Each test starts with a new recording GL. State remembered from the one before would
        // make the engine skip calls that this one has not seen.
        GL::invalidateStateCache();
    }
    // Runs before the members are destroyed, so whatever the engine still holds is let go while
    // the recording GL is there to take the calls.
    void TearDown() override { purgeEngine(); }

    std::string fixtureText(const std::string& name) const {
        return support::readFileBytes(resources() / "tmx" / name);
    }
    static std::vector<uint32_t> gids(TMXLayerInfo* layer) {
        // An empty list stands for a layer without tiles, so comparing with the grid fails cleanly
        // instead of reading through null.
        if (layer->m_tiles == nullptr) {
            return {};
        }
        // The array carries no length of its own; its size is taken from the layer's width and
        // height.
        const auto cells = static_cast<size_t>(layer->m_layerSize.width * layer->m_layerSize.height);
        return {layer->m_tiles, layer->m_tiles + cells};
    }

    support::RecordingGL gl;
};

TEST_F(TMXMapInfoTest, EveryEncodingOfTheGridReadsTheSameGids) {
    for (const char* name : {"grid_xml.tmx", "grid_base64.tmx", "grid_gzip.tmx", "grid_zlib.tmx"}) {
        SCOPED_TRACE(name);
        TMXMapInfo* info = TMXMapInfo::create(std::string("tmx/") + name);
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->getLayers().size(), 1u);
        EXPECT_EQ(gids(info->getLayers()[0]), kTmxGrid);
        EXPECT_EQ(info->getMapSize().width, 6.0f);
        EXPECT_EQ(info->getTileSize().height, 32.0f);
        ASSERT_EQ(info->getTilesets().size(), 1u);
        // The map names its image by a relative path, which the reader joins to the folder of the
        // map file.
        EXPECT_EQ(info->getTilesets()[0]->m_sourceImage, (resources() / "tmx/tiles.png").string());
    }
}

TEST_F(TMXMapInfoTest, OrientationsAndAnUnreadableFile) {
    // The last case has an orientation the reader does not know. The map is still read, and falls
    // back to orthogonal.
    struct Case {
        std::string file;
        int orientation;
    } cases[] = {
        {"tmx/orthogonal.tmx", TMXOrientationOrtho},
        {"tmx/isometric.tmx", TMXOrientationIso},
        {"tmx/hexagonal.tmx", TMXOrientationHex},
        {write("absent.tmx", R"(<map version="1.0" orientation="diagonal" width="1" height="1"/>)"),
         TMXOrientationOrtho},
    };
    for (const auto& c : cases) {
        TMXMapInfo* info = TMXMapInfo::create(c.file);
        ASSERT_NE(info, nullptr) << c.file;
        EXPECT_EQ(info->getOrientation(), c.orientation) << c.file;
    }
    EXPECT_EQ(TMXMapInfo::create("tmx/none.tmx"), nullptr);
}

TEST_F(TMXMapInfoTest, ExternalTilesetTakesTheMapsFirstGid) {
    // The tileset file claims first gid 1, while the map places it at 5. The two differ so that
    // the test shows which number wins.
    write("ext/set.tsx",
          R"(<tileset firstgid="1" name="ext" tilewidth="16" tileheight="8" spacing="1" margin="2">)"
          R"(<image source="pics/t.png"/><tile id="2"><properties>)"
          R"(<property name="p" value="a"/><property name="p" value="b"/></properties></tile></tileset>)");
    const std::string map =
        write("ext/map.tmx", tmxMap(R"(<tileset firstgid="5" source="set.tsx"/>)"
                                    R"(<tileset firstgid="20" name="own" tilewidth="32" tileheight="32"/>)"));
    TMXMapInfo* info = TMXMapInfo::create(map);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getTilesets().size(), 2u);
    TMXTilesetInfo* ext = info->getTilesets()[0];
    EXPECT_EQ(ext->m_name, "ext");
    EXPECT_EQ(ext->m_firstGid, 5u);
    EXPECT_EQ(ext->m_margin, 2u);
    EXPECT_EQ(ext->m_tileSize.width, 16.0f);
    // The image path is taken from the folder of the tileset file that names it, here ext, and
    // comes out as a full path.
    EXPECT_EQ(ext->m_sourceImage, (resources() / "ext/pics/t.png").string());
    EXPECT_EQ(info->getTilesets()[1]->m_firstGid, 20u);  // its own firstgid again after the external file
    // a tile's like-named properties keep the last value
    EXPECT_EQ(info->getTileProperties().at(7).asValueMap().at("p").asString(), "b");
}

TEST_F(TMXMapInfoTest, LayerAttributesAndXmlTiles) {
    // Seven tiles are listed for layers of six cells, so the last must be dropped rather than
    // written past the array. 3221225473 is 0xC0000001, tile 1 with both flip bits: it does not
    // fit a signed 32-bit integer and has to be read as unsigned.
    const std::string tiles7 = R"(<tile gid="1"/><tile gid="2"/><tile gid="3"/><tile gid="4"/>)"
                               R"(<tile gid="3221225473"/><tile gid="6"/><tile gid="7"/>)";
    const std::string map = write(
        "layers.tmx", tmxMap(R"(<layer name="a" width="3" height="2" visible="false" opacity="0.5"><properties>)"
                             R"(<property name="k" value="first"/><property name="k" value="second"/></properties>)"
                             R"(<data>)" +
                             tiles7 +
                             R"(</data></layer>)"
                             R"(<layer name="b" width="3" height="2" visible="no" x="2" y="3"><data>)" +
                             tiles7 +
                             "</data></layer>"
                             R"(<layer name="c" width="3" height="2" visible="0"/>)"));
    TMXMapInfo* info = TMXMapInfo::create(map);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getLayers().size(), 3u);
    TMXLayerInfo* a = info->getLayers()[0];
    TMXLayerInfo* b = info->getLayers()[1];
    EXPECT_FALSE(a->m_visible);
    // Half of 255 is 127.5, and the fraction is cut off. Layer b gives no opacity and gets the
    // full 255.
    EXPECT_EQ(a->m_opacity, 127);
    // "false" and "0" hide a layer, but an unknown word such as "no" leaves it visible.
    EXPECT_TRUE(b->m_visible);
    EXPECT_EQ(b->m_opacity, 255);
    EXPECT_FALSE(info->getLayers()[2]->m_visible);
    EXPECT_EQ(b->m_offset.x, 2.0f);
    // On a layer the first of two like-named properties wins, the opposite of what holds for the
    // properties of a tile.
    EXPECT_EQ(a->getProperties().at("k").asString(), "first");
    const std::vector<uint32_t> firstSix = {1, 2, 3, 4, 0xC0000001u, 6};
    EXPECT_EQ(gids(a), firstSix);
    EXPECT_EQ(gids(b), firstSix);  // the tile index starts again for each data element
    // A layer without a data element is still listed, with null for its tiles, so users of m_tiles
    // must check for that.
    EXPECT_EQ(info->getLayers()[2]->m_tiles, nullptr);
}

// A map cut inside its second layer is not read as a map of one layer: the failure is logged and
// nothing is made. A tileset file cut short still leaves the map whole.
TEST_F(TMXMapInfoTest, ACutMapIsNotRead) {
    std::string text = fixtureText("grid_base64.tmx");
    // The closing tag is taken off and a layer added that stops in the middle of its data, so the
    // first layer is complete by the time the parser meets the end.
    text = text.substr(0, text.rfind("</map>")) +
           R"(<layer name="second" width="6" height="4"><data encoding="base64">AQAAAAIAAAADAAAABAA)";
    // Written into the tmx folder so that the tileset image is found. That leaves the cut as the
    // one reason for the failure.
    const std::string map = write("tmx/cut.tmx", text);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(TMXMapInfo::create(map), nullptr);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("SAXParser: the document is malformed"), std::string::npos);
    // Both lines are wanted: the parser says what is wrong with the text, and the map reader says
    // which file it was.
    EXPECT_NE(log.find("TMXMapInfo: cannot read the map " + map), std::string::npos) << log;

    // The image element is complete and just the closing tileset tag is lacking. The reader has
    // taken in the image by the time the parser notices, and so the record keeps it.
    write("tmx/cut.tsx", R"(<tileset name="cut" tilewidth="8" tileheight="8"><image source="tiles.png"/>)");
    ::testing::internal::CaptureStdout();
    TMXMapInfo* info =
        TMXMapInfo::create(write("tmx/uses-cut.tmx", tmxMap(R"(<tileset firstgid="1" source="cut.tsx"/>)")));
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getTilesets().size(), 1u);
    EXPECT_EQ(info->getTilesets()[0]->m_sourceImage, (resources() / "tmx/tiles.png").string());
}

TEST_F(TMXMapInfoTest, ALayerInAnEncodingNotReadIsLoggedAndGetsNoTiles) {
    const std::string map = write(
        "csv.tmx", tmxMap(R"(<layer name="ground" width="6" height="4"><data encoding="csv">1,2,3</data></layer>)"));
    ::testing::internal::CaptureStdout();
    // An encoding that is not read costs the layer its tiles, not the map: the map and the layer
    // record are made all the same.
    TMXMapInfo* info = TMXMapInfo::create(map);
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getLayers().size(), 1u);
    EXPECT_EQ(info->getLayers()[0]->m_tiles, nullptr);
    // The message has to name both the layer and its encoding, as null tiles alone would not tell
    // a map maker what to change.
    EXPECT_NE(log.find("ground"), std::string::npos) << log;
    EXPECT_NE(log.find("csv"), std::string::npos) << log;
}

TEST_F(TMXMapInfoTest, CompressionIsKnownByItsHeaderNotItsName) {
    const std::string zlibMap = fixtureText("grid_zlib.tmx");
    const std::string gzipMap = fixtureText("grid_gzip.tmx");
    const std::string plainMap = fixtureText("grid_base64.tmx");
    // The text looked for must be in the file. If find() gave npos, replace() would throw
    // out_of_range, so a changed fixture shows at once instead of testing nothing.
    auto renamed = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The first two swap the names of the compressions, and the last puts a compression name on
    // plain data. Reading the same grid from each shows that the bytes decide, and that data
    // without a known header is taken as it is.
    const std::string files[] = {
        write("zlib_as_gzip.tmx", renamed(zlibMap, R"("zlib")", R"("gzip")")),
        write("gzip_as_zlib.tmx", renamed(gzipMap, R"("gzip")", R"("zlib")")),
        write("plain_as_lzma.tmx",
              renamed(plainMap, R"(encoding="base64")", R"(encoding="base64" compression="lzma")")),
    };
    for (const auto& file : files) {
        TMXMapInfo* info = TMXMapInfo::create(file);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(gids(info->getLayers()[0]), kTmxGrid) << file;
    }
}

TEST_F(TMXMapInfoTest, ObjectGroupsObjectsAndPoints) {
    TMXMapInfo* info = TMXMapInfo::create("tmx/orthogonal.tmx");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getProperties().at("title").asString(), "ortho");
    ASSERT_EQ(info->getObjectGroups().size(), 1u);
    TMXObjectGroup* group = info->getObjectGroups()[0];
    EXPECT_EQ(group->getGroupName(), "things");
    EXPECT_TRUE(group->getPositionOffset().equals(Vec2(32, 64)));
    EXPECT_EQ(group->getProperties().at("kind").asString(), "first");
    ASSERT_EQ(group->getObjects().size(), 3u);

    const ValueMap& door = group->getObjects()[0].asValueMap();
    EXPECT_EQ(door.at("name").asString(), "door");
    EXPECT_EQ(door.at("type").asString(), "exit");
    // An object without a gid still has the key, holding an empty value, so at() can be used
    // without a check.
    EXPECT_EQ(door.at("gid").getType(), Value::Type::NONE);
    EXPECT_EQ(door.at("to").asString(), "b");
    EXPECT_EQ(door.at("x").asFloat(), 64.0f);                  // 32 + 32
    // The file measures y downwards to the top of the object, while the result is measured up to
    // its bottom edge. Taking the group's offset 64, the object's 64 and its height 32 from 160
    // leaves 0.
    EXPECT_EQ(door.at("y").asFloat(), 160.0f - 64 - 64 - 32);  // 5 rows of 32, from the bottom

    const ValueVector& polygon = group->getObjects()[1].asValueMap().at("points").asValueVector();
    ASSERT_EQ(polygon.size(), 3u);
    EXPECT_EQ(polygon[0].asValueMap().at("x").asInt(), 32);
    EXPECT_EQ(polygon[0].asValueMap().at("y").asInt(), 64);
    EXPECT_EQ(polygon[1].asValueMap().at("x").asInt(), 42);
    EXPECT_EQ(polygon[1].asValueMap().at("y").asInt(), 69);
    EXPECT_EQ(group->getObjects()[2].asValueMap().at("polylinePoints").asValueVector().size(), 3u);

    // two blanks in a row add an empty point; a half pair keeps its x
    const std::string map = write("points.tmx", tmxMap(R"(<objectgroup><object x="0" y="0">)"
                                                       R"(<polygon points="1,2  3"/></object></objectgroup>)"));
    TMXMapInfo* loose = TMXMapInfo::create(map);
    ASSERT_NE(loose, nullptr);
    const ValueVector& points = loose->getObjectGroups()[0]->getObjects()[0].asValueMap().at("points").asValueVector();
    // The list is split at each blank, so "1,2  3" becomes "1,2", an empty text and "3". The empty
    // one still takes a place, and the indices of later points count it.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_TRUE(points[1].asValueMap().empty());
    EXPECT_EQ(points[2].asValueMap().at("x").asInt(), 3);
    EXPECT_EQ(points[2].asValueMap().count("y"), 0u);
}

TEST_F(TMXMapInfoTest, ObjectPositionsAreInPointsFromTheBottom) {
    // The factor must be set before the map is read, because object positions and sizes are turned
    // into points during reading.
    Director::getInstance()->setContentScaleFactorForTesting(2.0f);
    const std::string map =
        write("scaled.tmx", tmxMap(R"(<objectgroup><object x="8" y="10" width="30" height="20"/></objectgroup>)",
                                   R"(width="4" height="10")"));
    TMXMapInfo* info = TMXMapInfo::create(map);
    ASSERT_NE(info, nullptr);
    const ValueMap& object = info->getObjectGroups()[0]->getObjects()[0].asValueMap();
    // The map is 10 * 32 = 320 pixels high. Less the object's y of 10 and its height of 20 that is
    // 290, which the factor 2 halves to 145.
    EXPECT_EQ(object.at("y").asFloat(), 145.0f);
    EXPECT_EQ(object.at("x").asFloat(), 4.0f);
    EXPECT_EQ(object.at("width").asFloat(), 15.0f);
    EXPECT_EQ(object.at("height").asFloat(), 10.0f);
}

TEST(TMXTilesetInfo, RectForGidCountsColumnsPastMarginAndSpacing) {
    // The columns are (width - 2 * margin + spacing) / (tile + spacing): (134 - 4 + 1) / 33 gives
    // 3 and (100 - 4 + 1) / 33 gives 2. With three columns, gid 1 + 3 starts the second row at y =
    // 2 + 33 = 35.
    struct Case {
        // At 30 the formula comes to no column, and at 0 its dividend is negative. Both must end
        // in an empty rectangle before anything is divided by the column count.
        float imageWidth;
        // The flip bits do not count in the lookup: the third case is index 2, and lands at x = 2
        // + 2 * 33 = 68.
        uint32_t gid;
        Rect rect;
    } cases[] = {
        {134, 1 + 3, Rect(2, 35, 32, 32)},
        {134, 1 + 4, Rect(35, 35, 32, 32)},
        {134, (1 + 2) | kTmxFlipH | kTmxFlipD, Rect(68, 2, 32, 32)},
        {100, 1 + 2, Rect(2, 35, 32, 32)},  // two columns
        {30, 1, Rect()},                    // no column at all
        {0, 1, Rect()},
    };
    for (const auto& c : cases) {
        TMXTilesetInfo* tileset = new TMXTilesetInfo();
        tileset->m_firstGid = 1;
        tileset->m_tileSize = Size(32, 32);
        tileset->m_margin = 2;
        tileset->m_spacing = 1;
        tileset->m_imageSize = Size(c.imageWidth, 100);
        const Rect rect = tileset->getRectForGID(c.gid);
        EXPECT_TRUE(rect.equals(c.rect)) << c.imageWidth << " " << c.gid << ": " << rect.origin.x << ","
                                         << rect.origin.y << " " << rect.size.width;
        // The object comes from new and is not autoreleased, so this drops the single reference
        // the test holds.
        tileset->release();
    }
}

TEST_F(TMXMapInfoTest, RefusedDataAndOversizedLayersKeepNoTiles) {
    // 8 bytes for 24 cells, plain and compressed; then layers too large to allocate
    const std::string shortData = "AQAAAAIAAAA=";
    const std::string shortZlib = "eJxjZGBgYGKAAAAAKAAE";  // zlib of 1, 2, 0 as words
    // 24 cells need 96 bytes, so the short data must be refused rather than leave the rest of the
    // array unset. 100000 by 100000 is 10,000,000,000 cells, more than 32 bits can count. With -3
    // and -2 the product is a harmless-looking 6, so each side has to be checked by itself.
    const std::string map =
        write("refused.tmx", tmxMap(R"(<layer width="6" height="4"><data encoding="base64">)" + shortData +
                                    "</data></layer>"
                                    R"(<layer width="6" height="4"><data encoding="base64" compression="zlib">)" +
                                    shortZlib +
                                    "</data></layer>"
                                    R"(<layer width="100000" height="100000"><data><tile gid="1"/></data></layer>)"
                                    R"(<layer width="100000" height="100000"><data encoding="base64">)" +
                                    shortData +
                                    "</data></layer>"
                                    R"(<layer width="-3" height="-2"><data><tile gid="1"/></data></layer>)"
                                    R"(<layer width="6" height="4"><data encoding="base64">!!!</data></layer>)"));
    TMXMapInfo* info = TMXMapInfo::create(map);
    ASSERT_NE(info, nullptr);
    // Refused layers keep their place in the list, so the numbering of the layers does not depend
    // on whether their data could be read.
    ASSERT_EQ(info->getLayers().size(), 6u);
    for (TMXLayerInfo* layer : info->getLayers()) {
        EXPECT_EQ(layer->m_tiles, nullptr) << layer->m_layerSize.width;
    }
}

TEST_F(TMXMapInfoTest, SelfNamingAndEscapingTilesetFilesEnd) {
    write("loop/self.tsx", R"(<tileset firstgid="1" source="self.tsx" name="self" tilewidth="8" tileheight="8"/>)");
    // Two files that name each other. The first has no name and the second is called "b", so the
    // name that comes back tells which of them left the record.
    write("loop/a.tsx", R"(<tileset source="b.tsx"/>)");
    write("loop/b.tsx", R"(<tileset source="a.tsx" name="b"/>)");
    TMXMapInfo* self =
        TMXMapInfo::create(write("loop/self.tmx", tmxMap(R"(<tileset firstgid="3" source="self.tsx"/>)")));
    ASSERT_NE(self, nullptr);
    ASSERT_EQ(self->getTilesets().size(), 1u);  // the innermost file, past the depth limit, keeps its own record
    EXPECT_EQ(self->getTilesets()[0]->m_firstGid, 3u);  // the map's numbering, not the file's
    // Neither file gives a first gid, so the 9 checked below can have come from the map alone.
    TMXMapInfo* cycle =
        TMXMapInfo::create(write("loop/cycle.tmx", tmxMap(R"(<tileset firstgid="9" source="a.tsx"/>)")));
    ASSERT_NE(cycle, nullptr);
    ASSERT_EQ(cycle->getTilesets().size(), 1u);
    EXPECT_EQ(cycle->getTilesets()[0]->m_name, "b");
    EXPECT_EQ(cycle->getTilesets()[0]->m_firstGid, 9u);

    // a file that exists beside the bundle, and an image above it, count as missing
    std::ofstream(resources().parent_path() / "x.tsx") << R"(<tileset firstgid="1" name="outside"/>)";
    TMXMapInfo* escaping = TMXMapInfo::create(write(
        "maps/escape.tmx",
        tmxMap(
            R"(<tileset firstgid="1" source="../../x.tsx"/><tileset firstgid="1" name="in" tilewidth="8" tileheight="8">)"
            R"(<image source="../../secret.png"/></tileset>)")));
    ASSERT_NE(escaping, nullptr);
    // The two refusals end differently: a tileset file outside leaves no record at all, while a
    // tileset with a refused image stays, with an empty image path.
    ASSERT_EQ(escaping->getTilesets().size(), 1u);
    EXPECT_EQ(escaping->getTilesets()[0]->m_name, "in");
    EXPECT_EQ(escaping->getTilesets()[0]->m_sourceImage, "");
}

// Outside the bundle and the writable folder too, a map names only files in its own folder tree.
TEST_F(TMXMapInfoTest, AMapAnywhereNamesOnlyFilesInItsFolderTree) {
    // A folder beside the resources, reached by its full path, so the check cannot lean on the
    // bundle's own root and must go by the folder of the map.
    const std::filesystem::path away = scratch() / "away";
    std::filesystem::create_directories(away / "maps");
    std::ofstream(away / "x.tsx") << R"(<tileset firstgid="1" name="outside"/>)";
    // A tileset file in the map's own folder is allowed, and what it names is held to the same
    // folder tree.
    std::ofstream(away / "maps/in.tsx") << R"(<tileset name="in-file"><image source="pics/in.png"/></tileset>)";
    std::ofstream(away / "maps/escape.tmx") << tmxMap(
        R"(<tileset firstgid="1" source="../x.tsx"/><tileset firstgid="1" source="in.tsx"/>)"
        R"(<tileset firstgid="9" name="in" tilewidth="8" tileheight="8"><image source="../secret.png"/></tileset>)");
    TMXMapInfo* info = TMXMapInfo::create((away / "maps/escape.tmx").string());
    ASSERT_NE(info, nullptr);
    // Three tilesets are named and two remain, as ../x.tsx leads out of the map's folder although
    // the file exists.
    ASSERT_EQ(info->getTilesets().size(), 2u);
    EXPECT_EQ(info->getTilesets()[0]->m_name, "in-file");
    // The test makes no such picture: the path is accepted for where it lies, and whether it can
    // be loaded is a later matter.
    EXPECT_EQ(info->getTilesets()[0]->m_sourceImage, (away / "maps/pics/in.png").string());
    EXPECT_EQ(info->getTilesets()[1]->m_name, "in");
    EXPECT_EQ(info->getTilesets()[1]->m_sourceImage, "");
}

TEST_F(TMXMapInfoTest, RecordlessElementsAreIgnored) {
    const std::string map =
        write("orphans.tmx", tmxMap(R"(<tile id="1"/><image source="a.png"/><data><tile gid="1"/></data>)"
                                    R"(<polygon points="1,1"/><polyline points="1,1"/>)"
                                    R"(<property name="a" value="b"/><object x="1"/>)"));
    // Tiles, images, data, points and objects here stand outside the element they belong to, so no
    // record exists for them to fill. The reader must pass over them and not reach for the last
    // record of an empty list.
    TMXMapInfo* info = TMXMapInfo::create(map);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->getTilesets().empty());
    EXPECT_TRUE(info->getTileProperties().empty());
    EXPECT_TRUE(info->getObjectGroups().empty());
    ASSERT_EQ(info->getProperties().size(), 1u);  // the map's own, still its parent
    EXPECT_EQ(info->getProperties().at("a").asString(), "b");
}

// Reads a map text from memory as though it were the named file (whose folder holds what it names).
class TMXMapText : public TMXMapInfo {
public:
    bool read(const std::string& text, const std::string& asFile) {
        // Must come before parsing: it sets the file name against which the sources named in the
        // text are resolved. The file itself is not opened here.
        internalInit(asFile, "");
        SAXParser parser;
        // The parser reports elements to its delegate as it goes, so the delegate has to be in
        // place before parse() starts.
        parser.setDelegate(this);
        return parser.parse(text.data(), text.size());
    }
};

// Every fixture cut at each byte, and with bytes changed at random, parses or fails without harm.
class TMXDamagedFixtures : public TMXMapInfoTest {
protected:
    // Parses each damaged copy of every fixture; a tileset file is read through a map naming it.
    template <class Damage>
    void parseDamaged(Damage damage) {
        // The names are gathered before any damaged copy is written, so damaged.tsx does not
        // become a fixture itself.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(resources() / "tmx")) {
            const auto extension = entry.path().extension();
            if (extension == ".tmx" || extension == ".tsx") {
                names.push_back(entry.path().filename().string());
            }
        }
        // Without this check an empty or misplaced folder would let the test pass with nothing
        // parsed.
        ASSERT_GE(names.size(), 10u);
        // Directory order is not specified. Sorting fixes which fixture meets which random
        // numbers, so a failure with changed bytes can be repeated.
        std::sort(names.begin(), names.end());
        // A tileset file is not a map and cannot be read alone, so this sound map leads the reader
        // to the damaged one.
        const std::string user = tmxMap(R"(<tileset firstgid="2" source="damaged.tsx"/>)");
        // No file of this name is written. It gives the reader a folder, so that names in the
        // damaged text resolve beside the real fixtures.
        const std::string mapFile = (resources() / "tmx/damaged.tmx").string();
        ::testing::internal::CaptureStdout();  // a line per damaged copy
        for (const auto& name : names) {
            const bool tileset = std::filesystem::path(name).extension() == ".tsx";
            // The damage function gets the sound text and a function to call with each damaged
            // copy. It decides what to change and how many copies there are.
            damage(fixtureText(name), [&](const std::string& bytes) {
                if (tileset) {
                    write("tmx/damaged.tsx", bytes);  // beside tiles.png
                }
                auto* info = new TMXMapText();
                // The result is ignored on purpose, since a damaged copy may parse or fail. What
                // counts is that reading and then releasing the half-filled object ends normally.
                info->read(tileset ? user : bytes, mapFile);
                info->release();
            });
        }
        ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(TMXDamagedFixtures, CutAtEachByte) {
    parseDamaged([](const std::string& text, const auto& parse) {
        // Starts with the empty text and stops one byte short of the whole, so each copy parsed
        // really lacks something.
        for (size_t cut = 0; cut < text.size(); ++cut) {
            parse(text.substr(0, cut));
        }
    });
}

TEST_F(TMXDamagedFixtures, RandomBytesChanged) {
    // The seed is fixed, and the standard defines the generator's output, so each run changes the
    // same bytes.
    std::mt19937 random(121);
    parseDamaged([&random](const std::string& text, const auto& parse) {
        for (int round = 0; round < 200; ++round) {
            std::string changed = text;
            // Four draws change up to four bytes: a position may come up twice, or a byte be given
            // the value it already had.
            for (int n = 0; n < 4; ++n) {
                // Needs a text that is not empty, as the remainder by a size of 0 is undefined.
                changed[random() % changed.size()] = static_cast<char>(random() % 256);
            }
            parse(changed);
        }
    });
}

}  // namespace
}  // namespace lumo2d::testing
