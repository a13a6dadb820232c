#pragma once
// What the host layer calls on the running application: set-up, one update and one render per
// display frame, size and pause changes, sounds, and the three touch phases in view points (origin
// top left, y down).

#include <cstdint>

namespace Hollo3D {
class CWidget;
}

class IAppEngine {
public:
    virtual ~IAppEngine() = default;

    virtual void OnInit() = 0;
    virtual void Render() = 0;
    virtual void Update(double dt) = 0;
    // True when this frame must be rendered though its picture may stay the same (a frame rendered
    // elsewhere waits to go out with it); otherwise a frame whose picture would not change is left
    // out.
    virtual bool MustDrawFrame() const { return false; }
    virtual void OnSize(int width, int height) = 0;
    virtual void SetMode(int mode) = 0;
    virtual void OnPause(bool paused) = 0;
    // A sound named by a four-character UID.
    virtual void PlaySound(uint32_t uid) = 0;
    // The click of a widget that was just used.
    virtual void OnWidgetSound(Hollo3D::CWidget* widget) = 0;
    virtual void TouchBegan(int tapHint, float x, float y) = 0;
    virtual void TouchMoved(float x, float y, float previousX, float previousY) = 0;
    virtual void TouchEnded(float x, float y, float previousX, float previousY) = 0;
};
