// An armature in a running scene on Mesa: it updates itself once a frame, draws what its bones show
// and its other children under its own transform, and skips bones that show nothing; a chain of
// skins from one sprite sheet lands where its pose puts it; skins of two sheets draw from one atlas
// in one batch, across armatures too, with the pixels of their sheets, new ones included; sheets
// that cannot share an atlas draw in a batch per sheet where no overlap forbids it.

#include "engine/2d/LayerColor.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/Value.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/studio/armature/AnimationData.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/ArmatureData.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/BoneData.h"
#include "engine/studio/armature/DecorativeDisplay.h"
#include "engine/studio/armature/DisplayManager.h"
#include "engine/studio/armature/SheetAtlas.h"
#include "engine/studio/armature/tests/ArmatureFixture.h"
#include "tests/support/engine/EngineView.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace lumostudio {
namespace {

lumo2d::LayerColor* colouredSquare(const lumo2d::Color3B& color, float x, float y) {
    lumo2d::LayerColor* layer = lumo2d::LayerColor::create();
    layer->setColor(color);
    layer->setOpacity(255);
    layer->setContentSize({20, 20});
    layer->setPosition(x, y);
    return layer;
}

class ArmatureDrawGl : public testing::ArmatureFixture {
protected:
    void SetUp() override {
        ArmatureFixture::SetUp();
        manager->addArmatureFileInfo("armature/runtime.xml");
        view.director()->setProjection(lumo2d::Director::Projection::_2D);
    }

    std::array<uint8_t, 3> rgb(int x, int y) const {
        const auto p = view.pixel(x, y);
        return {p[0], p[1], p[2]};
    }

