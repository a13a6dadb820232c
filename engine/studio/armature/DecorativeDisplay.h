#pragma once
// One built display of a bone: the render node made for a display record, the record itself and,
// for a sprite display whose sub-texture has contours, its collider detector. Each is held by a
// reference; storing the same object again changes nothing.

#include "engine/2d/Node.h"
#include "engine/base/Ref.h"

namespace lumostudio {

class ColliderDetector;
class DisplayData;

class DecorativeDisplay : public lumo2d::Ref {
public:
    // Empty; autoreleased.
    static DecorativeDisplay* create();
    ~DecorativeDisplay() override;

    virtual bool init() { return true; }
    virtual void setDisplay(lumo2d::Node* display);
    virtual lumo2d::Node* getDisplay() const { return m_display; }
    virtual void setDisplayData(DisplayData* displayData);
    virtual DisplayData* getDisplayData() const { return m_displayData; }
    virtual void setColliderDetector(ColliderDetector* detector);
    virtual ColliderDetector* getColliderDetector() const { return m_colliderDetector; }

private:
    DecorativeDisplay() = default;

    lumo2d::Node* m_display = nullptr;
    DisplayData* m_displayData = nullptr;
    ColliderDetector* m_colliderDetector = nullptr;
};

}  // namespace lumostudio
