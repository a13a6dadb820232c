// The host layer in a running 2D scene on Mesa: one engine frame per visit, touches and samples
// handed to the application, the GL handed back to the 2D engine, and the application's end.

#include "engine/2d/AtlasNode.h"
#include "engine/2d/LayerColor.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "game3d/bridge/CAppLumo.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/tests/EngineRig.h"
#include "game3d/render/RenderFlags.h"
#include "tests/support/engine/ScriptedAccelerometer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace Hollo3D {
namespace {

using Pixel = std::array<uint8_t, 4>;

// Logs its frame calls; optionally draws a red 20 x 20 quad at (10, 10) from the top left first.
class FrameApp : public CAppEngine {
public:
    explicit FrameApp(std::vector<std::string>* log) : m_log(log) {}
    ~FrameApp() override {
        m_log->push_back(
            "deleted, screen buffer " +
            std::to_string(static_cast<CRenderEngineGL*>(m_pRenderEngine)->m_fboOS.m_nFrameBuffer) +
            (lumo2d::Director::getInstance()->getNotificationNode() == nullptr ? ", no notification node" : ""));
    }

    void Update(double dt) override {
        m_log->push_back("update " + std::to_string(dt));
        CAppEngine::Update(dt);
    }
    void Render() override {
        m_log->push_back(lumo2d::Director::getInstance()->isWalkingDry() ? "walk" : "render");
        if (m_bRedQuad) {
            Matrix4 projection(1.0f);
            projection[0][0] = 2.0f / static_cast<float>(m_nCurrWidth);
            projection[1][1] = -2.0f / static_cast<float>(m_nCurrHeight);
            projection[3][0] = -1.0f;
            projection[3][1] = 1.0f;
            Matrix4 quad(1.0f);
            quad[0][0] = quad[1][1] = 20.0f;
            quad[3][0] = m_fQuadX;
            quad[3][1] = 10.0f;
            m_pRenderEngine->Begin2D(projection);
            m_pRenderEngine->DrawTexture2D(m_pTexWhite, quad, Vector4(1.0f, 0.0f, 0.0f, 1.0f), nullptr);
            m_pRenderEngine->EndDraw();
            // Leaves the GL as a 3D pass might: a corner viewport and scissor, culling on.
            const plat::gl::GLFunctions& gl = plat::gl::api();
            gl.glViewport(0, 0, 4, 4);
            gl.glScissor(0, 0, 4, 4);
            gl.glEnable(GL_SCISSOR_TEST);
            gl.glEnable(GL_CULL_FACE);
            gl.glCullFace(GL_FRONT_AND_BACK);
        }
        CAppEngine::Render();
    }

    bool m_bRedQuad = false;
    float m_fQuadX = 10.0f;

private:
    std::vector<std::string>* m_log;
};

class AppLumoGl : public ::testing::Test {
protected:
    AppLumoGl() {
        // The start-up's own render engine, made on the 2D engine's GL state.
        delete CAppEngine::m_pRenderEngine;
        CAppEngine::m_pRenderEngine = nullptr;
        plat::gl::api().glDisable(GL_CULL_FACE);
        plat::gl::api().glDisable(GL_DEPTH_TEST);
        CAppEngine::InitAppSize();
        scene = lumo2d::Scene::create();
        rig.view().run(scene);
        rig.view().tick();
    }
    ~AppLumoGl() override {
        scene->removeAllChildren();
        rig.view().tick();  // drains the autorelease pool
        RenderFlags = kDefaultRenderFlags;
        for (float& axis : CAppEngine::m_vAcceleration) {
            axis = 0.0f;
        }
    }

    // The host layer in the scene after one frame, with an application unless told otherwise. The
    // scene alone holds the layer then: removing it ends it.
    lumo2d::CAppLumo* host(bool withApp = true) {
        lumo2d::CAppLumo* layer = lumo2d::CAppLumo::create();
        scene->addChild(layer);
        if (withApp) {
            app = new FrameApp(&log);
            CAppEngine::m_pApp = app;
        }
        rig.view().tick();
        return layer;
    }

    static bool near(const Pixel& got, const Pixel& want) {
        for (size_t i = 0; i < 3; ++i) {
            if (got[i] + 2 < want[i] || got[i] > want[i] + 2) {
                return false;
            }
        }
        return true;
    }

