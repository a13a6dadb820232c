/*
 * Flips only when the finger lifts inside, and sends the event after the flip so that handlers
 * read the new state.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/Create.h"

namespace plat::ui {

std::shared_ptr<Switch> Switch::create(const Rect& frame) {
    return ui::create<Switch>(frame);
}

void Switch::setOn(bool on, bool) {
    m_on = on;
    setNeedsDisplay();
}

void Switch::endTracking(const Point& point) {
    if (pointInside(point)) {
        setOn(!m_on);
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

}  // namespace plat::ui
