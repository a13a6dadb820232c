/*
 * Turns a tween type into an ease wrapped round the action that a frame kind builds. The
 * one-argument getAction of a kind makes its plain action and hands it to getEasingAction, which
 * adds a Bezier ease, an ease from the table, or nothing. The two-argument form falls back on the
 * one-argument form, so a kind that needs no source frame overrides only the latter.
 */
#include "engine/studio/timeline/ActionFrame.h"

#include "engine/2d/EaseBezierAction.h"
#include "engine/2d/EaseCurveAction.h"
#include "engine/base/Log.h"

namespace lumostudio {

namespace {

using lumo2d::ActionInterval;

// Gives the create function of each ease class one common signature, so that their addresses fit
// in a single table.
template <class Ease>
ActionInterval* actionFrameEase(ActionInterval* action) {
    return Ease::create(action);
}

// Tween types 1..30, in their numbering.
using ActionFrameEaseMaker = ActionInterval* (*)(ActionInterval*);
// The position is the tween type less one: type 4 is entry 3, EaseQuadraticActionIn. Inserting or
// moving an entry changes the ease of every type behind it.
constexpr ActionFrameEaseMaker kActionFrameEases[] = {
    actionFrameEase<lumo2d::EaseSineIn>,
    actionFrameEase<lumo2d::EaseSineOut>,
    actionFrameEase<lumo2d::EaseSineInOut>,
    actionFrameEase<lumo2d::EaseQuadraticActionIn>,
    actionFrameEase<lumo2d::EaseQuadraticActionOut>,
    actionFrameEase<lumo2d::EaseQuadraticActionInOut>,
    actionFrameEase<lumo2d::EaseCubicActionIn>,
    actionFrameEase<lumo2d::EaseCubicActionOut>,
    actionFrameEase<lumo2d::EaseCubicActionInOut>,
    actionFrameEase<lumo2d::EaseQuarticActionIn>,
    actionFrameEase<lumo2d::EaseQuarticActionOut>,
    actionFrameEase<lumo2d::EaseQuarticActionInOut>,
    actionFrameEase<lumo2d::EaseQuinticActionIn>,
    actionFrameEase<lumo2d::EaseQuinticActionOut>,
    actionFrameEase<lumo2d::EaseQuinticActionInOut>,
    actionFrameEase<lumo2d::EaseExponentialIn>,
    actionFrameEase<lumo2d::EaseExponentialOut>,
    actionFrameEase<lumo2d::EaseExponentialInOut>,
    actionFrameEase<lumo2d::EaseCircleActionIn>,
    actionFrameEase<lumo2d::EaseCircleActionOut>,
    actionFrameEase<lumo2d::EaseCircleActionInOut>,
    actionFrameEase<lumo2d::EaseElasticIn>,
    actionFrameEase<lumo2d::EaseElasticOut>,
    actionFrameEase<lumo2d::EaseElasticInOut>,
    actionFrameEase<lumo2d::EaseBackIn>,
    actionFrameEase<lumo2d::EaseBackOut>,
    actionFrameEase<lumo2d::EaseBackInOut>,
    actionFrameEase<lumo2d::EaseBounceIn>,
    actionFrameEase<lumo2d::EaseBounceOut>,
    actionFrameEase<lumo2d::EaseBounceInOut>,
};
// Ties the table to the literal 30 in the range check of getEasingAction.
static_assert(std::size(kActionFrameEases) == 30);

}  // namespace

lumo2d::ActionInterval* ActionFrame::getAction(float) {
    lumo2d::log("Need a definition of <getAction> for ActionFrame");
    return nullptr;
}

// The call is virtual, so it reaches the override of the actual frame kind.
lumo2d::ActionInterval* ActionFrame::getAction(float duration, ActionFrame*) {
    return getAction(duration);
}

void ActionFrame::setEasingParameter(const std::vector<float>& parameters) {
    m_easingParameters.assign(parameters.begin(), parameters.end());
}

lumo2d::ActionInterval* ActionFrame::getEasingAction(lumo2d::ActionInterval* action) {
    if (action == nullptr) {
        return nullptr;
    }
    // Type -1 takes its curve from the first four control values; further ones are ignored.
    if (m_easingType == -1) {
        // Fewer than four control values: the frame runs linear.
        if (m_easingParameters.size() < 4) {
            return action;
        }
        lumo2d::EaseBezierAction* ease = lumo2d::EaseBezierAction::create(action);
        if (ease != nullptr) {
            ease->setBezierParameters(m_easingParameters[0], m_easingParameters[1], m_easingParameters[2],
                                      m_easingParameters[3]);
        }
        return ease;
    }
    // The default type 0 ends here too, so a frame without a tween type runs linear.
    if (m_easingType < 1 || m_easingType > 30) {
        return action;
    }
    return kActionFrameEases[m_easingType - 1](action);
}

}  // namespace lumostudio