    // Whether a pixel within one of (x, y), counted from the top left, has the colour.
    bool around(int x, int y, const Pixel& want) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (near(rig.view().pixel(x + dx, 63 - (y + dy)), want)) {
                    return true;
                }
            }
        }
        return false;
    }

    testing::EngineRig rig{64, 64};
    lumo2d::Scene* scene = nullptr;
    FrameApp* app = nullptr;  // owned by the layer
    std::vector<std::string> log;
};

TEST_F(AppLumoGl, WithoutAnApplicationTheLayerDrawsAsAPlainOne) {
    lumo2d::CAppLumo* layer = host(false);
    EXPECT_TRUE(layer->isTouchEnabled());
    lumo2d::LayerColor* blue = lumo2d::LayerColor::create();
    blue->initWithColor(lumo2d::Color4B(0, 0, 255, 255));
    layer->addChild(blue);
    rig.view().tick();
    rig.view().tap({20.0f, 20.0f});
    rig.view().tick();
    rig.view().finish();
    EXPECT_TRUE(near(rig.view().pixel(32, 32), {0, 0, 255, 255}));
}

// Each frame updates the application with the director's step, then walks its picture with the
// pixels left out; only a picture that differs from the one shown is rendered.
TEST_F(AppLumoGl, EachFrameUpdatesWithTheDirectorsStepThenRendersWhatChanged) {
    host();
    app->m_bRedQuad = true;
    lumo2d::Director* director = lumo2d::Director::getInstance();
    const unsigned drawn = director->getTotalFrames();
    const double before = app->m_fTimeRun;
    rig.view().tick(0.25);
    rig.view().tick(0.5);
    // A drawn frame is walked again as the next one will find it.
    const std::vector<std::string> frames(log.end() - 6, log.end());
    EXPECT_EQ(frames, (std::vector<std::string>{"update " + std::to_string(0.25), "walk", "render", "walk",
                                                "update " + std::to_string(0.5), "walk"}));
    EXPECT_DOUBLE_EQ(app->m_fTimeRun - before, 0.75);
    EXPECT_EQ(director->getTotalFrames(), drawn + 1) << "the same picture is not drawn again";
    rig.view().finish();
    EXPECT_TRUE(around(20, 20, {255, 0, 0, 255}));

    app->m_fQuadX = 34.0f;
    rig.view().tick();
    EXPECT_EQ(director->getTotalFrames(), drawn + 2);
    rig.view().finish();
    EXPECT_TRUE(around(44, 20, {255, 0, 0, 255})) << "the moved quad is shown";
    EXPECT_FALSE(around(20, 20, {255, 0, 0, 255}));
}

TEST_F(AppLumoGl, TwoFingersOfOneEventReachTwoTrackersInOrder) {
    host();
    rig.view().eaglView()->touchesBegan({{7, 12.0f, 20.0f}, {8, 40.0f, 50.0f}});
    EXPECT_EQ(app->CountActiveTouches(nullptr), 2);
    EXPECT_FLOAT_EQ(app->GetTouch(0).m_ptCurr.x, 12.0f);
    EXPECT_FLOAT_EQ(app->GetTouch(0).m_ptCurr.y, 20.0f);
    EXPECT_FLOAT_EQ(app->GetTouch(1).m_ptCurr.x, 40.0f);
    EXPECT_FLOAT_EQ(app->GetTouch(1).m_ptCurr.y, 50.0f);

    rig.view().eaglView()->touchesMoved({{8, 44.0f, 50.0f}});
    EXPECT_FLOAT_EQ(app->GetTouch(1).m_ptCurr.x, 44.0f);
    rig.view().eaglView()->touchesEnded({{7, 12.0f, 20.0f}});
    EXPECT_EQ(app->GetTouch(0).m_nState, CTouchTracker::TOUCH_IDLE);
    rig.view().eaglView()->touchesCancelled({{8, 44.0f, 50.0f}});
    EXPECT_EQ(app->CountActiveTouches(nullptr), 0);
}

