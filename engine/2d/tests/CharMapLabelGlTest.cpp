// Labels on the char-map fixture drawn on Mesa, one for each way of naming the character map: each
// letter of "0123" shows its own cell, probed where that cell has ink and the others none, and the
// frame matches its golden.

#include "engine/2d/Scene.h"
#include "engine/2d/tests/LabelFixture.h"
#include "engine/base/Director.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/support/engine/EngineView.h"
#include "tests/support/graphics/Golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <string>

namespace lumo2d {
namespace {

using testing::LabelFields;

constexpr int kCharMapViewWidth = 80;
constexpr int kCharMapViewHeight = 112;
constexpr int kCellWidth = 16;
constexpr int kCellHeight = 32;

std::string charMapData(const std::string& name) {
    return std::string(std::getenv("LUMORA_TEST_DATA")) + "/charmap/" + name;
}

// A point of a cell, from its top-left corner, y down.
struct CellPoint {
    int x = -1;
    int y = -1;
    int alpha = 0;  // the cell's ink there
};

// For each of the first four cells, the point of its strongest ink where the other three have none.
std::array<CellPoint, 4> distinctInk() {
    Image sheet;
    EXPECT_TRUE(sheet.initWithImageFile(charMapData("charmap.png")));
    const auto alpha = [&](int cell, int x, int y) {
        return sheet.getData()[(static_cast<size_t>(y) * sheet.getWidth() + cell * kCellWidth + x) * 4 + 3];
    };
    std::array<CellPoint, 4> probes;
    for (int cell = 0; cell < 4; ++cell) {
        for (int y = 0; y < kCellHeight; ++y) {
            for (int x = 0; x < kCellWidth; ++x) {
                bool alone = alpha(cell, x, y) > probes[cell].alpha;
                for (int other = 0; other < 4 && alone; ++other) {
                    alone = other == cell || alpha(other, x, y) == 0;
                }
                if (alone) {
                    probes[cell] = {x, y, alpha(cell, x, y)};
                }
            }
        }
        EXPECT_GT(probes[cell].alpha, 160) << "cell " << cell << " has no strong ink of its own";
    }
    return probes;
}

TEST(CharMapLabelGl, EachFormLaysOutTheCellsOfItsLetters) {
    support::EngineView view{kCharMapViewWidth, kCharMapViewHeight};
    view.director()->setProjection(Director::Projection::_2D);
    Texture2D* texture = view.director()->getTextureCache()->addImage(charMapData("charmap.png"));
    ASSERT_NE(texture, nullptr);
    const std::array<std::function<bool(Label*)>, 3> forms = {
        [](Label* label) { return label->setCharMap(charMapData("charmap.plist")); },
        [](Label* label) { return label->setCharMap(charMapData("charmap.png"), kCellWidth, kCellHeight, '0'); },
        [&](Label* label) { return label->setCharMap(texture, kCellWidth, kCellHeight, '0'); },
    };

    Scene* scene = Scene::create();
    std::array<LabelFields*, 3> labels{};
    for (size_t i = 0; i < forms.size(); ++i) {
        labels[i] = LabelFields::make();
        labels[i]->autorelease();
        ASSERT_TRUE(forms[i](labels[i])) << "form " << i;
        labels[i]->setString("0123");
        labels[i]->setAnchorPoint(Vec2::ZERO);
        labels[i]->setPosition(8, 4 + 36 * static_cast<float>(i));
        scene->addChild(labels[i]);
    }
    view.run(scene);
    view.tick();

    const std::array<CellPoint, 4> probes = distinctInk();
    for (size_t form = 0; form < labels.size(); ++form) {
        LabelFields* label = labels[form];
        EXPECT_TRUE(label->getContentSize().equals(Size(4 * kCellWidth, kCellHeight))) << "form " << form;
        for (int letter = 0; letter < 4; ++letter) {
            const Vec2& at = label->letter(letter).position;
            const Vec2 corner(label->getPosition().x + at.x, label->getPosition().y + at.y);
            for (int probe = 0; probe < 4; ++probe) {
                const int x = static_cast<int>(corner.x) + probes[probe].x;
                const int y = static_cast<int>(corner.y) - 1 - probes[probe].y;
                const auto shown = view.pixel(x, y);
                const int brightest = std::max({shown[0], shown[1], shown[2]});
                if (probe == letter) {
                    // White ink over black shows as bright as it is opaque.
                    EXPECT_NEAR(brightest, probes[probe].alpha, 8) << "form " << form << " letter " << letter;
                } else {
                    EXPECT_LT(brightest, 24) << "form " << form << " letter " << letter << " probe " << probe;
                }
            }
        }
    }
    EXPECT_TRUE(support::matchesGolden(view.frame(), "charmap-0123"));
}

}  // namespace
}  // namespace lumo2d
