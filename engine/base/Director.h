#pragma once
// The one owner of the engine's run time: the running scene, the scheduler, the action manager, the
// event dispatcher, the renderer, the texture cache, the console, three matrix stacks and the
// projection. A DisplayLinkDirector draws one frame per display-link tick. Frame time reads
// plat::Clock. end() makes the next tick purge the director, which destroys it: nothing may touch
// the director after that tick.

#include "engine/2d/Scene.h"
#include "engine/base/Mat4.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vector.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plat::gl {
class FrameFingerprint;
}

namespace lumo2d {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Renderer;
class Scheduler;
class TextureCache;

// Makes the process-wide listener ids of focus and game-controller events.
inline const char* const kFocusEventListenerId = "__cc_focus_event";
inline const char* const kControllerEventListenerId = "__cc_controller";

class Director : public Ref {
public:
    static const char* EVENT_PROJECTION_CHANGED;
    static const char* EVENT_AFTER_UPDATE;
    static const char* EVENT_AFTER_VISIT;
    static const char* EVENT_AFTER_DRAW;

    enum class Projection { _2D = 0, _3D = 1, CUSTOM = 2, DEFAULT = _3D };
    enum class MatrixStackType { MODELVIEW = 0, PROJECTION = 1, TEXTURE = 2 };

    static Director* getInstance();
    // The director if one exists; never makes one.
    static Director* getExistingInstance();

    ~Director() override;
    virtual bool init();

    virtual void setAnimationInterval(double interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    virtual void mainLoop() = 0;

    void setOpenGLView(GLView* openGLView);
    GLView* getOpenGLView() const { return m_openGLView; }

    void runWithScene(Scene* scene);
    Scene* getRunningScene() const { return m_runningScene; }
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return m_notificationNode; }

    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void end() { m_purgeDirectorInNextLoop = true; }
    // Tears everything down and destroys the director.
    void purgeDirector();

    void drawScene();
    // With a step, every frame runs it after the scheduler, paused or not, and is then drawn only
    // when the step returns true (something must reach the screen every frame) or its picture
    // would differ from the last one drawn (the scene walked once with its pixels left out, see
    // plat::gl::FrameFingerprint); a new scene or the statistics are always drawn. Without a step
    // every frame is drawn.
    void setFrameStep(std::function<bool()> step);
    // The picture shown was lost (its storage made again): the next frame is drawn.
    void forgetPicture() { m_lastPicture.reset(); }
    // Frames run so far, drawn or not.
    uint64_t getFrameTicks() const { return m_frameTicks; }
    // Frames left undrawn because the picture would not change.
    uint64_t getRestingFrames() const { return m_restingFrames; }
    // True while the scene is walked to see whether the picture changes: nothing reaches the screen.
    bool isWalkingDry() const { return m_walkingDry; }

    float getDeltaTime() const { return m_deltaTime; }
    double getAnimationInterval() const { return m_animationInterval; }
    unsigned int getTotalFrames() const { return m_totalFrames; }
    float getSecondsPerFrame() const { return m_secondsPerFrame; }

    const Size& getWinSize() const { return m_winSizeInPoints; }
    Size getWinSizeInPixels() const { return m_winSizeInPoints * m_contentScaleFactor; }
    // Set by the GL view when its design resolution changes.
    void setWinSize(const Size& size) { m_winSizeInPoints = size; }
    float getContentScaleFactor() const { return m_contentScaleFactor; }
    // The engine never changes the factor; tests set it to check what depends on it.
    void setContentScaleFactorForTesting(float scale) { m_contentScaleFactor = scale; }

    void setProjection(Projection projection);
    Projection getProjection() const { return m_projection; }
    void setAlphaBlending(bool on);
    void setGLDefaultValues();
    // With no GL view it logs and gives the point back unchanged.
    Vec2 convertToGL(const Vec2& point);

    void pushMatrix(MatrixStackType type);
    void popMatrix(MatrixStackType type);
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat);
    const Mat4& getMatrix(MatrixStackType type);
    // Every stack back to one identity matrix.
    void resetMatrixStack() { initMatrixStack(); }

