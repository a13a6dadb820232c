#pragma once
// One collision polygon of a sub-texture, its vertices in order.

#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"

#include <vector>

namespace lumostudio {

class ContourData : public lumo2d::Ref {
public:
    ContourData() = default;
    ~ContourData() override = default;

    virtual bool init() { return true; }
    virtual void addVertex(const lumo2d::Vec2& vertex) { vertices.push_back(vertex); }

    std::vector<lumo2d::Vec2> vertices;
};

}  // namespace lumostudio