    // Each channel within one step.
    static ::testing::AssertionResult near(const std::array<uint8_t, 3>& actual,
                                           const std::array<uint8_t, 3>& expected) {
        for (size_t i = 0; i < 3; ++i) {
            if (std::abs(int(actual[i]) - int(expected[i])) > 1) {
                return ::testing::AssertionFailure()
                       << "(" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2]) << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

    support::EngineView view{128, 64};
};

TEST_F(ArmatureDrawGl, DrawsBoneDisplaysAndChildrenUnderItsTransform) {
    lumo2d::Scene* scene = lumo2d::Scene::create();
    Armature* armature = Armature::create("single");
    ASSERT_NE(armature, nullptr);
    armature->setPosition(30, 20);
    Bone* bone = armature->getBone("bone");
    bone->getTweenData()->setColor({255, 0, 0, 255});  // the bone tints its display
    DecorativeDisplay* display = DecorativeDisplay::create();
    display->retain();  // as the display list would
    display->setDisplay(colouredSquare(lumo2d::Color3B::RED, 0, 0));
    bone->getDisplayManager()->setCurrentDecorativeDisplay(display);
    armature->addChild(colouredSquare(lumo2d::Color3B::GREEN, 40, 0));
    scene->addChild(armature);

    Armature* bare = Armature::create("chain");  // bones without displays draw nothing
    bare->setPosition(90, 20);
    scene->addChild(bare);

    view.run(scene);
    view.tick();  // the scene enters
    bone->setTransformDirty(true);
    view.tick();
    view.finish();

    EXPECT_FALSE(bone->isTransformDirty()) << "the scene runs the armature's update";
    EXPECT_EQ(rgb(40, 30), (std::array<uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(rgb(80, 30), (std::array<uint8_t, 3>{0, 255, 0}));
    EXPECT_EQ(rgb(25, 30), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(rgb(100, 30), (std::array<uint8_t, 3>{0, 0, 0}));

    armature->setVisible(false);
    view.tick();
    view.finish();
    EXPECT_EQ(rgb(40, 30), (std::array<uint8_t, 3>{0, 0, 0}));

    armature->retain();
    scene->removeChild(armature);
    bone->setTransformDirty(true);
    view.tick();
    EXPECT_TRUE(bone->isTransformDirty()) << "an armature out of the scene is not updated";
    display->release();
    armature->release();
}

TEST_F(ArmatureDrawGl, DrawsTheChainFromItsSheetWhereThePosePutsIt) {
    manager->addArmatureFileInfo("armature/sheet.xml");
    manager->addSpriteFrameFromFile("armature/chain.plist", "armature/chain.png", "armature/sheet.xml");
    const std::array<uint8_t, 3> red{224, 32, 32}, green{32, 192, 64}, blue{32, 64, 224}, black{0, 0, 0};

    lumo2d::Scene* scene = lumo2d::Scene::create();
    Armature* painted = Armature::create("painted");  // posed at the first frame of "pose"
    ASSERT_NE(painted, nullptr);
    painted->setPosition(20, 16);
    scene->addChild(painted);
    view.run(scene);
    view.tick();
    view.tick();
    view.finish();

    // root 24 x 12 at x 0, mid 20 x 10 at x 30, tip 16 x 8 at x 55, each centred on y 0.
    EXPECT_TRUE(near(rgb(32, 16), red));
    EXPECT_TRUE(near(rgb(60, 16), green));
    EXPECT_TRUE(near(rgb(83, 16), blue));
    for (const auto& [x, y] : {std::pair{10, 16}, {47, 16}, {73, 16}, {100, 16}, {32, 30}}) {
        EXPECT_EQ(rgb(x, y), black) << x << ", " << y;
    }

    // mid turns a quarter counter-clockwise about its origin and carries tip with it.
    Bone* mid = painted->getBone("mid");
    mid->getTweenData()->skewX = -std::numbers::pi_v<float> / 2;
    mid->getTweenData()->skewY = std::numbers::pi_v<float> / 2;
    mid->setTransformDirty(true);
    view.tick();
    view.finish();
    EXPECT_TRUE(near(rgb(32, 16), red));
    EXPECT_TRUE(near(rgb(50, 26), green));  // mid now spans x 25..35, y 0..20
    EXPECT_TRUE(near(rgb(50, 49), blue));   // tip at (30, 25), spanning y 25..41
    EXPECT_EQ(rgb(60, 16), black);
    EXPECT_EQ(rgb(83, 16), black);
}

// A sheet of `width` x `height` texels painted by `paint(x, y)`, holding one frame, `name`, of all
// of it.
template <typename Paint>
lumo2d::Texture2D* addSheet(const std::string& name, int width, int height, Paint paint) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::array<uint8_t, 3> colour = paint(x, y);
            const size_t at = static_cast<size_t>((y * width + x) * 4);
            pixels[at] = colour[0];
            pixels[at + 1] = colour[1];
            pixels[at + 2] = colour[2];
            pixels[at + 3] = 255;
        }
    }
    auto* sheet = new lumo2d::Texture2D();
    sheet->initWithData(pixels.data(), pixels.size(), lumo2d::Texture2D::PixelFormat::RGBA8888, width, height,
                        lumo2d::Size(static_cast<float>(width), static_cast<float>(height)));
    sheet->autorelease();
    lumo2d::ValueMap frame;
    for (const char* key : {"x", "y", "offsetX", "offsetY"}) {
        frame[key] = lumo2d::Value(0.0f);
    }
    for (const char* key : {"width", "originalWidth"}) {
        frame[key] = lumo2d::Value(static_cast<float>(width));
    }
    for (const char* key : {"height", "originalHeight"}) {
        frame[key] = lumo2d::Value(static_cast<float>(height));
    }
    lumo2d::ValueMap frames;
    frames[name] = lumo2d::Value(std::move(frame));
    lumo2d::ValueMap dictionary;
    dictionary["frames"] = lumo2d::Value(std::move(frames));
    lumo2d::SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(dictionary, sheet);
    return sheet;
}

// A flat-coloured 8 x 8 sheet.
lumo2d::Texture2D* addSheet(const std::string& name, const std::array<uint8_t, 3>& colour) {
    return addSheet(name, 8, 8, [&colour](int, int) { return colour; });
}

// Bones in drawing order, each showing the frame named at its position.
void registerArmature(ArmatureDataManager* manager, const std::string& name,
                      const std::vector<std::pair<std::string, float>>& bones) {
    auto* armature = new ArmatureData();
    armature->name = name;
    armature->version = 1.0f;
    for (size_t i = 0; i < bones.size(); ++i) {
        auto* bone = new BoneData();
        bone->name = "bone" + std::to_string(i);
        bone->x = bones[i].second;
        bone->zOrder = static_cast<int>(i);
        auto* display = new SpriteDisplayData();
        display->displayName = bones[i].first;
        bone->addDisplayData(display);
        display->release();
        armature->addBoneData(bone);
        bone->release();
    }
    auto* animation = new AnimationData();
    animation->name = name;
    manager->addArmatureData(name, armature);
    manager->addAnimationData(name, animation);
    armature->release();
    animation->release();
}

// An armature of `name` with its first `bones` bones showing their skins, standing at (x, y) in
// `scene`; null when there is no such armature.
Armature* showArmature(lumo2d::Scene* scene, const std::string& name, int bones, float x, float y) {
    Armature* armature = Armature::create(name);
    if (armature == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < bones; ++i) {
        armature->getBone("bone" + std::to_string(i))->changeDisplayWithIndex(0, true);
    }
    armature->setPosition(x, y);
    scene->addChild(armature);
    return armature;
}

// With both sheets sampled alike they are one atlas and every skin joins one batch; with one
// sampled nearest they cannot be, and the skins batch per sheet where no overlap forbids it.
TEST_F(ArmatureDrawGl, SkinsOfTwoSheetsShareTheirAtlasElseBatchPerSheetButNeverOverAnOverlap) {
    const std::array<uint8_t, 3> red{255, 0, 0}, blue{0, 0, 255};
    addSheet("red.png", red);
    lumo2d::Texture2D* blueSheet = addSheet("blue.png", blue);
    // 8-wide skins centred on their bones: apart but for the last, which lies over the one before.
    registerArmature(manager, "two sheets",
                     {{"red.png", 0}, {"blue.png", 10}, {"red.png", 20}, {"blue.png", 30}, {"red.png", 36}});

    lumo2d::Scene* scene = lumo2d::Scene::create();
    view.run(scene);
    for (const auto& [nearest, batches] : {std::pair{false, 1}, {true, 3}}) {
        if (nearest) {
            blueSheet->setAliasTexParameters();
        }
        scene->removeAllChildren();
        ASSERT_NE(showArmature(scene, "two sheets", 5, 20, 32), nullptr);
        view.tick();
        view.tick();
        view.finish();

        // Red at 0 and 20, blue at 10 and 30, then the last red, which must still cover blue.
        EXPECT_EQ(view.director()->getRenderer()->getDrawnBatches(), batches) << nearest;
        for (const auto& [x, colour] : {std::pair{20, red}, {30, blue}, {40, red}, {48, blue}, {53, red}, {58, red}}) {
            EXPECT_EQ(rgb(x, 32), colour) << nearest << ": " << x;
        }
    }
}

TEST_F(ArmatureDrawGl, SkinsOfTwoArmaturesShareACallPerAtlasElsePerSheetUnlessAnOverlapLiesBetween) {
    const std::array<uint8_t, 3> red{255, 0, 0}, blue{0, 0, 255};
    addSheet("red.png", red);
    lumo2d::Texture2D* blueSheet = addSheet("blue.png", blue);
    registerArmature(manager, "pair", {{"red.png", 0}, {"blue.png", 10}});
    struct Row {
        bool nearest;   // the blue sheet sampled nearest: no atlas
        float secondX;  // the first armature stands at 20
        int64_t batches;
        std::vector<std::pair<int, std::array<uint8_t, 3>>> pixels;  // along y 32
    };
    const std::vector<Row> rows = {
        {false, 60, 1, {{20, red}, {30, blue}, {60, red}, {70, blue}}},
        {false, 32, 1, {{20, red}, {27, blue}, {31, red}, {42, blue}}},
        {true, 60, 2, {{20, red}, {30, blue}, {60, red}, {70, blue}}},
        // The second red lies over the first blue, so it keeps its place after it.
        {true, 32, 3, {{20, red}, {27, blue}, {31, red}, {42, blue}}},
    };
    lumo2d::Scene* scene = lumo2d::Scene::create();
    view.run(scene);
    for (const Row& row : rows) {
        if (row.nearest) {
            blueSheet->setAliasTexParameters();
        }
        scene->removeAllChildren();
        for (const float x : {20.0f, row.secondX}) {
            ASSERT_NE(showArmature(scene, "pair", 2, x, 32), nullptr);
        }
        view.tick();
        view.tick();
        view.finish();

        EXPECT_EQ(view.director()->getRenderer()->getDrawnBatches(), row.batches) << row.nearest << row.secondX;
        for (const auto& [x, colour] : row.pixels) {
            EXPECT_EQ(rgb(x, 32), colour) << row.nearest << row.secondX << ": " << x;
        }
    }
}

// Turned and scaled skins of two patterned sheets, drawn from their atlas and, beside a sheet too
// wide for any atlas, from the sheets themselves: the same picture, pixel for pixel.
TEST_F(ArmatureDrawGl, SkinsDrawnFromTheAtlasShowTheirSheetsPixelForPixel) {
    // Every texel its own colour, so a sample a texel off, or across a sheet's edge, shows.
    const auto pattern = [](uint8_t blue) {
        return [blue](int x, int y) {
            return std::array<uint8_t, 3>{static_cast<uint8_t>(x * 17), static_cast<uint8_t>(y * 15), blue};
        };
    };
    addSheet("left.png", 15, 16, pattern(40));
    addSheet("right.png", 16, 16, pattern(200));
    addSheet("wide.png", SheetAtlas::kMaxSide * 2, 1, pattern(0));
    registerArmature(manager, "patterned", {{"left.png", 0}, {"right.png", 40}});
    registerArmature(manager, "patterned beside a wide sheet", {{"left.png", 0}, {"right.png", 40}, {"wide.png", 900}});

    lumo2d::Scene* scene = lumo2d::Scene::create();
    view.run(scene);
    std::vector<std::vector<uint8_t>> pictures;
    for (const auto& [name, batches] : {std::pair{"patterned", 1}, {"patterned beside a wide sheet", 3}}) {
        scene->removeAllChildren();
        Armature* armature = Armature::create(name);
        ASSERT_NE(armature, nullptr);
        for (const auto& [bone, turn] : {std::pair{"bone0", 0.4f}, {"bone1", -0.7f}}) {
            armature->getBone(bone)->changeDisplayWithIndex(0, true);
            BaseData* tween = armature->getBone(bone)->getTweenData();
            tween->skewX = -turn;
            tween->skewY = turn;
            tween->scaleX = 1.7f;
            tween->scaleY = 1.3f;
            armature->getBone(bone)->setTransformDirty(true);
        }
        if (Bone* wide = armature->getBone("bone2")) {  // drawn well above the view
            wide->changeDisplayWithIndex(0, true);
            wide->getTweenData()->y = 500;
            wide->setTransformDirty(true);
        }
        armature->setPosition(30.5f, 31.25f);
        scene->addChild(armature);
        view.tick();
        view.tick();
        view.finish();
        EXPECT_EQ(view.director()->getRenderer()->getDrawnBatches(), batches) << name;
        pictures.push_back(view.region(0, 0, 128, 64));
    }
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_NE(rgb(30, 31), (std::array<uint8_t, 3>{0, 0, 0})) << "the skins are shown";
    EXPECT_NE(rgb(70, 31), (std::array<uint8_t, 3>{0, 0, 0})) << "the skins are shown";
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the atlas changed the picture";
}

// A sheet given new pixels after its atlas was made shows them at the next frame.
TEST_F(ArmatureDrawGl, ASheetRedrawnAfterItsAtlasWasMadeShowsItsNewPixels) {
    const std::array<uint8_t, 3> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    lumo2d::Texture2D* redSheet = addSheet("red.png", red);
    addSheet("blue.png", blue);
    registerArmature(manager, "pair", {{"red.png", 0}, {"blue.png", 10}});
    lumo2d::Scene* scene = lumo2d::Scene::create();
    ASSERT_NE(showArmature(scene, "pair", 2, 20, 32), nullptr);
    view.run(scene);
    view.tick();
    view.tick();
    view.finish();
    EXPECT_EQ(view.director()->getRenderer()->getDrawnBatches(), 1);
    EXPECT_EQ(rgb(20, 32), red);

    std::vector<uint8_t> pixels(8 * 8 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i + 1] = green[1];
        pixels[i + 3] = 255;
    }
    redSheet->updateWithData(pixels.data(), 0, 0, 8, 8);
    view.tick();
    view.finish();
    EXPECT_EQ(view.director()->getRenderer()->getDrawnBatches(), 1);
    EXPECT_EQ(rgb(20, 32), green);
    EXPECT_EQ(rgb(30, 32), blue);
}

}  // namespace
}  // namespace lumostudio
