#pragma once
// One step of a frame animation: the sprite frame it shows.

#include "engine/base/Ref.h"

namespace lumo2d {

class SpriteFrame;

class AnimationFrame : public Ref {
public:
    // Autoreleased; retains the frame.
    static AnimationFrame* create(SpriteFrame* spriteFrame);
    ~AnimationFrame() override;

    SpriteFrame* getSpriteFrame() const { return m_spriteFrame; }

private:
    explicit AnimationFrame(SpriteFrame* spriteFrame);

    SpriteFrame* m_spriteFrame;  // retained
};

}  // namespace lumo2d
