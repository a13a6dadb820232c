#include "engine/studio/armature/DecorativeDisplay.h"

#include "engine/2d/Autoreleased.h"

namespace lumostudio {

DecorativeDisplay* DecorativeDisplay::create() {
    return lumo2d::autoreleasedIfInit(new DecorativeDisplay(), [](DecorativeDisplay* d) { return d->init(); });
}

DecorativeDisplay::~DecorativeDisplay() {
    if (m_display != nullptr) {
        m_display->release();
    }
}

void DecorativeDisplay::setDisplay(lumo2d::Node* display) {
    if (display == m_display) {
        return;
    }
    if (display != nullptr) {
        display->retain();
    }
    if (m_display != nullptr) {
        m_display->release();
    }
    m_display = display;
}

}  // namespace lumostudio
