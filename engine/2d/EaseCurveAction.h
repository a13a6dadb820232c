/*
 * One template supplies create, clone, reverse and update for a whole family of eases, so a
 * concrete class is an empty shell that names itself, its reverse, its curve function and its
 * base. On an update the curve bends the time fraction and the inner action receives the result.
 * Whether a period takes part is settled at compile time from the base class.
 */
#pragma once
// The eases that apply one easing curve each. Every class has its own create, clone and reverse;
// the reverse wraps the inner action's reverse in the class named second (the elastic ones keep their
// period) and is null when the inner action has no reverse.

#include "engine/2d/ActionEase.h"
#include "engine/2d/EaseBounce.h"
#include "engine/2d/EaseElastic.h"
#include "engine/base/Easing.h"

#include <type_traits>

namespace lumo2d {

// Curve is a function given as a template argument. It takes the time alone, or the time and the
// period when Base is an EaseElastic.
template <class Self, class Reverse, auto Curve, class Base = ActionEase>
class EaseCurveAction : public Base {
public:
    // Controls both the extra create overload and the form of the curve call in update.
    static constexpr bool kHasPeriod = std::is_base_of_v<EaseElastic, Base>;

    static Self* create(ActionInterval* action) { return ActionEase::template make<Self>(action); }
    // The constraint removes this overload from classes without a period, so passing one there
    // does not compile.
    static Self* create(ActionInterval* action, float period) requires kHasPeriod {
        Self* ease = create(action);
        if (ease != nullptr) {
            ease->setPeriod(period);
        }
        return ease;
    }

    // Self and Reverse are still incomplete while this base class is being instantiated, so clone
    // and reverse return ActionEase pointers; a covariant return type would need the complete
    // class.
    ActionEase* clone() const override {
        Self* copy = create(this->m_inner->clone());
        // Carries over the parameters the base keeps. Without this, a clone of an elastic ease
        // with period 0.45 would fall back to 0.3.
        copy->copyEaseParameters(*this);
        return copy;
    }

    ActionEase* reverse() const override {
        Reverse* reversed = Reverse::create(this->m_inner->reverse());
        // An inner FadeTo, for example, ends up here with null, because its own reverse is null.
        if (reversed != nullptr) {
            reversed->copyEaseParameters(*this);
        }
        return reversed;
    }

