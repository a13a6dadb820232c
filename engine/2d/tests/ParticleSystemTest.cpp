// The emitter over the recording GL: how many particles each update emits and when emission
// stops, how particles move in both modes and against a moving emitter, what one birth draws from
// rand(), and a life of 0.

#include "engine/2d/tests/ParticleFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumo2d {
namespace {

using ParticleSystemTest = testing::ParticleFixture;
using testing::ParticleProbe;
using testing::plainParticleDescription;

Vec2 quadCentre(const V3F_C4B_T2F_Quad& quad) {
    return Vec2((quad.bl.vertices.x + quad.tr.vertices.x) / 2, (quad.bl.vertices.y + quad.tr.vertices.y) / 2);
}

TEST_F(ParticleSystemTest, EmissionFollowsRateDurationResetAndAutoRemove) {
    struct Step {
        float dt;
        bool resetFirst;
        int count;
        bool active;
        float elapsed;
        bool inParent = true;
    };
    struct Case {
        const char* name;
        int total;
        ValueMap changes;  // over the plain description; a NONE value leaves the key out
        float rate;        // 0: total / life, as loaded
        bool autoRemove;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        // 4 a second: the counter must exceed a quarter strictly, so a quarter stays in it.
        {"rate 4, forever",
         4000,
         {{"particleLifespan", Value(1000.0)}},
         0,
         false,
         {{1, false, 3, true, 1}, {1, false, 7, true, 2}, {100, false, 407, true, 102}}},
        {"no duration",
         400,
         {{"duration", Value()}},
         0,
         false,
         {{0, false, 0, true, 0}, {1, false, 3, false, 0}, {1, false, 3, false, 0}}},
        // The pool is still full when the reset's update tries to emit; every particle dies in it.
        {"reset when full", 4, {}, 8, false, {{1, false, 4, true, 1}, {1, true, 0, true, 1}, {1, false, 4, true, 2}}},
        {"auto remove",
         1,
         {{"particleLifespan", Value(2.0)}, {"duration", Value()}},
         10,
         true,
         {{0.5, false, 1, false, 0}, {1, false, 1, false, 0}, {1, false, 0, false, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueMap description = plainParticleDescription(c.total);
        for (const auto& [key, value] : c.changes) {
            if (value.getType() == Value::Type::NONE) {
                description.erase(key);
            } else {
                description[key] = value;
            }
        }
        ParticleProbe* system = describe(description);
        ASSERT_NE(system, nullptr);
        if (c.rate != 0) {
            system->setEmissionRate(c.rate);
        }
        system->setAutoRemoveOnFinish(c.autoRemove);
        Node* parent = Node::create();
        parent->addChild(system);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("update " + std::to_string(i + 1));
            if (step.resetFirst) {
                system->resetSystem();
            }
            system->update(step.dt);
            EXPECT_EQ(system->getParticleCount(), step.count);
            EXPECT_EQ(system->isActive(), step.active);
            EXPECT_FLOAT_EQ(system->getElapsed(), step.elapsed);
            EXPECT_EQ(system->getParent() == parent, step.inParent);
            EXPECT_EQ(parent->getChildrenCount(), step.inParent ? 1 : 0);
        }
    }
}

// With "yCoordFlipped" -1 a falling particle rises, and a circling one sits mirrored across the x axis.
TEST_F(ParticleSystemTest, AFlippedYMirrorsVerticalMotionAndRadiusPositions) {
    struct Case {
        const char* name;
        ValueMap changes;
        float y;  // after one second, unflipped
    };
    const std::vector<Case> cases = {
        {"gravity", {{"gravityy", Value(-10.0)}}, -10.0f},
        // Born at angle 90 on a radius of 20, not turning.
        {"radius",
         {{"emitterType", Value(1)}, {"angle", Value(90.0)}, {"maxRadius", Value(20.0)}, {"minRadius", Value(-1.0)}},
         -20.0f},
    };
    for (const Case& c : cases) {
        for (int flipped : {1, -1}) {
            SCOPED_TRACE(std::string(c.name) + (flipped == 1 ? " upright" : " flipped"));
            ValueMap description = plainParticleDescription(1);
            for (const auto& [key, value] : c.changes) {
                description[key] = value;
            }
            description["yCoordFlipped"] = Value(flipped);
            ParticleProbe* system = describe(description);
            ASSERT_NE(system, nullptr);
            EXPECT_EQ(system->getYCoordFlipped(), flipped);
            ASSERT_TRUE(system->addParticle());
            system->update(1.0f);
            EXPECT_NEAR(system->particle(0).pos.y, c.y * static_cast<float>(flipped), 1e-4);
        }
    }
}

// A particle born at the emitter's origin, after the emitter or its parent moves.
TEST_F(ParticleSystemTest, MovingTheEmitterLeavesFreeParticlesKeepsRelativeOnesAndCarriesGroupedOnes) {
    using Type = ParticleSystem::PositionType;
    struct Case {
        Type type;
        Vec2 emitterMove;
        Vec2 parentMove;
        Vec2 drawnAt;  // in the emitter's space
    };
    const Case cases[] = {
        {Type::FREE, {10, 0}, {0, 0}, {-10, 0}},     {Type::FREE, {0, 0}, {0, 20}, {0, -20}},
        {Type::RELATIVE, {10, 0}, {0, 0}, {-10, 0}}, {Type::RELATIVE, {0, 0}, {0, 20}, {0, 0}},
        {Type::GROUPED, {10, 0}, {0, 0}, {0, 0}},    {Type::GROUPED, {0, 0}, {0, 20}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ParticleProbe* system = describe(plainParticleDescription(1));
        ASSERT_NE(system, nullptr);
        system->setPositionType(c.type);
        Node* parent = Node::create();
        parent->setPosition(30, 40);
        parent->addChild(system);
        system->setPosition(50, 50);
        ASSERT_TRUE(system->addParticle());
        system->setPosition(50 + c.emitterMove.x, 50 + c.emitterMove.y);
        parent->setPosition(30 + c.parentMove.x, 40 + c.parentMove.y);
        system->update(0.1f);
        ASSERT_EQ(system->quadsWritten(), 1);
        const Vec2 at = quadCentre(system->quad(0));
        EXPECT_NEAR(at.x, c.drawnAt.x, 1e-4);
        EXPECT_NEAR(at.y, c.drawnAt.y, 1e-4);
    }
}

// The number of rand() values one birth takes.
int drawsOfOneBirth(ParticleSystem* system) {
    std::srand(5);
    std::vector<int> sequence(64);
    for (int& value : sequence) {
        value = std::rand();
    }
    std::srand(5);
    system->addParticle();
    const int next = std::rand();
    for (size_t i = 0; i < sequence.size(); ++i) {
        if (sequence[i] == next) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Life, position x and y, eight colour channels, two sizes, two spins, the angle, then speed and
// the two accelerations; an end size of -1 draws no end size.
TEST_F(ParticleSystemTest, ABirthDrawsInOrderAndAnEndSizeOfMinusOneDrawsOneFewer) {
    ValueMap description = plainParticleDescription(2);
    description["startParticleSizeVariance"] = Value(4.0);
    ParticleProbe* keeping = describe(description, "keeping.plist");
    description["finishParticleSize"] = Value(2.0);
    ParticleProbe* shrinking = describe(description, "shrinking.plist");
    ASSERT_NE(keeping, nullptr);
    ASSERT_NE(shrinking, nullptr);

    EXPECT_EQ(drawsOfOneBirth(shrinking), 19);
    EXPECT_EQ(drawsOfOneBirth(keeping), 18);

    const float size = keeping->particle(0).size;
    EXPECT_NE(size, 10.0f);  // varied
    keeping->update(50.0f);
    EXPECT_EQ(keeping->particle(0).size, size);
    EXPECT_EQ(keeping->particle(0).deltaSize, 0.0f);
}

// A life of 0 gives no change per second (not an infinite one) and a particle that dies next update.
TEST_F(ParticleSystemTest, ALifeOfZeroKeepsEveryValueFinite) {
    ValueMap description = plainParticleDescription(4);
    description["particleLifespan"] = Value(0.0);
    description["finishColorRed"] = Value(0.0);
    description["finishParticleSize"] = Value(0.0);
    description["rotationEnd"] = Value(90.0);
    description["emitterType"] = Value(1);
    description["maxRadius"] = Value(10.0);
    ParticleProbe* system = describe(description);
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(system->addParticle());
    const Particle& p = system->particle(0);
    EXPECT_EQ(p.timeToLive, 0.0f);
    for (float delta : {p.deltaColor.r, p.deltaColor.g, p.deltaColor.b, p.deltaColor.a, p.deltaSize, p.deltaRotation,
                        p.modeB.deltaRadius}) {
        EXPECT_EQ(delta, 0.0f);
    }
    system->update(0.0f);
    EXPECT_EQ(system->getParticleCount(), 0);
}

}  // namespace
}  // namespace lumo2d
