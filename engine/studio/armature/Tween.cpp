/*
 * Moves a bone's tween data along a movement track, one update at a time. play sets the track and
 * the starting difference, and updateHandler then takes the current percent through its phases:
 * blending in, then one pass or looping. updateFrameData maps the percent to a pair of key frames,
 * and setBetween stores a start in m_from and a difference in m_between. tweenNodeTo adds the two
 * into the tween data and marks the bone's transform dirty. init with a bone, then play, must come
 * before updates, as bone, tween data and track are used without null tests.
 */
#include "engine/studio/armature/Tween.h"

#include "engine/2d/Autoreleased.h"
#include "engine/base/Easing.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/DisplayManager.h"
#include "engine/studio/armature/MovementBoneData.h"
#include "engine/studio/armature/Prefetch.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace lumostudio {

namespace {
// A Bezier curve needs its four control points.
constexpr size_t kTweenBezierParamCount = 8;
}  // namespace

Tween* Tween::create(Bone* bone) {
    return lumo2d::autoreleasedIfInit(new Tween(), [bone](Tween* t) { return t->init(bone); });
}

Tween::~Tween() {
    delete m_from;
    delete m_between;
}

// May run again on the same tween: the two owned frames are replaced, while the tween data stays
// the bone's and is only borrowed.
bool Tween::init(Bone* bone) {
    delete m_from;
    delete m_between;
    m_from = new FrameData();
    m_between = new FrameData();
    m_bone = bone;
    m_tweenData = bone != nullptr ? bone->getTweenData() : nullptr;
    if (m_tweenData != nullptr) {
        // A negative index stands for no display, as setBetween reads it.
        m_tweenData->displayIndex = -1;
    }
    Armature* armature = bone != nullptr ? bone->getArmature() : nullptr;
    m_animation = armature != nullptr ? armature->getAnimation() : nullptr;
    return true;
}

void Tween::prefetchFrames() const {
    if (m_from != nullptr) {
        // Up to the tween flag, the last field tweenNodeTo reads.
        prefetchRange(m_from, &m_from->tweenFrame);
        prefetchRange(m_between, &m_between->tweenFrame);
    }
}

void Tween::play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing) {
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    m_loopType = loop != 0 ? kLoopBlending : kPlayOnceBlending;
    // An empty segment at 0 makes the next updateFrameData search from the first key frame.
    m_betweenDuration = 0;
    m_totalDuration = 0;
    m_fromIndex = 0;
    m_toIndex = 0;

    MovementBoneData* previous = m_movementBoneData;
    m_movementBoneData = movementBoneData;
    m_rawDuration = static_cast<int>(movementBoneData->duration);

    FrameData* nextKeyFrame = movementBoneData->getFrameData(0);
    // Set before setBetween, which may take the tween data as its start: both ends then agree on
    // the display, and arriveKeyFrame switches the bone to the new track's first one.
    m_tweenData->displayIndex = nextKeyFrame->displayIndex;

    if (m_rawDuration == 0) {
        m_loopType = kSingleFrame;
        setBetween(durationTo == 0 ? nextKeyFrame : m_tweenData, nextKeyFrame);
        // An easing of kHoldEasing left from an earlier track would keep updateHandler from
        // writing the pose.
        m_frameTweenEasing = 0;
    } else if (movementBoneData->frames.size() > 1) {
        // The product is cut to whole frames: 21 at scale 0.5 gives 10.
        m_durationTween = static_cast<int>(static_cast<float>(durationTween) * movementBoneData->scale);
        if (loop != 0 && movementBoneData->delay != 0) {
            const float p = updateFrameData(1 - movementBoneData->delay);
            // The blend aims at the pose where the delayed loop will start, 0.75 of the track for
            // a delay of 0.25. m_between first holds that pose and is then overwritten with the
            // difference to it, so its fields have to be read before they are written.
            setBetween(m_tweenData, tweenNodeTo(p, m_between));
        } else {
            // Blends from the current pose only when the track changes and a blend time is given;
            // otherwise it starts on the first key frame itself.
            FrameData* from = movementBoneData != previous && durationTo != 0 ? m_tweenData : nextKeyFrame;
            setBetween(from, nextKeyFrame);
        }
    }
    // Shows the start pose at once, without waiting for an update.
    tweenNodeTo(0);
}

