#pragma once
// An engine view for tests: a headless Mesa view of width x height pixels installed in the director,
// on a manual clock of its own (benches ask for the real clock). tick() moves the clock and draws
// one frame; pixels read back with y up from the bottom row; gestures enter through the EAGL view
// in view points (origin top left), as the window would send them. When the rig goes, the director
// is purged and the touch slots are freed.

#include "engine/base/Vec2.h"
#include "engine/platform/LMEAGLView.h"
#include "platform/core/ManualClock.h"
#include "platform/graphics/Image.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace lumo2d {
class Director;
class GLView;
class Scene;
}  // namespace lumo2d

namespace support {

class EngineView {
public:
    static constexpr GLuint kDepth24Stencil8 = 0x88F0;

    struct Options {
        GLuint depthFormat = 0;
        bool manualClock = true;
    };

    EngineView(int width, int height) : EngineView(width, height, Options{}) {}
    EngineView(int width, int height, Options options);
    ~EngineView();
    EngineView(const EngineView&) = delete;
    EngineView& operator=(const EngineView&) = delete;

    lumo2d::LMEAGLView* eaglView() const { return m_eaglView; }
    lumo2d::GLView* glView() const { return m_glView; }
    lumo2d::Director* director() const { return m_director; }
    plat::testing::ManualClock& clock() { return m_clock.value(); }

    // Starts the director on the scene (its first loop draws nothing: no time has passed since the
    // start); the scene becomes the running one at the next tick.
    void run(lumo2d::Scene* scene);
    // Moves the manual clock by `seconds`, then draws one frame.
    void tick(double seconds = 1.0 / 60);
    // Waits until GL has drawn everything asked of it.
    void finish() const;

    // RGBA of one pixel, or of a region in rows from the bottom one up.
    std::array<uint8_t, 4> pixel(int x, int y) const;
    std::vector<uint8_t> region(int x, int y, int width, int height) const;
    // The whole view as a picture, top row first.
    plat::Image frame() const;

    // One finger each: down and up at a point; down at `from`, moved to `to`, up there.
    void tap(lumo2d::Vec2 at);
    void drag(lumo2d::Vec2 from, lumo2d::Vec2 to);

private:
    std::optional<plat::testing::ManualClock> m_clock;
    int m_width;
    int m_height;
    lumo2d::LMEAGLView* m_eaglView = nullptr;
    lumo2d::GLView* m_glView = nullptr;
    lumo2d::Director* m_director = nullptr;
    intptr_t m_nextFinger = 1;
};

}  // namespace support
