#include "game3d/core/CTransition.h"

namespace Hollo3D {

namespace {

struct Curve {
    float a, b, c;
};

// p(1) = a + b + c: 1 for kinds 0 to 9, 0 for the out-and-back kinds 10 to 12.
constexpr Curve kCurves[] = {
    {1.0f, 0.0f, 0.0f},      // linear
    {0.0f, 1.0f, 0.0f},      // slow start
    {2.0f, -1.0f, 0.0f},     // slow end
    {3.0f, -3.0f, 1.0f},     // cubic slow end
    {0.0f, 3.0f, -2.0f},     // slow start and end
    {2.0f, -3.0f, 2.0f},     // fast start and end, pause in the middle
    {9.0f, -24.0f, 16.0f},   // overshoots, dips back
    {5.0f, -8.0f, 4.0f},     // overshoots, dips back
    {9.6f, -27.6f, 19.0f},   // overshoots, dips back
    {4.4f, -5.9f, 2.5f},     // slight overshoot, settles
    {4.0f, -4.0f, 0.0f},     // out at half time and back
    {0.0f, 6.75f, -6.75f},   // out at two thirds and back
    {6.75f, -13.5f, 6.75f},  // out at one third and back
};

}  // namespace

void CTransition::SetParam(ENUM_INTERPOLATION kind) {
    const Curve& curve = kind >= 1 && kind <= 12 ? kCurves[kind] : kCurves[0];
    m_fA = curve.a;
    m_fB = curve.b;
    m_fC = curve.c;
}

void CTransition::Begin(float seconds) {
    m_fDuration = seconds;
    m_dElapsed = 0.0;
    m_fProgress = 0.0f;
}

float CTransition::Fraction() const {
    return static_cast<float>(m_dElapsed / m_fDuration);
}

bool CTransition::IsRunning() const {
    // The fraction Update ends on, so the last step is the one that reaches the end.
    return m_fDuration > 0.0f && Fraction() < 1.0f;
}

void CTransition::Update(double seconds) {
    m_dElapsed += seconds;
    const float end = m_fA + m_fB + m_fC;
    if (m_fDuration <= 0.0f) {
        m_fProgress = end;
        return;
    }
    const float t = Fraction();
    if (t <= 0.0f) {
        m_fProgress = 0.0f;
    } else if (t >= 1.0f) {
        m_fProgress = end;
    } else {
        m_fProgress = t * (m_fA + t * (m_fB + t * m_fC));
    }
}

}  // namespace Hollo3D