// The segment is emptied, so the next update walks from the first key frame to the new place. Key
// frames passed on that walk raise their events unless the animation is ignoring frame events.
void Tween::gotoAndPlay(int frameIndex) {
    gotoFrame(frameIndex);
    m_betweenDuration = 0;
    m_totalDuration = 0;
    m_fromIndex = 0;
    m_toIndex = 0;
    m_isPlaying = true;
    m_isComplete = false;
    m_isPause = false;
    // A one-frame track has nowhere to go: it stays at its start.
    m_currentPercent =
        m_rawDuration > 1 ? static_cast<float>(m_curFrameIndex) / static_cast<float>(m_rawDuration - 1) : 0.0f;
    // With m_curFrameIndex 5, a raw duration of 21 and m_nextFrameIndex 40, the percent is 5 / 20
    // = 0.25 and the current frame 10.
    m_currentFrame = m_currentPercent * static_cast<float>(m_nextFrameIndex);
}

void Tween::gotoAndPause(int frameIndex) {
    gotoAndPlay(frameIndex);
    pause();
}

void Tween::updateHandler() {
    float p = m_currentPercent;
    if (p >= 1) {
        bool finished = false;
        switch (m_loopType) {
            case kSingleFrame:
            case kPlayedOnce:
                finished = true;
                break;
            case kPlayOnceBlending:
                // Changed first, so that the next time the percent reaches 1 the run finishes.
                m_loopType = kPlayedOnce;
                if (m_durationTween <= 0) {
                    finished = true;
                    break;
                }
                // Time beyond the blend counts towards the pass: a 4-frame blend at percent 1.25
                // is 1 frame over, which is 0.05 of a 20-frame pass.
                p = (p - 1) * static_cast<float>(m_nextFrameIndex) / static_cast<float>(m_durationTween);
                m_currentPercent = p;
                // The step was long enough to cover the whole pass as well.
                if (p >= 1) {
                    finished = true;
                    break;
                }
                m_nextFrameIndex = m_durationTween;
                m_currentFrame = p * static_cast<float>(m_durationTween);
                m_totalDuration = m_betweenDuration = m_fromIndex = m_toIndex = 0;
                break;
            case kLoopBlending:
                m_loopType = kLooping;
                // At least 1, as it is divided by below.
                m_nextFrameIndex = m_durationTween > 0 ? m_durationTween : 1;
                if (m_movementBoneData->delay == 0) {
                    m_currentPercent = 0;
                    m_currentFrame = 0;
                } else {
                    // A delayed bone enters the loop part way through: delay 0.25 over 40 frames
                    // starts at frame 30, percent 0.75. Time beyond the blend is dropped here,
                    // unlike in a single pass.
                    m_currentFrame = (1 - m_movementBoneData->delay) * static_cast<float>(m_nextFrameIndex);
                    m_currentPercent = m_currentFrame / static_cast<float>(m_nextFrameIndex);
                }
                m_totalDuration = m_betweenDuration = m_fromIndex = m_toIndex = 0;
                p = m_currentPercent;
                break;
            default:
                // Only the frame wraps, 21.5 of 21 becoming 0.5. p stays at 1 or above for this
                // update, so a track without delay still arrives at its last key frame and raises
                // its event.
                m_currentFrame = std::fmod(m_currentFrame, static_cast<float>(m_nextFrameIndex));
                break;
        }
        if (finished) {
            // The pass ends on its last frame, not beyond it.
            p = m_currentPercent = 1;
            m_isComplete = true;
            m_isPlaying = false;
        }
    }

    if (p < 1 && m_loopType < 0) {
        // The blend starts fast and slows down towards its end: half way in time is sin(pi/4),
        // about 0.71 of the way.
        p = static_cast<float>(std::sin(static_cast<double>(p) * std::numbers::pi / 2));
        m_currentPercent = p;
    } else if (m_loopType >= 0) {
        p = updateFrameData(p);
    }

    // During a hold updateFrameData has still switched displays and raised events; just the pose
    // is left as it was.
    if (m_frameTweenEasing != kHoldEasing) {
        tweenNodeTo(p);
    }
}

