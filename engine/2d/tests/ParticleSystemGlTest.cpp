// Particles drawn on Mesa through the director, on the manual clock with rand() seeded: one white
// particle lands exactly where its quad says, and the fixture fountain matches its golden picture.

#include "engine/2d/ParticleSystemQuad.h"
#include "engine/2d/Scene.h"
#include "engine/2d/tests/ParticleFixture.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/platform/tests/ResourceFolder.h"
#include "tests/support/engine/EngineView.h"
#include "tests/support/graphics/Golden.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace lumo2d {
namespace {

class ParticleSystemGl : public testing::ResourceFolder {
protected:
    void SetUp() override {
        testing::copyParticleFixtures(resources());
        view.director()->setProjection(Director::Projection::_2D);
        std::srand(3);
    }

    // Starts the scene around the system; its first update comes with the tick after.
    void show(ParticleSystem* system) {
        Scene* scene = Scene::create();
        scene->addChild(system);
        view.run(scene);
        view.tick();
    }

    support::EngineView view{128, 128};
};

TEST_F(ParticleSystemGl, AWhiteParticleCoversItsSquareAndNothingBeyond) {
    ValueMap description = testing::plainParticleDescription(1);
    description["textureFileName"] = Value("textures/white.png");
    description["sourcePositionx"] = Value(100.0);
    description["sourcePositiony"] = Value(50.0);
    ASSERT_TRUE(files->writeToFile(description, (resources() / "white.plist").string()));
    ParticleSystemQuad* system = ParticleSystemQuad::create("white.plist");
    ASSERT_NE(system, nullptr);
    system->setEmissionRate(10);
    show(system);
    view.tick(0.2);
    ASSERT_EQ(system->getParticleCount(), 1);
    EXPECT_TRUE(Configuration::getInstance()->supportsShareableVAO());  // the buffers went the VAO way

    const std::array<uint8_t, 4> background = view.pixel(10, 10);
    EXPECT_EQ(view.pixel(100, 50), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(view.pixel(96, 46), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(view.pixel(104, 54), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(view.pixel(107, 50), background);
    EXPECT_EQ(view.pixel(100, 57), background);
}

TEST_F(ParticleSystemGl, TheFountainMatchesItsGolden) {
    ParticleSystemQuad* system = ParticleSystemQuad::create("gravity.plist");
    ASSERT_NE(system, nullptr);
    show(system);
    for (int frame = 0; frame < 45; ++frame) {
        view.tick(1.0 / 30);
    }
    EXPECT_GT(system->getParticleCount(), 20);
    EXPECT_TRUE(support::matchesGolden(view.frame(), "particles-fountain"));
}

}  // namespace
}  // namespace lumo2d
