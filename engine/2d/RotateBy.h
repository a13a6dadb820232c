#pragma once
// Turns a node by an angle from wherever it stands: both skew rotations, each by its own delta, or
// the three rotations of a 3D node.

#include "engine/2d/ActionInterval.h"
#include "engine/base/Vec3.h"

namespace lumo2d {

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleX, float deltaAngleY);
    static RotateBy* create(float duration, const Vec3& deltaAngle3D);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_deltaAngleX = 0;
    float m_startAngleX = 0;
    float m_deltaAngleY = 0;
    float m_startAngleY = 0;
    bool m_is3D = false;
    Vec3 m_deltaAngle3D;
    Vec3 m_startAngle3D;
};

}  // namespace lumo2d
