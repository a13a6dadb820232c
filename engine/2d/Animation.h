#pragma once
// A frame animation as sprites read it: its frames in order.

#include "engine/2d/AnimationFrame.h"
#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

namespace lumo2d {

class Animation : public Ref {
public:
    // Autoreleased; retains the frames.
    static Animation* create(const Vector<AnimationFrame*>& frames);

    const Vector<AnimationFrame*>& getFrames() const { return m_frames; }

private:
    explicit Animation(const Vector<AnimationFrame*>& frames) : m_frames(frames) {}

    Vector<AnimationFrame*> m_frames;
};

}  // namespace lumo2d
