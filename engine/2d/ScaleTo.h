#pragma once
// Scales a node to given X and Y scales, and its Z scale to 1.

#include "engine/2d/ActionInterval.h"

namespace lumo2d {

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scaleX, float scaleY);

    ScaleTo* clone() const override { return create(m_duration, m_endScaleX, m_endScaleY); }
    ScaleTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_startScaleX = 0, m_startScaleY = 0, m_startScaleZ = 0;
    float m_endScaleX = 0, m_endScaleY = 0, m_endScaleZ = 1;
    float m_deltaX = 0, m_deltaY = 0, m_deltaZ = 0;
};

}  // namespace lumo2d
