#pragma once
// Easing curves: each maps a normalised time t (0 at the start, 1 at the end) to an eased progress.
// Nothing is clamped: back and elastic curves leave 0..1 by their shape, and any t is evaluated by the
// same formula. Arithmetic is single precision except where a curve's comment says otherwise.

#include <cstdint>

namespace lumo2d::easing {

// The curve numbers of editor files: -1 custom Bezier, 0 linear, then 1..30 from sineEaseIn to
// bounceEaseInOut in the order of the declarations below. Any other
// number is sineEaseInOut.
using TweenType = int32_t;

// parameters may be null. -1 reads the y values (indices 1, 3, 5, 7) of four control points;
// 22..24 read the elastic period from the first float (0.3 when null).
float easeByTweenType(TweenType type, float t, const float* parameters);

float sineEaseIn(float t);
float sineEaseOut(float t);
float sineEaseInOut(float t);
float quadEaseIn(float t);
float quadEaseOut(float t);
float quadEaseInOut(float t);
float cubicEaseIn(float t);
float cubicEaseOut(float t);
float cubicEaseInOut(float t);
float quartEaseIn(float t);
float quartEaseOut(float t);
float quartEaseInOut(float t);
float quintEaseIn(float t);
float quintEaseOut(float t);
float quintEaseInOut(float t);
float expoEaseIn(float t);
float expoEaseOut(float t);
float expoEaseInOut(float t);
float circEaseIn(float t);
float circEaseOut(float t);
float circEaseInOut(float t);
float elasticEaseIn(float t, float period);     // a period of 0 counts as 0.3
float elasticEaseOut(float t, float period);    // a period of 0 counts as 0.3
float elasticEaseInOut(float t, float period);  // a period of 0 counts as 0.45
float backEaseIn(float t);
float backEaseOut(float t);
float backEaseInOut(float t);
float bounceEaseIn(float t);
float bounceEaseOut(float t);
float bounceEaseInOut(float t);
float bounceTime(float t);

// The cubic Bezier through the y values at the curve parameter t (not at abscissa t); t when null.
float customBezierEase(const float* parameters, float t);
// One-dimensional cubic Bezier with control values a, b, c, d.
float bezierAt(float a, float b, float c, float d, float t);

}  // namespace lumo2d::easing
