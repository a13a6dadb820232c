/*
 * Maps progress t to a value between two ends along a chosen curve.
 */
#include "engine/audio/LDFloatInterpolator.h"

#include <cmath>

float LDFloatInterpolator::interpolate(float t) const {
    // Written as a negation so that NaN also gives the end value.
    if (!(t < 1.0f)) {
        return m_end;
    }
    const float delta = m_end - m_start;
    switch (m_interpolationType) {
        case kIT_Linear:
            return m_start + delta * t;
        case kIT_SCurve: {
            const float squared = t * t;
            const float shape = static_cast<float>(squared * (3.0 - 2.0 * t));
            return m_start + shape * delta;
        }
        case kIT_Exponential:
            if (m_end > m_start) {
                // At t = 0 the formula gives about -0.00002, hence the special case; at 0.5 it
                // gives about 0.03.
                const float e = t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f;
                return m_start + delta * e;
            }
            // Falling values move fast first: t = 0.5 already covers about 97% of the way.
            return m_start + delta * (1.0f - std::pow(2.0f, -10.0f * t));
        default:
            return 0.0f;
    }
}
