/*
 * Ties a node, a record and a collider detector to one object's lifetime. The setters swap
 * references through storeRetained, and the destructor hands the same helper null so that whatever
 * is still held is given up.
 */
#include "engine/studio/armature/DecorativeDisplay.h"

#include "engine/2d/Autoreleased.h"
#include "engine/studio/armature/ColliderDetector.h"
#include "engine/studio/armature/DisplayData.h"
#include "engine/studio/armature/RefSlot.h"

namespace lumostudio {

DecorativeDisplay* DecorativeDisplay::create() {
    return lumo2d::autoreleasedIfInit(new DecorativeDisplay(), [](DecorativeDisplay* d) { return d->init(); });
}

DecorativeDisplay::~DecorativeDisplay() {
    // The casts name the pointer type that a bare nullptr does not carry.
    storeRetained(m_display, static_cast<lumo2d::Node*>(nullptr));
    storeRetained(m_displayData, static_cast<DisplayData*>(nullptr));
    storeRetained(m_colliderDetector, static_cast<ColliderDetector*>(nullptr));
}

void DecorativeDisplay::setDisplay(lumo2d::Node* display) {
    storeRetained(m_display, display);
}

void DecorativeDisplay::setDisplayData(DisplayData* displayData) {
    storeRetained(m_displayData, displayData);
}

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector) {
    storeRetained(m_colliderDetector, detector);
}

}  // namespace lumostudio
