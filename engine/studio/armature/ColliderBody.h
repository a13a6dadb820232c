#pragma once
// One collision contour of a bone's display and where its vertices were last put: one point per
// contour vertex, (0, 0) until the detector that owns the body first moves it.

#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"
#include "engine/studio/armature/ContourData.h"

#include <vector>

namespace lumostudio {

class ColliderBody : public lumo2d::Ref {
public:
    // Keeps a reference to the contour (which may be null).
    explicit ColliderBody(ContourData* contourData);
    ~ColliderBody() override;

    virtual std::vector<lumo2d::Vec2>& getCalculatedVertexList() { return m_calculatedVertexList; }
    virtual const std::vector<lumo2d::Vec2>& getCalculatedVertexList() const { return m_calculatedVertexList; }

    ContourData* getContourData() const { return m_contourData; }

private:
    std::vector<lumo2d::Vec2> m_calculatedVertexList;
    ContourData* m_contourData = nullptr;  // referenced
};

}  // namespace lumostudio
