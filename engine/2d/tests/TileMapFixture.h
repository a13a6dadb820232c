#pragma once
// The tile map fixtures of tests/data/tmx in a private bundle under "tmx/", the recording GL with
// room for their tileset, and a writer of small maps over that tileset (tiles.png: 8 numbered
// 32x32 tiles in 4 columns, margin 2, spacing 1). The engine is purged at the end.

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/platform/tests/ResourceFolder.h"
#include "engine/renderer/tests/RendererFixture.h"
#include "tests/support/graphics/RecordingGL.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace lumo2d::testing {

// Plain pairs of a point or a size, for comparing and printing.
inline std::pair<float, float> xy(const Vec2& point) {
    return {point.x, point.y};
}
inline std::pair<float, float> wh(const Size& size) {
    return {size.width, size.height};
}

inline void copyTileMaps(const std::filesystem::path& resources) {
    std::filesystem::copy(std::filesystem::path(std::getenv("LUMORA_TEST_DATA")) / "tmx", resources / "tmx",
                          std::filesystem::copy_options::recursive);
}

// One tile layer of a written map.
struct MapLayer {
    MapLayer(std::string name, int width, int height, std::vector<uint32_t> gids, std::string attributes = {},
             std::string properties = {})
        : name(std::move(name)),
          width(width),
          height(height),
          gids(std::move(gids)),
          attributes(std::move(attributes)),
          properties(std::move(properties)) {}

    std::string name;
    int width;
    int height;
    std::vector<uint32_t> gids;  // row by row from the top; none gives a layer without tiles
    std::string attributes;      // extra layer attributes, e.g. visible="0"
    std::string properties;      // <property> elements
};

// The numbered tileset of tiles.png with the given first gid.
inline std::string numberedTileset(uint32_t firstGid, const std::string& image = "tiles.png") {
    return "<tileset firstgid=\"" + std::to_string(firstGid) +
           R"(" name="numbers" tilewidth="32" tileheight="32" spacing="1" margin="2"><image source=")" + image +
           R"("/></tileset>)";
}

// A map of 32x32 tiles; the tilesets default to the numbered one from gid 1.
inline std::string tileMap(const std::string& orientation, const std::vector<MapLayer>& layers,
                           const std::string& tilesets = numberedTileset(1), const std::string& extra = {}) {
    int width = 0;
    int height = 0;
    std::string body;
    for (const MapLayer& layer : layers) {
        width = std::max(width, layer.width);
        height = std::max(height, layer.height);
        body += "<layer name=\"" + layer.name + "\" width=\"" + std::to_string(layer.width) + "\" height=\"" +
                std::to_string(layer.height) + "\" " + layer.attributes + ">";
        if (!layer.properties.empty()) {
            body += "<properties>" + layer.properties + "</properties>";
        }
        if (layer.gids.empty()) {
            body += R"(<data encoding="csv">1</data>)";
        } else {
            body += "<data>";
            for (uint32_t gid : layer.gids) {
                body += "<tile gid=\"" + std::to_string(gid) + "\"/>";
            }
            body += "</data>";
        }
        body += "</layer>";
    }
    return R"(<?xml version="1.0"?><map version="1.0" orientation=")" + orientation + "\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + R"(" tilewidth="32" tileheight="32">)" +
           tilesets + body + extra + "</map>";
}

class TileMapFixture : public ResourceFolder {
protected:
    void SetUp() override {
        copyTileMaps(resources());
        gl.setInteger(GL_MAX_TEXTURE_SIZE, 2048);
        GL::invalidateStateCache();
        Configuration::getInstance()->gatherGPUInfo();
        director = Director::getInstance();
    }
    void TearDown() override { purgeEngine(); }

    // Writes the map as tmx/<name> beside the tileset and answers its path.
    std::string writeMap(const std::string& name, const std::string& text) const { return write("tmx/" + name, text); }

    support::RecordingGL gl;
    Director* director = nullptr;
};

}  // namespace lumo2d::testing
