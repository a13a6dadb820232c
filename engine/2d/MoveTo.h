#pragma once
// Moves a node to a position; the distance is taken at each start. Its reverse moves back by the
// distance of the last start.

#include "engine/2d/MoveBy.h"

namespace lumo2d {

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);

    MoveTo* clone() const override { return create(m_duration, m_endPosition); }
    void startWithTarget(Node* target) override;

private:
    Vec2 m_endPosition;
};

}  // namespace lumo2d
