/*
 * Runs the 3D engine's application inside a layer of the 2D engine. In each director frame
 * StepFrame updates the application and notes the frame's tick count; visit then leads to
 * DrawFrame, which renders and updates only if that frame was not stepped already. Both save the
 * GL state before the application runs, and handBack puts it back so that the 2D engine can go on
 * drawing. Touches go to the application as they arrive, while accelerometer samples are left in a
 * static of CAppEngine. The application is reached through the static CAppEngine::m_pApp, which
 * the frame and touch methods test for null.
 */
#include "game3d/bridge/CAppLumo.h"

#include "engine/base/Acceleration.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerAcceleration.h"
#include "engine/platform/Device.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LMEAGLView.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/IResourceManager.h"
#include "game3d/render/CRenderEngineGL.h"
#include "platform/gl/Context.h"
#include "platform/gl/GLFunctions.h"

#include <cstdint>

namespace lumo2d {

namespace {

using Hollo3D::CAppEngine;

// What the 2D engine had set before an engine frame, put back after it.
struct AppLumoGLState {
    GLint viewport[4] = {};
    GLint scissorBox[4] = {};
    GLint frameBuffer = 0;
    GLboolean scissorTest = GL_FALSE;
    GLboolean depthTest = GL_FALSE;
    GLboolean cullFace = GL_FALSE;

    // Has to run before the application issues any GL, since it records whatever is current at the
    // time of the call.
    void save() {
        const plat::gl::GLFunctions& gl = plat::gl::api();
        gl.glGetIntegerv(GL_VIEWPORT, viewport);
        gl.glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
        scissorTest = gl.glIsEnabled(GL_SCISSOR_TEST);
        depthTest = gl.glIsEnabled(GL_DEPTH_TEST);
        cullFace = gl.glIsEnabled(GL_CULL_FACE);
    }

    // Without a render target the frame buffer binding stays as the application left it, while the
    // viewport, scissor and switches are still put back.
    void restore(const plat::gl::RenderTargetFunctions* renderTarget) const {
        const plat::gl::GLFunctions& gl = plat::gl::api();
        if (renderTarget != nullptr) {
            renderTarget->glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(frameBuffer));
        }
        gl.glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        gl.glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        const auto setEnabled = [&gl](GLenum capability, GLboolean on) {
            on != GL_FALSE ? gl.glEnable(capability) : gl.glDisable(capability);
        };
        setEnabled(GL_SCISSOR_TEST, scissorTest);
        setEnabled(GL_DEPTH_TEST, depthTest);
        setEnabled(GL_CULL_FACE, cullFace);
    }
};

// The director frame whose update the frame step ran; its render follows without another.
constexpr uint64_t kNoFrame = ~uint64_t{0};
// Links StepFrame to DrawFrame. If StepFrame ran at tick 120 this holds 120, and the drawing at
// tick 120 skips its update and resets the mark; a further drawing in the same tick would update
// again.
uint64_t s_steppedFrame = kNoFrame;

// Each link from the director to the GL context may be missing, for instance during shutdown; the
// result is then null and restore leaves the frame buffer alone.
const plat::gl::RenderTargetFunctions* appLumoRenderTarget() {
    Director* director = Director::getExistingInstance();
    GLView* view = director != nullptr ? director->getOpenGLView() : nullptr;
    LMEAGLView* eaglView = view != nullptr ? view->getEAGLView() : nullptr;
    plat::gl::Context* context = eaglView != nullptr ? eaglView->context() : nullptr;
    return context != nullptr ? &context->renderTarget() : nullptr;
}

// The GL as the 2D engine left it before the engine ran.
void handBack(const AppLumoGLState& saved) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    GLint attributes = 0;
    gl.glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    // The application may leave arrays enabled at indices the 2D engine does not use. A draw call
    // would still read through them, so every index is switched off.
    for (GLint i = 0; i < attributes; ++i) {
        gl.glDisableVertexAttribArray(static_cast<GLuint>(i));
    }
    // While a buffer is bound, GL reads array pointers as offsets into it, so both bindings go
    // back to 0 for code that passes client memory.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.glActiveTexture(GL_TEXTURE0);
    // The application changes bindings without telling the 2D engine's cache. If the stale entries
    // stayed, a later bind could be skipped as already done.
    GL::invalidateBindings();
    saved.restore(appLumoRenderTarget());
}

}  // namespace

// The layer comes back autoreleased, so the caller must add it to a scene or retain it to keep it.
// Null means that init failed, and the layer is already deleted.
CAppLumo* CAppLumo::create() {
    auto* layer = new CAppLumo();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// The render engine's frame buffer values are cleared before the application is deleted, and the
// director's hooks are removed first so that no frame step arrives afterwards. Setting m_pApp to
// null makes the static entry points do nothing until another application exists.
CAppLumo::~CAppLumo() {
    if (auto* engine = static_cast<CRenderEngineGL*>(CAppEngine::m_pRenderEngine)) {
        engine->SetFBO_OS(0, 0, 0, 0, 0);
    }
    setTouchEnabled(false);
    // The listener's callback holds this layer's pointer, so it must not outlive the layer.
    if (m_pAccelListener != nullptr) {
        m_eventDispatcher->removeEventListener(m_pAccelListener);
        m_pAccelListener = nullptr;
    }
    if (Director* director = Director::getExistingInstance()) {
        director->setNotificationNode(nullptr);
        director->setFrameStep(nullptr);
    }
    s_steppedFrame = kNoFrame;
    delete CAppEngine::m_pApp;
    CAppEngine::m_pApp = nullptr;
}

// When the base layer fails, nothing has been registered yet, so create can simply delete the
// object.
bool CAppLumo::init() {
    if (!Layer::init()) {
        return false;
    }
    setTouchEnabled(true);
    Director::getInstance()->setDisplayStats(false);
    Director::getInstance()->setFrameStep([] { return StepFrame(); });
    return true;
}

void CAppLumo::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    Node::visit(renderer, parentTransform, parentFlags);
    DrawFrame(true);
}

