#pragma once
// The collision contours of one sprite display of a bone, one body per contour in contour order.
// While its display is the bone's current one the detector is active, and each transform it is
// given puts every contour vertex (relative to the display's anchor point) into the space of the
// armature's parent. An inactive detector keeps the vertices it had. Main thread only.

#include "engine/base/Mat4.h"
#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/studio/armature/ColliderBody.h"
#include "engine/studio/armature/ContourData.h"

namespace lumostudio {

class Bone;

class ColliderDetector : public lumo2d::Ref {
public:
    // Inactive and without bodies; autoreleased.
    static ColliderDetector* create(Bone* bone);
    ~ColliderDetector() override = default;

    // Drops every body.
    virtual bool init();
    virtual bool init(Bone* bone);
    virtual void setBone(Bone* bone) { m_bone = bone; }
    virtual Bone* getBone() const { return m_bone; }

    // A body with one (0, 0) point per vertex of the contour.
    void addContourData(ContourData* contourData);
    void addContourDataList(const lumo2d::Vector<ContourData*>& contourDataList);
    void setActive(bool active) { m_active = active; }
    bool getActive() const { return m_active; }
    const lumo2d::Vector<ColliderBody*>& getColliderBodyList() const { return m_colliderBodyList; }
    // Moves every body's vertices by t; nothing while inactive.
    void updateTransform(const lumo2d::Mat4& t);

private:
    ColliderDetector() = default;

    lumo2d::Vector<ColliderBody*> m_colliderBodyList;
    Bone* m_bone = nullptr;
    bool m_active = false;
};

}  // namespace lumostudio
