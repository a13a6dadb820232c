/*
 * Holds one reference to its sprite frame from construction to destruction; a null sprite frame is
 * accepted and skipped at both ends.
 */
#include "engine/2d/AnimationFrame.h"

#include "engine/2d/SpriteFrame.h"

namespace lumo2d {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame) {
    auto* frame = new AnimationFrame(spriteFrame);
    frame->autorelease();
    return frame;
}

AnimationFrame::AnimationFrame(SpriteFrame* spriteFrame) : m_spriteFrame(spriteFrame) {
    if (m_spriteFrame != nullptr) {
        m_spriteFrame->retain();
    }
}

AnimationFrame::~AnimationFrame() {
    if (m_spriteFrame != nullptr) {
        m_spriteFrame->release();
    }
}

}  // namespace lumo2d