TEST_F(AppLumoGl, AnAccelerometerSampleBecomesTheLastAcceleration) {
    support::ScriptedAccelerometer accelerometer;
    lumo2d::CAppLumo* layer = host();
    layer->EnableAccelerometer(1.0f / 60);
    layer->EnableAccelerometer(1.0f / 60);  // one listener however often
    EXPECT_TRUE(accelerometer.isRunning());
    accelerometer.inject({0.5, -0.25, -1.0, 1.0});
    rig.view().clock().advance(0);
    EXPECT_FLOAT_EQ(CAppEngine::m_vAcceleration[0], 0.5f);
    EXPECT_FLOAT_EQ(CAppEngine::m_vAcceleration[1], -0.25f);
    EXPECT_FLOAT_EQ(CAppEngine::m_vAcceleration[2], -1.0f);

    // The layer's end takes the application (back to zeros) and the listener with it.
    scene->removeAllChildren();
    accelerometer.inject({0.75, 0.0, 0.0, 2.0});
    rig.view().clock().advance(0);
    EXPECT_FLOAT_EQ(CAppEngine::m_vAcceleration[0], 0.0f);
}

TEST_F(AppLumoGl, TheLayersEndLetsTheScreenBufferGoThenDeletesTheApplication) {
    host();
    lumo2d::Director::getInstance()->setNotificationNode(lumo2d::Node::create());
    rig.view().tick();
    ASSERT_NE(rig.engine().m_fboOS.m_nFrameBuffer, 0u);
    scene->removeAllChildren();
    EXPECT_EQ(log.back(), "deleted, screen buffer 0, no notification node");
    EXPECT_EQ(CAppEngine::m_pApp, nullptr);
    EXPECT_EQ(CAppEngine::m_pRenderEngine, nullptr);
    EXPECT_EQ(CAppEngine::m_pResource, nullptr);
}

TEST_F(AppLumoGl, TheEnginesQuadShowsAndAnAtlasDrawnAfterItKeepsItsTexture) {
    host();
    app->m_bRedQuad = true;
    const uint8_t green[4] = {0, 255, 0, 255};
    auto* texture = new lumo2d::Texture2D();
    ASSERT_TRUE(
        texture->initWithData(green, sizeof green, lumo2d::Texture2D::PixelFormat::RGBA8888, 1, 1, lumo2d::Size(1, 1)));
    texture->autorelease();
    auto* atlas = new lumo2d::AtlasNode();
    atlas->autorelease();
    ASSERT_TRUE(atlas->initWithTexture(texture, 1, 1, 1));
    const lumo2d::Color4B white(255, 255, 255, 255);
    lumo2d::V3F_C4B_T2F_Quad quad;
    quad.tl = {lumo2d::Vec3(0, 32, 0), white, {0, 0}};
    quad.bl = {lumo2d::Vec3(0, 0, 0), white, {0, 1}};
    quad.tr = {lumo2d::Vec3(32, 32, 0), white, {1, 0}};
    quad.br = {lumo2d::Vec3(32, 0, 0), white, {1, 1}};
    atlas->getTextureAtlas()->updateQuad(&quad, 0);
    atlas->setQuadsToDraw(1);
    scene->addChild(atlas, 1);

    for (int frame = 0; frame < 3; ++frame) {
        rig.view().tick();
    }
    rig.view().finish();
    EXPECT_TRUE(near(rig.view().pixel(20, 63 - 20), {255, 0, 0, 255}));  // rows count from the bottom
    EXPECT_FALSE(near(rig.view().pixel(40, 63 - 20), {255, 0, 0, 255}));
    EXPECT_TRUE(near(rig.view().pixel(16, 16), {0, 255, 0, 255}));
}

TEST_F(AppLumoGl, TouchTracesDrawARedCrossAtTheNewestPoint) {
    RenderFlags |= RENDER_SHOW_TOUCHES;
    host();
    app->TouchBegan(0, 12.0f, 30.0f);
    app->TouchMoved(20.0f, 30.0f, 12.0f, 30.0f);
    app->TouchMoved(32.0f, 30.0f, 20.0f, 30.0f);
    rig.view().tick();
    rig.view().finish();
    // The arms of the cross at (32, 30), away from the path along y = 30.
    for (const auto& [x, y] : {std::pair{36, 34}, std::pair{28, 26}, std::pair{36, 26}, std::pair{28, 34}}) {
        EXPECT_TRUE(around(x, y, {255, 0, 0, 255})) << x << ", " << y;
    }
    EXPECT_FALSE(around(44, 42, {255, 0, 0, 255}));  // beyond the cross
}

}  // namespace
}  // namespace Hollo3D
