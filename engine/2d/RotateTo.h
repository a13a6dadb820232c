#pragma once
// Turns a node to an angle the short way round: the start is reduced into (-360, 360) and the
// difference into [-180, 180]. A skewed node (different X and Y rotations) turns each separately.

#include "engine/2d/ActionInterval.h"

namespace lumo2d {

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);

    RotateTo* clone() const override { return create(m_duration, m_dstAngleX); }
    RotateTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_dstAngleX = 0;
    float m_startAngleX = 0;
    float m_diffAngleX = 0;
    float m_dstAngleY = 0;
    float m_startAngleY = 0;
    float m_diffAngleY = 0;
};

}  // namespace lumo2d
