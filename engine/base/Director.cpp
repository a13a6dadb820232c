/*
 * Owns the services a running game shares and turns clock readings into frames. drawScene measures
 * the step, polls input, updates the scheduler and draws the running scene through the renderer; a
 * new scene waits in m_nextScene until the next real drawing swaps it in. With a frame step
 * installed, a dry walk of the scene can be fingerprinted first, and an unchanged picture is left
 * on screen. setOpenGLView supplies the window size that the projection is computed from, and
 * purgeDirector takes the services down in order and drops the director's own reference.
 */
#include "engine/base/Director.h"

#include "engine/2d/ActionManager.h"
#include "engine/2d/AnimationCache.h"
#include "engine/2d/DrawPrimitives.h"
#include "engine/2d/FontFNT.h"
#include "engine/2d/FontFreeType.h"
#include "engine/2d/LabelAtlas.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/2d/TransitionScene.h"
#include "engine/base/Configuration.h"
#include "engine/base/Console.h"
#include "engine/base/DisplayLinkDirector.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "platform/core/Clock.h"
#include "platform/gl/FrameFingerprint.h"
#include "platform/gl/GLFunctions.h"

#include <cfloat>
#include <cmath>

namespace lumo2d {

const char* Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* Director::EVENT_AFTER_UPDATE = "director_after_update";

namespace {

constexpr size_t kSceneStackRoom = 15;
constexpr double kPausedAnimationInterval = 1 / 4.0;

Director* s_sharedDirector = nullptr;

// Nulling the pointer lets teardown pass over the same member twice, as when purgeDirector
// releases the labels and the destructor then finds them gone.
template <class T>
void releaseAndNull(T*& object) {
    if (object != nullptr) {
        object->release();
        object = nullptr;
    }
}

}  // namespace

Director* Director::getInstance() {
    if (s_sharedDirector == nullptr) {
        // The pointer is set before init runs, so a getInstance call made during init finds this
        // director instead of building a second one.
        s_sharedDirector = new DisplayLinkDirector();
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

Director* Director::getExistingInstance() {
    return s_sharedDirector;
}

bool Director::init() {
    Configuration* conf = Configuration::getInstance();
    m_animationInterval = 1.0 / conf->getValue("lumo2d.fps", Value(60)).asDouble();
    m_oldAnimationInterval = m_animationInterval;
    m_displayStats = conf->getValue("lumo2d.display_fps", Value(false)).asBool();

    std::string projection = conf->getValue("lumo2d.gl.projection", Value("3d")).asString();
    if (projection == "3d") {
        m_projection = Projection::_3D;
    } else if (projection == "2d") {
        m_projection = Projection::_2D;
    } else if (projection == "custom") {
        m_projection = Projection::CUSTOM;
    }

    std::string pixelFormat = conf->getValue("lumo2d.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pixelFormat == "rgba8888") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    } else if (pixelFormat == "rgba4444") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    } else if (pixelFormat == "rgba5551") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);
    }
    Texture2D::setPVRImagesHavePremultipliedAlpha(
        conf->getValue("lumo2d.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());

    m_notificationNode = nullptr;
    m_runningScene = nullptr;
    m_nextScene = nullptr;
    m_scenesStack.reserve(kSceneStackRoom);
    m_accumDt = 0.0f;
    m_frameRate = 0.0f;
    m_totalFrames = 0;
    m_frames = 0;
    m_lastUpdate = std::make_unique<TimeRecord>();
    m_paused = false;
    m_purgeDirectorInNextLoop = false;
    m_winSizeInPoints = Size::ZERO;
    m_openGLView = nullptr;
    m_contentScaleFactor = 1.0f;

    m_scheduler = new Scheduler();
    m_actionManager = new ActionManager();
    // Actions get their time through the scheduler, so drawScene advances both with one update and
    // a pause stops both.
    m_scheduler->scheduleUpdate(m_actionManager, Scheduler::PRIORITY_SYSTEM, false);

    m_eventDispatcher = new EventDispatcher();
    m_eventAfterDraw = new EventCustom(EVENT_AFTER_DRAW);
    m_eventAfterDraw->setUserData(this);
    m_eventAfterVisit = new EventCustom(EVENT_AFTER_VISIT);
    m_eventAfterVisit->setUserData(this);
    m_eventAfterUpdate = new EventCustom(EVENT_AFTER_UPDATE);
    m_eventAfterUpdate->setUserData(this);
    m_eventProjectionChanged = new EventCustom(EVENT_PROJECTION_CHANGED);
    m_eventProjectionChanged->setUserData(this);

    m_textureCache = new TextureCache();
    initMatrixStack();
    m_renderer = new Renderer();
    m_console = new Console();
    return true;
}

Director::~Director() {
    releaseAndNull(m_FPSLabel);
    releaseAndNull(m_drawnVerticesLabel);
    releaseAndNull(m_drawnBatchesLabel);
    releaseAndNull(m_runningScene);
    releaseAndNull(m_notificationNode);
    releaseAndNull(m_scheduler);
    releaseAndNull(m_actionManager);
    delete m_eventAfterUpdate;
    delete m_eventAfterDraw;
    delete m_eventAfterVisit;
    delete m_eventProjectionChanged;
    delete m_renderer;
    releaseAndNull(m_console);
    releaseAndNull(m_eventDispatcher);
    m_lastUpdate.reset();
    Configuration::destroyInstance();
    // Cleared last, since a getInstance call from any release above would otherwise build a new
    // director.
    s_sharedDirector = nullptr;
}

// Each stack starts with one identity matrix, and the methods below use back() without a check, so
// no stack may run empty.
void Director::initMatrixStack() {
    for (std::vector<Mat4>* stack : {&m_modelViewMatrixStack, &m_projectionMatrixStack, &m_textureMatrixStack}) {
        stack->clear();
        stack->push_back(Mat4::IDENTITY);
    }
}

std::vector<Mat4>& Director::matrixStack(MatrixStackType type) {
    switch (type) {
        case MatrixStackType::PROJECTION:
            return m_projectionMatrixStack;
        case MatrixStackType::TEXTURE:
            return m_textureMatrixStack;
        default:
            return m_modelViewMatrixStack;
    }
}

namespace {
// An unknown type is ignored by the methods that change a stack, whereas getMatrix falls back to
// the modelview stack.
bool isKnownStack(Director::MatrixStackType type) {
    int value = static_cast<int>(type);
    return value >= 0 && value <= 2;
}
}  // namespace

void Director::pushMatrix(MatrixStackType type) {
    if (isKnownStack(type)) {
        std::vector<Mat4>& stack = matrixStack(type);
        stack.push_back(stack.back());
    }
}

// Must pair with an earlier pushMatrix; popping the first matrix would leave back() with nothing
// to return.
void Director::popMatrix(MatrixStackType type) {
    if (isKnownStack(type)) {
        matrixStack(type).pop_back();
    }
}

void Director::loadIdentityMatrix(MatrixStackType type) {
    if (isKnownStack(type)) {
        matrixStack(type).back() = Mat4::IDENTITY;
    }
}

void Director::loadMatrix(MatrixStackType type, const Mat4& mat) {
    if (isKnownStack(type)) {
        matrixStack(type).back() = mat;
    }
}

// The reference points into the stack's vector, and a later push may move it; copy the matrix to
// keep it across pushes.
const Mat4& Director::getMatrix(MatrixStackType type) {
    return matrixStack(type).back();
}

void Director::setOpenGLView(GLView* openGLView) {
    if (m_openGLView == openGLView) {
        return;
    }
    Configuration::getInstance()->gatherGPUInfo();

    if (openGLView != nullptr) {
        openGLView->retain();
    }
    if (m_openGLView != nullptr) {
        m_openGLView->release();
    }
    m_openGLView = openGLView;
    if (m_openGLView != nullptr) {
        // Must be set before setGLDefaultValues, whose projection is computed from this size.
        m_winSizeInPoints = m_openGLView->getDesignResolutionSize();
    }
    createStatsLabel();
    if (m_openGLView != nullptr) {
        setGLDefaultValues();
    }
    m_renderer->initGLView();
    m_eventDispatcher->setEnabled(true);
}

// Only records the scene; the next real drawing enters it. m_nextScene holds no reference of its
// own, and setNextScene takes one.
void Director::runWithScene(Scene* scene) {
    m_sendCleanupToScene = false;
    m_scenesStack.pushBack(scene);
    m_nextScene = scene;
    startAnimation();
}

void Director::setNotificationNode(Node* node) {
    // Retained before the old node is released, so setting the same node again cannot drop its
    // last reference in between.
    if (node != nullptr) {
        node->retain();
    }
    if (m_notificationNode != nullptr) {
        m_notificationNode->release();
    }
    m_notificationNode = node;
}

void Director::pause() {
    // A second pause would store the slow paused interval as the one to return to.
    if (m_paused) {
        return;
    }
    m_oldAnimationInterval = m_animationInterval;
    setAnimationInterval(kPausedAnimationInterval);
    m_paused = true;
}

void Director::resume() {
    if (!m_paused) {
        return;
    }
    setAnimationInterval(m_oldAnimationInterval);
    m_paused = false;
    m_deltaTime = 0;
    // The next reading then only restarts the clock: its step is 0, so drawScene skips that frame
    // and the wait does not reach the scheduler.
    m_nextDeltaTimeZero = true;
}

bool Director::readClock(TimeRecord* now) {
    double seconds = plat::Clock::now();
    if (!std::isfinite(seconds) || seconds < 0) {
        return false;
    }
    double whole = std::floor(seconds);
    auto micro = static_cast<int32_t>(std::lround((seconds - whole) * 1e6));
    // Rounding can reach a full second: 12.9999997 gives 1000000 microseconds, carried to 13 and
    // 0.
    if (micro >= 1000000) {
        whole += 1;
        micro -= 1000000;
    }
    now->seconds = static_cast<int64_t>(whole);
    now->microseconds = micro;
    return true;
}

void Director::calculateDeltaTime() {
    TimeRecord now;
    if (!readClock(&now)) {
        // m_lastUpdate stays as it was, so the next good reading covers the gap as well.
        m_deltaTime = 0;
        return;
    }
    if (m_nextDeltaTimeZero) {
        m_deltaTime = 0;
        m_nextDeltaTimeZero = false;
    } else {
        // Seconds and microseconds are subtracted as integers first, because a float cannot hold a
        // large clock value to the microsecond. From 5 s 900000 to 6 s 100000 the step is 1 - 0.8
        // = 0.2.
        m_deltaTime = static_cast<float>(now.seconds - m_lastUpdate->seconds) +
                      static_cast<float>(now.microseconds - m_lastUpdate->microseconds) / 1000000.0f;
        if (m_deltaTime < 0) {
            m_deltaTime = 0;
        }
    }
    *m_lastUpdate = now;
}

void Director::drawScene() {
    calculateDeltaTime();
    // FLT_EPSILON is about 1.2e-7, below one microsecond, so this catches a step of 0. Nothing is
    // polled, updated or drawn then.
    if (m_deltaTime < FLT_EPSILON) {
        return;
    }
    ++m_frameTicks;
    if (m_openGLView != nullptr) {
        m_openGLView->pollInputEvents();
    }
    if (!m_paused) {
        m_scheduler->update(m_deltaTime);
        m_eventDispatcher->dispatchEvent(m_eventAfterUpdate);
    }
    // Walked only when the step does not ask for every frame: a walk renders the application too.
    bool walks = false;
    if (m_frameStep) {
        walks = !m_frameStep();
        // A waiting scene and the stats need a real frame, so these cheap tests come first and the
        // walk runs only if they leave the matter open. At rest the buffers are not swapped and
        // the last picture stays.
        if (walks && m_nextScene == nullptr && !m_displayStats && !pictureChanges()) {
            ++m_restingFrames;
            return;
        }
        if (!walks) {
            // No walk follows this frame, so an older fingerprint would no longer describe what is
            // on screen.
            m_lastPicture.reset();
        }
    }

    drawPicture(false);
    m_totalFrames++;

    if (m_openGLView != nullptr) {
        m_openGLView->swapBuffers();
    }
    if (walks) {
        // The picture as the next frame will find it: drawing leaves the GL otherwise than a walk.
        m_lastPicture = walkDry();
    }
    if (m_displayStats) {
        calculateMPF();
    }
}

void Director::setFrameStep(std::function<bool()> step) {
    m_frameStep = std::move(step);
    m_lastPicture.reset();
}

bool Director::pictureChanges() {
    const std::optional<uint64_t> picture = walkDry();
    // A missing fingerprint on either side counts as a change, so the frame is drawn when the two
    // cannot be compared. The walk has to come first because it may itself reset m_lastPicture.
    const bool changed = !picture || !m_lastPicture || *picture != *m_lastPicture;
    m_lastPicture = picture;
    return changed;
}

std::optional<uint64_t> Director::walkDry() {
    plat::gl::FrameFingerprint* watch = plat::gl::FrameFingerprint::onThisThread();
    // No fingerprint can be taken unless this thread has a watcher whose function table is the
    // installed one.
    if (watch == nullptr || &watch->table() != plat::gl::installed()) {
        return std::nullopt;
    }
    if (watch != m_pictureWatch) {
        m_pictureWatch = watch;
        m_lastPicture.reset();
    }
    m_walkingDry = true;
    uint64_t picture = 0;
    try {
        picture = watch->dryRun([this] { drawPicture(true); });
    } catch (...) {
        // The flag must not outlast a walk that throws.
        m_walkingDry = false;
        throw;
    }
    m_walkingDry = false;
    return picture;
}

// A dry run visits and renders like a real one but swaps no scene and sends neither event, so
// listeners hear only of frames that are really drawn.
void Director::drawPicture(bool dry) {
    plat::gl::api().glClear(GL_COLOR_BUFFER_BIT);
    m_renderer->holdDepthClear();
    // A software rasterizer starts on the clear while the scene is walked, instead of after it.
    plat::gl::api().glFlush();

    if (!dry && m_nextScene != nullptr) {
        setNextScene();
    }
    pushMatrix(MatrixStackType::MODELVIEW);

    if (m_runningScene != nullptr) {
        m_runningScene->visit(m_renderer, Mat4::IDENTITY, 0);
        if (!dry) {
            m_eventDispatcher->dispatchEvent(m_eventAfterVisit);
        }
    }
    if (m_notificationNode != nullptr) {
        m_notificationNode->visit(m_renderer, Mat4::IDENTITY, 0);
    }
    if (m_displayStats) {
        showStats();
    }
    m_renderer->render();
    if (!dry) {
        m_eventDispatcher->dispatchEvent(m_eventAfterDraw);
    }

    popMatrix(MatrixStackType::MODELVIEW);
}

// Expects m_nextScene to be set. An incoming transition leaves the old scene without its exit
// calls here, and a scene that follows a transition gets no enter calls here.
void Director::setNextScene() {
    bool runningIsTransition = dynamic_cast<TransitionScene*>(m_runningScene) != nullptr;
    bool newIsTransition = dynamic_cast<TransitionScene*>(m_nextScene) != nullptr;

    if (!newIsTransition) {
        if (m_runningScene != nullptr) {
            m_runningScene->onExitTransitionDidStart();
            m_runningScene->onExit();
        }
        if (m_sendCleanupToScene && m_runningScene != nullptr) {
            m_runningScene->cleanup();
        }
    }
    if (m_runningScene != nullptr) {
        m_runningScene->release();
    }
    m_runningScene = m_nextScene;
    m_nextScene->retain();
    // Cleared before the enter calls, so a scene that onEnter asks for is kept for the next
    // drawing.
    m_nextScene = nullptr;

    if (!runningIsTransition && m_runningScene != nullptr) {
        m_runningScene->onEnter();
        m_runningScene->onEnterTransitionDidFinish();
    }
}

void Director::setProjection(Projection projection) {
    Size size = m_winSizeInPoints;
    if (m_openGLView != nullptr) {
        m_openGLView->setViewPortInPoints(0, 0, size.width, size.height);
    }
    switch (projection) {
        case Projection::_2D: {
            Mat4 orthoMatrix;
            Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &orthoMatrix);
            loadMatrix(MatrixStackType::PROJECTION, Mat4::IDENTITY * orthoMatrix);
            loadIdentityMatrix(MatrixStackType::MODELVIEW);
            break;
        }
        case Projection::_3D: {
            // Eye distance at which a 60 degree view just spans the height at z = 0. For a height
            // of 640 it is 553.3, where the view covers 2 * 553.3 * tan 30 = 639; the far plane
            // then lies at 873.3, which is 320 behind z = 0.
            float zeye = size.height / 1.1566f;
            Mat4 matrixPerspective;
            Mat4 matrixLookup;
            Mat4::createPerspective(60, size.width / size.height, 10, zeye + size.height / 2, &matrixPerspective);
            Mat4::createLookAt(Vec3(size.width / 2, size.height / 2, zeye), Vec3(size.width / 2, size.height / 2, 0),
                               Vec3(0.0f, 1.0f, 0.0f), &matrixLookup);
            loadMatrix(MatrixStackType::PROJECTION, Mat4::IDENTITY * matrixPerspective * matrixLookup);
            loadIdentityMatrix(MatrixStackType::MODELVIEW);
            break;
        }
        // CUSTOM loads nothing; a listener to the event below can put its own matrix in place.
        default:
            break;
    }
    m_projection = projection;
    GL::setProjectionMatrixDirty();
    m_eventDispatcher->dispatchEvent(m_eventProjectionChanged);
}

void Director::setAlphaBlending(bool on) {
    if (on) {
        GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        GL::blendFunc(GL_ONE, GL_ZERO);
    }
}

void Director::setGLDefaultValues() {
    setAlphaBlending(true);
    plat::gl::api().glDisable(GL_DEPTH_TEST);
    setProjection(m_projection);
    plat::gl::api().glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

Vec2 Director::convertToGL(const Vec2& uiPoint) {
    if (m_openGLView == nullptr) {
        log("Director::convertToGL: no GL view is set");
        return uiPoint;
    }
    Mat4 transform;
    glToClipTransform(&transform);
    Mat4 transformInv = transform.getInversed();

    // Depth of the origin after the divide, so the inverse lands on the plane z = 0 and not at
    // some other depth along the ray.
    float zClip = transform.m[14] / transform.m[15];
    Size glSize = m_openGLView->getDesignResolutionSize();
    // UI points start at the top left with y down, while clip space runs from -1 to 1 with y up.
    // In a 960 by 640 view (0, 0) becomes (-1, 1) and (480, 320) becomes (0, 0).
    Vec4 clipCoord(2.0f * uiPoint.x / glSize.width - 1.0f, 1.0f - 2.0f * uiPoint.y / glSize.height, zClip, 1);
    Vec4 glCoord;
    transformInv.transformVector(clipCoord, &glCoord);
    // With a perspective matrix w need not be 1, and x and y are right only after dividing by it.
    float factor = 1.0f / glCoord.w;
    return Vec2(glCoord.x * factor, glCoord.y * factor);
}

void Director::destroyTextureCache() {
    if (m_textureCache != nullptr) {
        m_textureCache->waitForQuit();
        releaseAndNull(m_textureCache);
    }
}

void Director::purgeDirector() {
    // Timers and events go quiet first, so nothing they call finds a scene half taken down.
    m_scheduler->unscheduleAll();
    m_eventDispatcher->setEnabled(false);

    if (m_runningScene != nullptr) {
        m_runningScene->onExit();
        m_runningScene->cleanup();
        m_runningScene->release();
    }
    m_runningScene = nullptr;
    m_nextScene = nullptr;
    m_scenesStack.clear();

    stopAnimation();

    releaseAndNull(m_FPSLabel);
    releaseAndNull(m_drawnBatchesLabel);
    releaseAndNull(m_drawnVerticesLabel);

    FontFNT::purgeCachedData();
    FontFreeType::shutdownFreeType();
    DrawPrimitives::free();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    FileUtils::destroyInstance();
    GL::invalidateStateCache();

    destroyTextureCache();

    if (m_openGLView != nullptr) {
        // Ended after the caches are gone, since deleting GL objects needs a current context.
        m_openGLView->end();
        // The director took a reference when the view was installed; give it back so an ended view
        // does not outlive everyone who knew it.
        releaseAndNull(m_openGLView);
    }
    // This can be the last reference, and then the destructor runs; no member may be used after
    // it.
    release();
}

void glToClipTransform(Mat4* transformOut) {
    if (transformOut == nullptr) {
        return;
    }
    Director* director = Director::getInstance();
    // With column vectors the product applies the modelview first and the projection second.
    const Mat4& projection = director->getMatrix(Director::MatrixStackType::PROJECTION);
    const Mat4& modelview = director->getMatrix(Director::MatrixStackType::MODELVIEW);
    *transformOut = projection * modelview;
}

}  // namespace lumo2d