float Tween::updateFrameData(float currentPercent) {
    // Delayed bones cross the end of the track in the middle of a loop, so 1.25 means 0.25.
    // Without a delay the percent stays above 1 to reach the last key frame.
    if (currentPercent > 1 && m_movementBoneData->delay != 0) {
        currentPercent = std::fmod(currentPercent, 1.0f);
    }
    // A track of 21 frames runs from 0 to 20, so percent 1 is frame 20.
    const float playedTime = currentPercent * static_cast<float>(m_rawDuration - 1);

    // While the time stays inside the current segment, nothing is searched, no key frame is
    // arrived at and no event is raised.
    if (playedTime < static_cast<float>(m_totalDuration) ||
        playedTime >= static_cast<float>(m_totalDuration + m_betweenDuration)) {
        const lumo2d::Vector<FrameData*>& frames = m_movementBoneData->frames;
        const int length = static_cast<int>(frames.size());
        FrameData* first = frames[0];
        FrameData* last = frames[static_cast<size_t>(length - 1)];

        // Before the first key frame the bone stands on it; both ends are the same frame, so the
        // returned fraction moves nothing.
        if (playedTime < static_cast<float>(first->frameIndex)) {
            setBetween(first, first);
            return m_currentPercent;
        }
        if (playedTime >= static_cast<float>(last->frameIndex)) {
            // The first update at the last key frame goes on to the walk below, which raises its
            // event; later ones just hold it.
            if (m_passLastFrame) {
                setBetween(last, last);
                return m_currentPercent;
            }
            m_passLastFrame = true;
        } else {
            m_passLastFrame = false;
        }

        // Walks on from the previous segment, raising the event of every key frame it passes. A
        // track whose frame indices do not rise stops after one round.
        FrameData* from = nullptr;
        FrameData* to = nullptr;
        for (int step = 0; step < length; ++step) {
            // Starts at the key frame that ended the previous segment. With keys at 0, 10 and 20,
            // a jump from 5 to 20 visits 10 and then 20, so neither event is lost.
            m_fromIndex = m_toIndex;
            from = frames[static_cast<size_t>(m_fromIndex)];
            m_totalDuration = from->frameIndex;
            m_toIndex = m_fromIndex + 1 < length ? m_fromIndex + 1 : 0;
            to = frames[static_cast<size_t>(m_toIndex)];

            if (!from->eventName.empty() && m_animation != nullptr && !m_animation->isIgnoreFrameEvent()) {
                m_animation->frameEvent(m_bone, from->eventName, from->frameIndex, static_cast<int>(playedTime));
            }
            // The equality test is what stops exactly on the last key frame, whose next one is the
            // first and has a lower index, so the range test fails there.
            if (playedTime == static_cast<float>(from->frameIndex) || (m_passLastFrame && m_fromIndex == length - 1) ||
                (static_cast<float>(from->frameIndex) <= playedTime &&
                 playedTime < static_cast<float>(to->frameIndex))) {
                break;
            }
        }

        // On the last of keys 0, 10 and 20 this is 0 - 20 = -20, a segment no time falls in, so
        // the next update searches again.
        m_betweenDuration = to->frameIndex - from->frameIndex;
        m_frameTweenEasing = from->tweenEasing;
        setBetween(from, to, false);
    }

    // Two key frames on the same index leave no length to divide by.
    float progress = m_betweenDuration == 0
                         ? 0.0f
                         : (playedTime - static_cast<float>(m_totalDuration)) / static_cast<float>(m_betweenDuration);

    // A key frame with easing 0 falls back to the movement's easing. If that is 0 too, or easing
    // -1 comes with fewer than eight parameters, the progress stays linear.
    const int easing = m_frameTweenEasing != 0 ? m_frameTweenEasing : m_tweenEasing;
    const bool curveComplete = easing != -1 || m_from->easingParams.size() >= kTweenBezierParamCount;
    if (easing != 0 && easing != kHoldEasing && !m_passLastFrame && curveComplete) {
        const float* params = m_from->easingParams.empty() ? nullptr : m_from->easingParams.data();
        progress = lumo2d::easing::easeByTweenType(easing, progress, params);
    }
    return progress;
}