// Without an application the frame is not marked as stepped and no drawing is demanded. The update
// runs between save and handBack because it may issue GL of its own.
bool CAppLumo::StepFrame() {
    IAppEngine* app = CAppEngine::m_pApp;
    if (app == nullptr) {
        return false;
    }
    Director* director = Director::getInstance();
    AppLumoGLState saved;
    saved.save();
    GL::bindVAO(0);
    app->Update(static_cast<double>(director->getDeltaTime()));
    handBack(saved);
    // Marked only after the update, and MustDrawFrame is asked last, so its answer reflects the
    // state the update has just produced.
    s_steppedFrame = director->getFrameTicks();
    return app->MustDrawFrame();
}

void CAppLumo::DrawFrame(bool restoreState) {
    if (IAppEngine* app = CAppEngine::m_pApp) {
        Director* director = Director::getInstance();
        AppLumoGLState saved;
        saved.save();
        // The engine's client-side arrays need the default vertex array object.
        GL::bindVAO(0);
        // The dry walk is tested first so that it neither updates nor uses up the mark. If it
        // cleared the mark, the real drawing of the same frame would advance the application a
        // second time.
        if (director->isWalkingDry()) {
            // Walked to see the picture: the frame's update has run or runs with the drawing.
        } else if (s_steppedFrame == director->getFrameTicks()) {
            s_steppedFrame = kNoFrame;
        } else {
            app->Update(static_cast<double>(director->getDeltaTime()));
        }
        app->Render();
        if (restoreState) {
            handBack(saved);
        }
    }
    // Outside the application check, so the program and blending are set for the 2D engine even
    // when there is no application to draw.
    if (restoreState) {
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR)->use();
        Director::getInstance()->setAlphaBlending(true);
    }
}

// May be called again to change the interval; the listener is created only the first time, so
// samples are not delivered twice.
void CAppLumo::EnableAccelerometer(float intervalSeconds) {
    Device::setAccelerometerEnabled(true);
    Device::setAccelerometerInterval(intervalSeconds);
    if (m_pAccelListener == nullptr) {
        m_pAccelListener = EventListenerAcceleration::create(
            [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
        m_eventDispatcher->addEventListenerWithSceneGraphPriority(m_pAccelListener, this);
    }
}

void CAppLumo::onAcceleration(Acceleration* acceleration, Event* /*event*/) {
    CAppEngine::m_vAcceleration[0] = static_cast<float>(acceleration->x);
    CAppEngine::m_vAcceleration[1] = static_cast<float>(acceleration->y);
    CAppEngine::m_vAcceleration[2] = static_cast<float>(acceleration->z);
}

// Each touch becomes a separate TouchBegan call whose first argument is 0. The log counts from 1,
// so the first touch appears as #1.
void CAppLumo::onTouchesBegan(const std::vector<Touch*>& touches, Event* event) {
    Layer::onTouchesBegan(touches, event);
    IAppEngine* app = CAppEngine::m_pApp;
    for (size_t i = 0; app != nullptr && i < touches.size(); ++i) {
        const Vec2 point = touches[i]->getLocationInView();
        CAppEngine::m_pResource->Log("#%d:touchesBegan (%5.1f, %5.1f), none-tap", static_cast<int>(i + 1),
                                     static_cast<double>(point.x), static_cast<double>(point.y));
        app->TouchBegan(0, point.x, point.y);
    }
}

void CAppLumo::onTouchesMoved(const std::vector<Touch*>& touches, Event* event) {
    Layer::onTouchesMoved(touches, event);
    IAppEngine* app = CAppEngine::m_pApp;
    for (size_t i = 0; app != nullptr && i < touches.size(); ++i) {
        const Vec2 point = touches[i]->getLocationInView();
        const Vec2 previous = touches[i]->getPreviousLocationInView();
        // The current point goes first and the previous one second, as in TouchEnded.
        app->TouchMoved(point.x, point.y, previous.x, previous.y);
    }
}

void CAppLumo::onTouchesEnded(const std::vector<Touch*>& touches, Event* event) {
    Layer::onTouchesEnded(touches, event);
    IAppEngine* app = CAppEngine::m_pApp;
    for (size_t i = 0; app != nullptr && i < touches.size(); ++i) {
        const Vec2 point = touches[i]->getLocationInView();
        const Vec2 previous = touches[i]->getPreviousLocationInView();
        // The log reads from the previous point to the current one, the reverse of the argument
        // order of the call below.
        CAppEngine::m_pResource->Log("#%d:touchesEnded (%5.1f, %5.1f)->(%5.1f, %5.1f)", static_cast<int>(i + 1),
                                     static_cast<double>(previous.x), static_cast<double>(previous.y),
                                     static_cast<double>(point.x), static_cast<double>(point.y));
        app->TouchEnded(point.x, point.y, previous.x, previous.y);
    }
}

// One call covers the whole cancellation, however many touches it lists. CancelTouches is reached
// through CAppEngine, so a null application or one of another class is passed over.
void CAppLumo::onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {
    Layer::onTouchesCancelled(touches, event);
    if (auto* app = dynamic_cast<CAppEngine*>(CAppEngine::m_pApp)) {
        app->CancelTouches(nullptr);
    }
}

}  // namespace lumo2d
