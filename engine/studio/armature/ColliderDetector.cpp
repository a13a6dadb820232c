/*
 * Builds one body per contour and recomputes the bodies' points from the contours whenever a
 * transform arrives. The contours themselves stay as they were, so successive transforms replace
 * one another instead of adding up. A contour has to be added, and the detector made active,
 * before the transform that is to move it.
 */
#include "engine/studio/armature/ColliderDetector.h"

#include "engine/2d/Autoreleased.h"
#include "engine/base/AffineTransform.h"

#include <algorithm>

namespace lumostudio {

ColliderDetector* ColliderDetector::create(Bone* bone) {
    return lumo2d::autoreleasedIfInit(new ColliderDetector(), [bone](ColliderDetector* d) { return d->init(bone); });
}

bool ColliderDetector::init() {
    m_colliderBodyList.clear();
    return true;
}

bool ColliderDetector::init(Bone* bone) {
    init();
    setBone(bone);
    return true;
}

void ColliderDetector::addContourData(ContourData* contourData) {
    auto* body = new ColliderBody(contourData);
    m_colliderBodyList.pushBack(body);
    body->release();  // the list keeps the only reference
    if (contourData != nullptr) {
        // Sized here because updateTransform writes by index and does not grow the list.
        body->getCalculatedVertexList().assign(contourData->vertices.size(), lumo2d::Vec2());
    }
}

void ColliderDetector::addContourDataList(const lumo2d::Vector<ContourData*>& contourDataList) {
    for (ContourData* contourData : contourDataList) {
        addContourData(contourData);
    }
}

void ColliderDetector::updateTransform(const lumo2d::Mat4& t) {
    if (!m_active) {
        return;
    }
    for (ColliderBody* body : m_colliderBodyList) {
        ContourData* contour = body->getContourData();
        if (contour == nullptr) {
            continue;
        }
        std::vector<lumo2d::Vec2>& calculated = body->getCalculatedVertexList();
        // The contour's vertex list is public and can change after the body was sized, so the
        // shorter length bounds both accesses.
        const size_t count = std::min(calculated.size(), contour->vertices.size());
        for (size_t i = 0; i < count; ++i) {
            calculated[i] = lumo2d::pointApplyTransform(contour->vertices[i], t);
        }
    }
}

}  // namespace lumostudio
