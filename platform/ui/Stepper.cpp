/*
 * Acts when the finger lifts: the half under it picks the sign of the step, and an event follows
 * only if the stored value changed.
 */
#include "platform/ui/Stepper.h"

#include "platform/ui/Create.h"

#include <algorithm>

namespace plat::ui {

std::shared_ptr<Stepper> Stepper::create(const Rect& frame) {
    return ui::create<Stepper>(frame);
}

void Stepper::setValue(double value) {
    m_value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    setNeedsDisplay();
}

bool Stepper::canStep(bool up) const {
    if (!isEnabled() || m_step <= 0) {
        return false;
    }
    return m_wraps || (up ? m_value < m_maximum : m_value > m_minimum);
}

void Stepper::endTracking(const Point& point) {
    if (!pointInside(point)) {
        return;
    }
    double next = m_value + (point.x >= bounds().midX() ? m_step : -m_step);
    // Wrapping jumps to the opposite limit and drops the excess: from 90 with step 30 and maximum
    // 100, 120 becomes the minimum. Without wrapping, setValue stops at the limit.
    if (m_wraps && next > m_maximum) {
        next = m_minimum;
    } else if (m_wraps && next < m_minimum) {
        next = m_maximum;
    }
    double before = m_value;
    setValue(next);
    if (m_value != before) {
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

}  // namespace plat::ui
