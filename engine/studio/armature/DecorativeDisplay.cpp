#include "engine/studio/armature/DecorativeDisplay.h"

#include "engine/2d/Autoreleased.h"
#include "engine/studio/armature/RefSlot.h"

namespace lumostudio {

DecorativeDisplay* DecorativeDisplay::create() {
    return lumo2d::autoreleasedIfInit(new DecorativeDisplay(), [](DecorativeDisplay* d) { return d->init(); });
}

DecorativeDisplay::~DecorativeDisplay() {
    storeRetained(m_display, static_cast<lumo2d::Node*>(nullptr));
}

void DecorativeDisplay::setDisplay(lumo2d::Node* display) {
    storeRetained(m_display, display);
}

}  // namespace lumostudio
