/*
 * Turns the caller's fraction into a property value through the interpolator and hands it to the
 * virtual setter, which the base class leaves empty.
 */
#include "engine/audio/LDPropertyModifier.h"

std::shared_ptr<LDPropertyModifier> LDPropertyModifier::create(std::shared_ptr<void> theTarget,
                                                               tCDInterpolationType type, float startVal,
                                                               float endVal) {
    return std::shared_ptr<LDPropertyModifier>(new LDPropertyModifier(std::move(theTarget), type, startVal, endVal));
}

LDPropertyModifier::LDPropertyModifier(std::shared_ptr<void> theTarget, tCDInterpolationType type, float startVal,
                                       float endVal)
    : m_interpolator(type, startVal, endVal),
      m_startValue(startVal),
      m_endValue(endVal),
      m_target(std::move(theTarget)) {}

// Not a number fails the comparison and so ends the fade. Each further call at 1 or more sets the
// end value and, if asked, stops the target again.
void LDPropertyModifier::modify(float t) {
    if (t < 1.0f) {
        _setTargetProperty(m_interpolator.interpolate(t));
        return;
    }
    _setTargetProperty(m_endValue);
    if (m_stopTargetWhenComplete) {
        _stopTarget();
    }
}

// The interpolator holds its own copy, so both must change together.
void LDPropertyModifier::setStartValue(float startValue) {
    m_startValue = startValue;
    m_interpolator.setStart(startValue);
}

void LDPropertyModifier::setEndValue(float endValue) {
    m_endValue = endValue;
    m_interpolator.setEnd(endValue);
}
