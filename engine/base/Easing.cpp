/*
 * Turns linear progress t, normally 0 to 1, into eased progress; easeByTweenType selects the curve
 * by number. The functions hold no state and do not clamp, so some curves leave the 0 to 1 range
 * on purpose of their shape. Most in-out forms double t, run the ease-in on the first half and a
 * shifted ease-out on the second, and meet at 0.5.
 */
#include "engine/base/Easing.h"

#include <cmath>

namespace lumo2d::easing {

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kBackOvershoot = 1.70158f;
// Must stay the overshoot plus 1: at t = 1 the back curve is this value minus the overshoot, which
// has to be 1.
constexpr float kBackOvershootPlusOne = 2.70158f;
constexpr float kBackInOutOvershoot = 2.5949094f;
constexpr float kBackInOutOvershootPlusOne = 3.5949094f;
constexpr float kBounceFactor = 7.5625f;
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticInOutPeriod = 0.45f;
constexpr float kExpoInOffset = 0.001f;

float pow2(float exponent) {
    return std::pow(2.0f, exponent);
}

float cube(float x) {
    return x * x * x;
}

float fourth(float x) {
    return x * x * x * x;
}

float fifth(float x) {
    return x * x * x * x * x;
}

}  // namespace

// Numbers without a case fall back to sineEaseInOut. A non-null parameters needs at least one
// element whatever the type, since the period is read up front, and eight for type -1.
float easeByTweenType(TweenType type, float t, const float* parameters) {
    const float period = parameters != nullptr ? parameters[0] : kElasticPeriod;
    switch (type) {
        case -1:
            return customBezierEase(parameters, t);
        case 0:
            return t;
        case 1:
            return sineEaseIn(t);
        case 2:
            return sineEaseOut(t);
        case 3:
            return sineEaseInOut(t);
        case 4:
            return quadEaseIn(t);
        case 5:
            return quadEaseOut(t);
        case 6:
            return quadEaseInOut(t);
        case 7:
            return cubicEaseIn(t);
        case 8:
            return cubicEaseOut(t);
        case 9:
            return cubicEaseInOut(t);
        case 10:
            return quartEaseIn(t);
        case 11:
            return quartEaseOut(t);
        case 12:
            return quartEaseInOut(t);
        case 13:
            return quintEaseIn(t);
        case 14:
            return quintEaseOut(t);
        case 15:
            return quintEaseInOut(t);
        case 16:
            return expoEaseIn(t);
        case 17:
            return expoEaseOut(t);
        case 18:
            return expoEaseInOut(t);
        case 19:
            return circEaseIn(t);
        case 20:
            return circEaseOut(t);
        case 21:
            return circEaseInOut(t);
        case 22:
            return elasticEaseIn(t, period);
        case 23:
            return elasticEaseOut(t, period);
        case 24:
            return elasticEaseInOut(t, period);
        case 25:
            return backEaseIn(t);
        case 26:
            return backEaseOut(t);
        case 27:
            return backEaseInOut(t);
        case 28:
            return bounceEaseIn(t);
        case 29:
            return bounceEaseOut(t);
        case 30:
            return bounceEaseInOut(t);
        default:
            return sineEaseInOut(t);
    }
}

float sineEaseIn(float t) {
    return 1 - std::cos(t * kHalfPi);
}

float sineEaseOut(float t) {
    return std::sin(t * kHalfPi);
}

float sineEaseInOut(float t) {
    return -0.5f * (std::cos(t * kPi) - 1);
}

float quadEaseIn(float t) {
    return t * t;
}

float quadEaseOut(float t) {
    // Equals 1 - (1 - t)², so t = 0.5 gives 0.75.
    return -t * (t - 2);
}

float quadEaseInOut(float t) {
    float u = t * 2;
    if (u < 1) {
        return 0.5f * u * u;
    }
    --u;
    // Here u runs from 0 to 1 again: t = 0.75 gives u = 0.5 and a result of 0.875, mirroring 0.125
    // at t = 0.25.
    return -0.5f * (u * (u - 2) - 1);
}

float cubicEaseIn(float t) {
    return cube(t);
}

float cubicEaseOut(float t) {
    return cube(t - 1) + 1;
}

float cubicEaseInOut(float t) {
    const float u = t * 2;
    if (u < 1) {
        return 0.5f * cube(u);
    }
    // u - 2 runs from -1 to 0, so the cube climbs from -1 to 0 and the result from 0.5 to 1.
    return 0.5f * (cube(u - 2) + 2);
}

float quartEaseIn(float t) {
    return fourth(t);
}

float quartEaseOut(float t) {
    // An even power loses the sign of t - 1, so the curve is flipped by negation, unlike the cubic
    // and quintic forms.
    return -(fourth(t - 1) - 1);
}

float quartEaseInOut(float t) {
    const float u = t * 2;
    if (u < 1) {
        return 0.5f * fourth(u);
    }
    return -0.5f * (fourth(u - 2) - 2);
}

float quintEaseIn(float t) {
    return fifth(t);
}

float quintEaseOut(float t) {
    return fifth(t - 1) + 1;
}

float quintEaseInOut(float t) {
    const float u = t * 2;
    if (u < 1) {
        return 0.5f * fifth(u);
    }
    return 0.5f * (fifth(u - 2) + 2);
}

float expoEaseIn(float t) {
    // Just above 0 the power is about 0.00098, which the offset brings close to 0. The same offset
    // makes the result 0.999 at t = 1.
    return t == 0 ? 0 : pow2(10 * (t - 1)) - kExpoInOffset;
}