// When one end has no display, the pose is taken from the end that has one and the difference is a
// frame minus itself, so the bone stands still rather than sliding to or from a hidden pose.
void Tween::setBetween(FrameData* from, FrameData* to, bool limit) {
    if (from->displayIndex < 0 && to->displayIndex >= 0) {
        m_from->copy(*to);
        m_between->subtract(*to, *to, limit);
    } else if (to->displayIndex < 0 && from->displayIndex >= 0) {
        m_from->copy(*from);
        m_between->subtract(*to, *to, limit);
    } else {
        m_from->copy(*from);
        m_between->subtract(*from, *to, limit);
    }

    // An untweened key frame is copied whole into the tween data. The flag is then set again
    // because play may later blend from the tween data, and tweenNodeTo keeps an untweened start
    // at percent 0.
    if (!from->tweenFrame) {
        if (from != m_tweenData) {
            m_tweenData->copy(*from);
        }
        m_tweenData->tweenFrame = true;
    }
    arriveKeyFrame(from);
}

void Tween::arriveKeyFrame(FrameData* keyFrameData) {
    if (keyFrameData == nullptr) {
        return;
    }
    DisplayManager* displayManager = m_bone->getDisplayManager();
    // A display that was forced on the bone is not replaced by the track's.
    if (!displayManager->isForceChangeDisplay()) {
        displayManager->changeDisplayWithIndex(keyFrameData->displayIndex, false);
    }
    m_tweenData->zOrder = keyFrameData->zOrder;
    m_bone->updateZOrder();
    m_bone->setBlendFunc(keyFrameData->blendFunc);

    Armature* childArmature = m_bone->getChildArmature();
    // A key frame that names no movement leaves the nested armature playing what it was.
    if (childArmature != nullptr && !keyFrameData->movementName.empty() && childArmature->getAnimation() != nullptr) {
        childArmature->getAnimation()->play(keyFrameData->movementName, -1, -1);
    }
}

// Each field is start plus a share of the difference: x 10 with difference 20 at 0.25 gives 15.
// node may be m_between itself, as in play, because each field is read before it is written.
FrameData* Tween::tweenNodeTo(float percent, FrameData* node) {
    FrameData* target = node != nullptr ? node : m_tweenData;
    if (!m_from->tweenFrame) {
        percent = 0;
    }
    target->x = m_from->x + percent * m_between->x;
    target->y = m_from->y + percent * m_between->y;
    target->skewX = m_from->skewX + percent * m_between->skewX;
    target->skewY = m_from->skewY + percent * m_between->skewY;
    target->scaleX = m_from->scaleX + percent * m_between->scaleX;
    target->scaleY = m_from->scaleY + percent * m_between->scaleY;
    m_bone->setTransformDirty(true);
    if (m_between->useColorInfo) {
        tweenColorTo(percent, target);
    }
    return target;
}

void Tween::tweenColorTo(float percent, FrameData* node) {
    // Channels are worked out in float and cut to whole numbers: 255 with difference -50 at 0.25
    // is 242.5, stored as 242.
    node->a = static_cast<int>(static_cast<float>(m_from->a) + static_cast<float>(m_between->a) * percent);
    node->r = static_cast<int>(static_cast<float>(m_from->r) + static_cast<float>(m_between->r) * percent);
    node->g = static_cast<int>(static_cast<float>(m_from->g) + static_cast<float>(m_between->g) * percent);
    node->b = static_cast<int>(static_cast<float>(m_from->b) + static_cast<float>(m_between->b) * percent);
    m_bone->updateColor();
}

}  // namespace lumostudio
