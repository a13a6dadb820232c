#pragma once
// Moves a node by a distance. Moves stack: several on one node add up, and a position set from
// outside during the move stays in effect.

#include "engine/2d/ActionInterval.h"
#include "engine/base/Vec2.h"

namespace lumo2d {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);

    MoveBy* clone() const override { return create(m_duration, m_positionDelta); }
    MoveBy* reverse() const override { return create(m_duration, Vec2(-m_positionDelta.x, -m_positionDelta.y)); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 m_positionDelta;
    Vec2 m_startPosition;
    Vec2 m_previousPosition;
};

}  // namespace lumo2d
