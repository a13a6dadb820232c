#pragma once
// Maps a time fraction to a value between a start and an end along a curve. A fraction of 1 or
// more (or not a number) gives the end; a negative one extrapolates.

#include <cstdint>

enum tCDInterpolationType : int32_t {
    kIT_Linear = 0,
    kIT_SCurve = 1,
    kIT_Exponential = 2,
};

class LDFloatInterpolator {
public:
    LDFloatInterpolator(tCDInterpolationType type, float startVal, float endVal)
        : m_start(startVal), m_end(endVal), m_interpolationType(type) {}

    float interpolate(float t) const;

    float start() const { return m_start; }
    void setStart(float start) { m_start = start; }
    float end() const { return m_end; }
    void setEnd(float end) { m_end = end; }
    tCDInterpolationType interpolationType() const { return m_interpolationType; }
    void setInterpolationType(tCDInterpolationType type) { m_interpolationType = type; }

private:
    float m_start;
    float m_end;
    tCDInterpolationType m_interpolationType;
};