float expoEaseOut(float t) {
    return t == 1 ? 1 : 1 - pow2(-10 * t);
}

float expoEaseInOut(float t) {
    const float u = t * 2;
    const float w = u - 1;
    if (u < 1) {
        return 0.5f * pow2(10 * w);
    }
    // The ends are not pinned as in the one-sided forms: t = 0 gives about 0.0005 and t = 1 about
    // 0.9995.
    return 0.5f * (2 - pow2(-10 * w));
}

// The root and the step back by 1 are taken in double precision.
float circEaseIn(float t) {
    // With t above 1 the root gets a negative argument and the result is NaN.
    return static_cast<float>(-(std::sqrt(static_cast<double>(1 - t * t)) - 1.0));
}

float circEaseOut(float t) {
    const float v = t - 1;
    return std::sqrt(1 - v * v);
}

float circEaseInOut(float t) {
    const float u = t * 2;
    if (u < 1) {
        return static_cast<float>(-0.5 * (std::sqrt(static_cast<double>(1 - u * u)) - 1.0));
    }
    const float w = u - 2;
    return static_cast<float>(0.5 * (std::sqrt(static_cast<double>(1 - w * w)) + 1.0));
}

// A period of 0 would divide by zero on every frame between the ends; it counts as the default.
float elasticEaseIn(float t, float period) {
    // The ends are returned exactly; with a period of 0.3 the formula would give about -0.0005 at
    // t = 0.
    if (t == 0 || t == 1) {
        return t;
    }
    const float p = period == 0 ? kElasticPeriod : period;
    const float v = t - 1;
    return pow2(10 * v) * std::sin((v - p / 4) * (-kPi) * 2 / p);
}

float elasticEaseOut(float t, float period) {
    if (t == 0 || t == 1) {
        return t;
    }
    const float p = period == 0 ? kElasticPeriod : period;
    // The quarter-period shift makes the sine -1 at t = 0, so the curve starts from 0 and then
    // swings around 1 with shrinking height.
    return pow2(-10 * t) * std::sin((t - p / 4) * kPi * 2 / p) + 1;
}

float elasticEaseInOut(float t, float period) {
    if (t == 0 || t == 1) {
        return t;
    }
    // A period of 0 means 0.45 here, but easeByTweenType without parameters passes 0.3.
    const float p = period == 0 ? kElasticInOutPeriod : period;
    const float w = t * 2 - 1;
    const float wave = std::sin((w - p / 4) * kPi * 2 / p);
    if (w < 0) {
        return -0.5f * pow2(10 * w) * wave;
    }
    return pow2(-10 * w) * wave * 0.5f + 1;
}

float backEaseIn(float t) {
    // Negative until t reaches about 0.63, the pull back before the move: t = 0.5 gives about
    // -0.088.
    return t * t * (kBackOvershootPlusOne * t - kBackOvershoot);
}

float backEaseOut(float t) {
    const float v = t - 1;
    return v * v * (kBackOvershootPlusOne * v + kBackOvershoot) + 1;
}

float backEaseInOut(float t) {
    const float u = t * 2;
    if (u < 1) {
        return 0.5f * u * u * (kBackInOutOvershootPlusOne * u - kBackInOutOvershoot);
    }
    const float w = u - 2;
    return 0.5f * w * w * (kBackInOutOvershootPlusOne * w + kBackInOutOvershoot) + 1;
}

float bounceEaseIn(float t) {
    // The bounce-out curve turned about its centre, so the small bounces come first.
    return 1 - bounceTime(1 - t);
}

float bounceEaseOut(float t) {
    return bounceTime(t);
}

float bounceEaseInOut(float t) {
    if (t < 0.5f) {
        return 0.5f * (1 - bounceTime(1 - t * 2));
    }
    return 0.5f * bounceTime(t * 2 - 1) + 0.5f;
}

// Four parabola arcs; the thresholds are compared in double precision.
float bounceTime(float t) {
    const double wide = t;
    if (wide < 1 / 2.75) {
        return kBounceFactor * t * t;
    }
    // Each arc is centred between its thresholds and touches 1 at both. The added constant is its
    // lowest point: t = 0.5 gives about 0.0156 + 0.75 = 0.766.
    if (wide < 2 / 2.75) {
        const float s = t - 0.54545456f;
        return kBounceFactor * s * s + 0.75f;
    }
    if (wide < 2.5 / 2.75) {
        const float s = t - 0.8181818f;
        return kBounceFactor * s * s + 0.9375f;
    }
    const float s = t - 0.95454544f;
    return kBounceFactor * s * s + 0.984375f;
}

float customBezierEase(const float* parameters, float t) {
    if (parameters == nullptr) {
        return t;
    }
    const float s = 1 - t;
    // Only the odd entries are read, as the four control values of a cubic Bezier. The curve
    // starts at parameters[1] and ends at parameters[7], so 0 and 1 there give a full ease.
    return cube(s) * parameters[1] + 3 * t * s * s * parameters[3] + 3 * t * t * s * parameters[5] +
           cube(t) * parameters[7];
}

// One coordinate of a cubic Bezier from a to d; at t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
float bezierAt(float a, float b, float c, float d, float t) {
    const float s = 1 - t;
    return std::pow(s, 3.0f) * a + 3 * t * s * s * b + 3 * t * t * s * c + std::pow(t, 3.0f) * d;
}

}  // namespace lumo2d::easing
