// Tile maps drawn on Mesa at one pixel per point must read back as Tiled's tmxrasterizer draws the
// same file (its picture laid over the view's black, object groups hidden), within 1 per channel.
// The *_noflip maps flip tiles horizontally and vertically only, the others across the diagonal
// too. The orthogonal maps' "top" layer is half transparent: the engine gives it opacity 127 of 255
// where Tiled blends by exactly one half, so with that layer shown a step of 2 is allowed.

#include "engine/2d/Scene.h"
#include "engine/2d/TMXLayer.h"
#include "engine/2d/TMXTiledMap.h"
#include "engine/2d/tests/TileMapFixture.h"
#include "engine/base/Director.h"
#include "tests/support/engine/EngineView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

struct Drawn {
    const char* map;
    std::vector<std::string> hidden;  // layers left out by both
    int tolerance;
};

const Drawn kDrawn[] = {
    {"orthogonal_noflip", {"things", "top"}, 1},
    {"orthogonal_noflip", {"things"}, 2},
    {"isometric_noflip", {}, 1},
    {"orthogonal", {"things"}, 2},
    {"isometric", {}, 1},
};

class TMXTiledMapGl : public testing::ResourceFolder {
protected:
    void SetUp() override { testing::copyTileMaps(resources()); }

    // tmxrasterizer's picture of the map over black, RGBA rows from the top.
    std::string tmxrasterizerPicture(const Drawn& drawn, int* width, int* height) const {
        std::filesystem::create_directories(scratch());
        const std::string picture = (scratch() / "map.png").string();
        std::vector<std::string> argv = {"env", "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + scratch().string(),
                                         "tmxrasterizer"};
        for (const std::string& layer : drawn.hidden) {
            argv.insert(argv.end(), {"--hide-layer", layer});
        }
        argv.insert(argv.end(), {(resources() / "tmx" / (std::string(drawn.map) + ".tmx")).string(), picture});
        run(argv);
        const std::string size = run({"identify", "-format", "%w %h", picture}).out;
        *width = std::atoi(size.c_str());
        *height = std::atoi(size.substr(size.find(' ') + 1).c_str());
        return run({"convert", picture, "-background", "black", "-flatten", "-depth", "8", "rgba:-"}).out;
    }
};

TEST_F(TMXTiledMapGl, MapsDrawAsTmxrasterizerDrawsThem) {
    for (const Drawn& drawn : kDrawn) {
        SCOPED_TRACE(std::string(drawn.map) + " with " + std::to_string(drawn.hidden.size()) + " layers hidden");
        int w = 0;
        int h = 0;
        const std::string want = tmxrasterizerPicture(drawn, &w, &h);
        ASSERT_EQ(want.size(), static_cast<size_t>(w * h * 4));

        auto view = std::make_unique<support::EngineView>(w, h);
        view->director()->setProjection(Director::Projection::_2D);
        TMXTiledMap* map = TMXTiledMap::create(std::string("tmx/") + drawn.map + ".tmx");
        ASSERT_NE(map, nullptr);
        for (Node* child : map->getChildren()) {
            auto* layer = static_cast<TMXLayer*>(child);
            for (const std::string& hidden : drawn.hidden) {
                if (layer->getLayerName() == hidden) {
                    layer->setVisible(false);
                }
            }
        }
        Scene* scene = Scene::create();
        scene->addChild(map);
        view->run(scene);
        view->tick();
        const std::vector<uint8_t> got = view->region(0, 0, w, h);

        int wrong = 0;
        for (int y = 0; y < h && wrong < 5; ++y) {  // the picture's rows run top down, the view's bottom up
            for (int x = 0; x < w && wrong < 5; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const int expected = static_cast<uint8_t>(want[((h - 1 - y) * w + x) * 4 + c]);
                    const int actual = got[(y * w + x) * 4 + c];
                    if (std::abs(expected - actual) > drawn.tolerance) {
                        ADD_FAILURE() << "at " << x << "," << y << " channel " << c << ": " << actual << " instead of "
                                      << expected;
                        ++wrong;
                        break;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace lumo2d