    bool isDisplayStats() const { return m_displayStats; }
    void setDisplayStats(bool displayStats) { m_displayStats = displayStats; }
    void createStatsLabel();
    // The statistics labels, null while there are none.
    LabelAtlas* getFPSLabel() const { return m_FPSLabel; }
    LabelAtlas* getDrawnBatchesLabel() const { return m_drawnBatchesLabel; }
    LabelAtlas* getDrawnVerticesLabel() const { return m_drawnVerticesLabel; }
    // Bytes decoded in place of the built-in statistics sheet; null restores the built-in one.
    static void setStatsSheetForTesting(const unsigned char* bytes, size_t length);

    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher; }
    Renderer* getRenderer() const { return m_renderer; }
    TextureCache* getTextureCache() const { return m_textureCache; }
    Console* getConsole() const { return m_console; }

protected:
    struct TimeRecord {
        int64_t seconds = 0;
        int32_t microseconds = 0;
    };

    Director() = default;
    // Reads plat::Clock; false when the reading is unusable.
    static bool readClock(TimeRecord* now);
    void calculateDeltaTime();
    // Whether the frame about to be drawn differs from the last one drawn.
    bool pictureChanges();
    // The fingerprint of the picture as drawn now, by the watch of the current context; none
    // without one.
    std::optional<uint64_t> walkDry();
    // Clears, visits and renders; dry, with the pixels left out and no event sent.
    void drawPicture(bool dry);
    void setNextScene();
    void showStats();
    void calculateMPF();
    void destroyTextureCache();
    void initMatrixStack();
    std::vector<Mat4>& matrixStack(MatrixStackType type);

    std::vector<Mat4> m_modelViewMatrixStack;
    std::vector<Mat4> m_projectionMatrixStack;
    std::vector<Mat4> m_textureMatrixStack;
    bool m_purgeDirectorInNextLoop = false;
    Scheduler* m_scheduler = nullptr;
    ActionManager* m_actionManager = nullptr;
    EventDispatcher* m_eventDispatcher = nullptr;
    EventCustom* m_eventProjectionChanged = nullptr;
    EventCustom* m_eventAfterDraw = nullptr;
    EventCustom* m_eventAfterVisit = nullptr;
    EventCustom* m_eventAfterUpdate = nullptr;
    float m_deltaTime = 0.0f;
    GLView* m_openGLView = nullptr;
    TextureCache* m_textureCache = nullptr;
    double m_animationInterval = 0.0;
    double m_oldAnimationInterval = 0.0;
    bool m_displayStats = false;
    float m_accumDt = 0.0f;
    float m_frameRate = 0.0f;
    LabelAtlas* m_FPSLabel = nullptr;
    LabelAtlas* m_drawnBatchesLabel = nullptr;
    LabelAtlas* m_drawnVerticesLabel = nullptr;
    bool m_paused = false;
    unsigned int m_totalFrames = 0;
    unsigned int m_frames = 0;
    float m_secondsPerFrame = 0.0f;
    Scene* m_runningScene = nullptr;
    Scene* m_nextScene = nullptr;
    bool m_sendCleanupToScene = false;
    Vector<Scene*> m_scenesStack;
    std::unique_ptr<TimeRecord> m_lastUpdate;
    bool m_nextDeltaTimeZero = false;
    Projection m_projection = Projection::DEFAULT;
    Size m_winSizeInPoints;
    float m_contentScaleFactor = 1.0f;
    Node* m_notificationNode = nullptr;
    Renderer* m_renderer = nullptr;
    Console* m_console = nullptr;
    std::function<bool()> m_frameStep;
    const plat::gl::FrameFingerprint* m_pictureWatch = nullptr;  // the watch m_lastPicture comes from
    std::optional<uint64_t> m_lastPicture;
    uint64_t m_frameTicks = 0;
    uint64_t m_restingFrames = 0;
    bool m_walkingDry = false;
};

// The projection top times the model-view top of the director's stacks; nothing when out is null.
void glToClipTransform(Mat4* transformOut);

}  // namespace lumo2d
