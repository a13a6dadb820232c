/*
 * Pairs the reference taken on the contour at construction with its release at destruction,
 * skipping both for null.
 */
#include "engine/studio/armature/ColliderBody.h"

namespace lumostudio {

ColliderBody::ColliderBody(ContourData* contourData) : m_contourData(contourData) {
    if (m_contourData != nullptr) {
        m_contourData->retain();
    }
}

ColliderBody::~ColliderBody() {
    if (m_contourData != nullptr) {
        m_contourData->release();
    }
}

}  // namespace lumostudio
