#pragma once
// The collision contours of a bone's display and their vertices in armature space. No display
// carries contours yet, so a detector has no bodies.

#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vector.h"

#include <vector>

namespace lumostudio {

class ColliderBody : public lumo2d::Ref {
public:
    ColliderBody() = default;
    ~ColliderBody() override = default;

    virtual const std::vector<lumo2d::Vec2>& getCalculatedVertexList() const { return m_calculatedVertexList; }

private:
    std::vector<lumo2d::Vec2> m_calculatedVertexList;
};

class ColliderDetector : public lumo2d::Ref {
public:
    ColliderDetector() = default;
    ~ColliderDetector() override = default;

    const lumo2d::Vector<ColliderBody*>& getColliderBodyList() const { return m_colliderBodyList; }

private:
    lumo2d::Vector<ColliderBody*> m_colliderBodyList;
};

}  // namespace lumostudio
