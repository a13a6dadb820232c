/*
 * Turns a finger's position into a value in proportion to the width; every change passes through
 * setValue, which keeps it within the limits.
 */
#include "platform/ui/Slider.h"

#include "platform/ui/Create.h"

#include <algorithm>

namespace plat::ui {

std::shared_ptr<Slider> Slider::create(const Rect& frame) {
    return ui::create<Slider>(frame);
}

void Slider::setValue(double value, bool) {
    // std::clamp requires ordered limits; with minimum 5 and maximum 1 the upper one becomes 5,
    // and so does the value.
    m_value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    setNeedsDisplay();
}

void Slider::setMinimumValue(double value) {
    m_minimum = value;
    setValue(m_value);
}

void Slider::setMaximumValue(double value) {
    m_maximum = value;
    setValue(m_value);
}

double Slider::positionForValue(double value) const {
    double span = m_maximum - m_minimum;
    // From 0 to 10 on a track 200 wide, 2.5 sits 50 from the left; an empty range gives the left
    // edge.
    return span > 0 ? bounds().x() + bounds().width() * (value - m_minimum) / span : bounds().x();
}

void Slider::track(const Point& point) {
    double width = bounds().width();
    double share = width > 0 ? (point.x - bounds().x()) / width : 0;
    double before = m_value;
    // A finger beyond either end gives a share below 0 or above 1, which setValue clamps.
    setValue(m_minimum + share * (m_maximum - m_minimum));
    if (m_continuous && m_value != before) {
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

void Slider::beginTracking(const Point& point) {
    // Saved before track() changes the value, for the comparison in endTracking.
    m_valueAtStart = m_value;
    track(point);
}

void Slider::continueTracking(const Point& point) {
    track(point);
}

void Slider::endTracking(const Point& point) {
    track(point);
    if (!m_continuous && m_value != m_valueAtStart) {
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

}  // namespace plat::ui
