#pragma once
// A timed interpolator: elapsed time over the duration gives a fraction t, and one of thirteen
// cubic curves p(t) = a t + b t^2 + c t^3 turns it into progress. Every transition of the engine
// (window moves and fades, image-body keys, progress bars, camera moves) uses this one step and
// differs only in what it interpolates with the progress. A transition runs until the step that
// reaches the curve's end (IsRunning); its users stop stepping it afterwards.

#include <cstdint>

namespace Hollo3D {

// The curve number: 0 linear, 1 to 12 the shaped curves; any other number is linear too.
using ENUM_INTERPOLATION = int32_t;

class CTransition {
public:
    virtual ~CTransition() = default;

    // Advances the elapsed time and recomputes the progress. A duration of 0 or less goes straight
    // to the curve's end value.
    virtual void Update(double seconds);

    void SetParam(ENUM_INTERPOLATION kind);
    // Restarts from the beginning: duration = seconds, elapsed and progress 0. The curve stays.
    void Begin(float seconds);
    // False from the step on that put the progress at the curve's end (and without a duration).
    bool IsRunning() const;

    float m_fDuration = 0.0f;
    double m_dElapsed = 0.0;
    float m_fA = 1.0f;
    float m_fB = 0.0f;
    float m_fC = 0.0f;
    float m_fProgress = 0.0f;

private:
    // Elapsed over duration, in the float the curve takes.
    float Fraction() const;
};

}  // namespace Hollo3D