    void update(float t) override {
        // The branch not taken is discarded at compile time, so a one-argument curve is never
        // asked to accept a period.
        if constexpr (kHasPeriod) {
            this->m_inner->update(Curve(t, this->m_period));
        } else {
            this->m_inner->update(Curve(t));
        }
    }
};

// The in and out classes name each other as reverse, so both names must be known before the first
// definition.
class EaseExponentialIn;
class EaseExponentialOut;
class EaseSineIn;
class EaseSineOut;
class EaseElasticIn;
class EaseElasticOut;
class EaseBounceIn;
class EaseBounceOut;
class EaseBackIn;
class EaseBackOut;

// clang-format off
class EaseExponentialIn : public EaseCurveAction<EaseExponentialIn, EaseExponentialOut, easing::expoEaseIn> {};
class EaseExponentialOut : public EaseCurveAction<EaseExponentialOut, EaseExponentialIn, easing::expoEaseOut> {};
// An in-out class names itself: its reverse runs the reversed inner action under the same curve.
class EaseExponentialInOut : public EaseCurveAction<EaseExponentialInOut, EaseExponentialInOut, easing::expoEaseInOut> {};
class EaseSineIn : public EaseCurveAction<EaseSineIn, EaseSineOut, easing::sineEaseIn> {};
class EaseSineOut : public EaseCurveAction<EaseSineOut, EaseSineIn, easing::sineEaseOut> {};
class EaseSineInOut : public EaseCurveAction<EaseSineInOut, EaseSineInOut, easing::sineEaseInOut> {};
class EaseElasticIn : public EaseCurveAction<EaseElasticIn, EaseElasticOut, easing::elasticEaseIn, EaseElastic> {};
class EaseElasticOut : public EaseCurveAction<EaseElasticOut, EaseElasticIn, easing::elasticEaseOut, EaseElastic> {};
class EaseElasticInOut : public EaseCurveAction<EaseElasticInOut, EaseElasticInOut, easing::elasticEaseInOut, EaseElastic> {};
class EaseBounceIn : public EaseCurveAction<EaseBounceIn, EaseBounceOut, easing::bounceEaseIn, EaseBounce> {};
// The out curve of this family goes by the name bounceTime.
class EaseBounceOut : public EaseCurveAction<EaseBounceOut, EaseBounceIn, easing::bounceTime, EaseBounce> {};
class EaseBounceInOut : public EaseCurveAction<EaseBounceInOut, EaseBounceInOut, easing::bounceEaseInOut, EaseBounce> {};
class EaseBackIn : public EaseCurveAction<EaseBackIn, EaseBackOut, easing::backEaseIn> {};
class EaseBackOut : public EaseCurveAction<EaseBackOut, EaseBackIn, easing::backEaseOut> {};
class EaseBackInOut : public EaseCurveAction<EaseBackInOut, EaseBackInOut, easing::backEaseInOut> {};
// From here on the in and out classes name themselves as reverse. Reversing EaseQuadraticActionIn
// keeps the in curve, whereas reversing EaseSineIn gives an EaseSineOut.
class EaseQuadraticActionIn : public EaseCurveAction<EaseQuadraticActionIn, EaseQuadraticActionIn, easing::quadEaseIn> {};
class EaseQuadraticActionOut : public EaseCurveAction<EaseQuadraticActionOut, EaseQuadraticActionOut, easing::quadEaseOut> {};
class EaseQuadraticActionInOut : public EaseCurveAction<EaseQuadraticActionInOut, EaseQuadraticActionInOut, easing::quadEaseInOut> {};
class EaseQuarticActionIn : public EaseCurveAction<EaseQuarticActionIn, EaseQuarticActionIn, easing::quartEaseIn> {};
class EaseQuarticActionOut : public EaseCurveAction<EaseQuarticActionOut, EaseQuarticActionOut, easing::quartEaseOut> {};
class EaseQuarticActionInOut : public EaseCurveAction<EaseQuarticActionInOut, EaseQuarticActionInOut, easing::quartEaseInOut> {};
class EaseQuinticActionIn : public EaseCurveAction<EaseQuinticActionIn, EaseQuinticActionIn, easing::quintEaseIn> {};
class EaseQuinticActionOut : public EaseCurveAction<EaseQuinticActionOut, EaseQuinticActionOut, easing::quintEaseOut> {};
class EaseQuinticActionInOut : public EaseCurveAction<EaseQuinticActionInOut, EaseQuinticActionInOut, easing::quintEaseInOut> {};
class EaseCircleActionIn : public EaseCurveAction<EaseCircleActionIn, EaseCircleActionIn, easing::circEaseIn> {};
class EaseCircleActionOut : public EaseCurveAction<EaseCircleActionOut, EaseCircleActionOut, easing::circEaseOut> {};
class EaseCircleActionInOut : public EaseCurveAction<EaseCircleActionInOut, EaseCircleActionInOut, easing::circEaseInOut> {};
class EaseCubicActionIn : public EaseCurveAction<EaseCubicActionIn, EaseCubicActionIn, easing::cubicEaseIn> {};
class EaseCubicActionOut : public EaseCurveAction<EaseCubicActionOut, EaseCubicActionOut, easing::cubicEaseOut> {};
class EaseCubicActionInOut : public EaseCurveAction<EaseCubicActionInOut, EaseCubicActionInOut, easing::cubicEaseInOut> {};
// clang-format on

}  // namespace lumo2d
