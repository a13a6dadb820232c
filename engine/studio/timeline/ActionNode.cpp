/*
 * Reads one widget's key frames into a track for each property, binds them to the widget with the
 * entry's action tag, and plays them or poses the widget at a given time. Both init methods fill
 * the tracks and then look up the target. setUnitTime builds the spawn that playAction needs, so
 * it has to come after binding. updateToTime works from the frames themselves and uses no built
 * action. A watch component on the target links the node and this entry, and the two pointers are
 * set and cleared together.
 */
#include "engine/studio/timeline/ActionNode.h"

#include "engine/2d/Node.h"
#include "engine/2d/Sequence.h"
#include "engine/base/StringUtils.h"
#include "engine/studio/JsonValueReader.h"
#include "engine/studio/UibNode.h"
#include "engine/studio/timeline/ActionFadeFrame.h"
#include "engine/studio/timeline/ActionMoveFrame.h"
#include "engine/studio/timeline/ActionRotationFrame.h"
#include "engine/studio/timeline/ActionScaleFrame.h"
#include "engine/studio/timeline/ActionTargetWatch.h"
#include "engine/studio/timeline/ActionTintFrame.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetFinder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lumostudio {

namespace {

// Keeps the low eight bits, so 300 gives 44 and -1 gives 255.
uint8_t actionNodeChannel(int value) {
    return static_cast<uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

float actionNodeFloat(const char* text) {
    return static_cast<float>(lumo2d::utils::atof(text));
}

// The children of a binary node, as a range.
struct ActionNodeChildren {
    const UibNode* first;
    int count;
    const UibNode* begin() const { return first; }
    const UibNode* end() const { return first + count; }
};

// A null child array gets the count 0, so that begin equals end and a loop over the range does
// nothing.
ActionNodeChildren actionNodeChildren(const UibLoader* loader, const UibNode* node) {
    const UibNode* first = node->getChildArray(loader);
    return {first, first != nullptr ? node->getChildNum() : 0};
}

}  // namespace

// Unbinding comes first, so the watch on the target forgets this entry before the entry goes away.
// The two assignments then give up the references to the actions.
ActionNode::~ActionNode() {
    unbindTarget();
    lumo2d::assignRetained(m_playedAction, static_cast<lumo2d::Sequence*>(nullptr));
    lumo2d::assignRetained(m_builtAction, static_cast<lumo2d::Spawn*>(nullptr));
}

// Takes over the caller's reference from new: the track keeps its own and the release drops the
// first. The kind is the track index and has to be below the number of tracks. The parameters are
// copied here, so they must be complete before the call.
void ActionNode::addFrame(int32_t kind, ActionFrame* frame, const std::vector<float>& parameters) {
    frame->setEasingParameter(parameters);
    m_frameArray[static_cast<size_t>(kind)].pushBack(frame);
    frame->release();
}

// One frame record can hold several properties and adds a frame to the track of each one present,
// all with the same index, tween type and parameters. Frames are appended in file order and not
// sorted, while the methods below take each track as ascending.
void ActionNode::initWithDictionary(const rapidjson::Value& dic, lumo2d::Ref* root) {
    const JsonValueReader* json = JsonValueReader::getInstance();
    m_actionTag = json->getIntValue(dic, "ActionTag");
    const int frameCount = json->getArrayCount(dic, "actionframelist");
    for (int i = 0; i < frameCount; ++i) {
        const rapidjson::Value& frameDic = json->getDictionaryFromArray(dic, "actionframelist", i);
        const int frameIndex = json->getIntValue(frameDic, "frameid");
        const int tweenType = json->getIntValue(frameDic, "tweenType");
        std::vector<float> parameters(static_cast<size_t>(json->getArrayCount(frameDic, "tweenParameter")));
        for (size_t j = 0; j < parameters.size(); ++j) {
            parameters[j] = json->getFloatValueFromArray(frameDic, "tweenParameter", static_cast<int>(j), 0.0f);
        }
        auto start = [&](ActionFrame* frame) {
            frame->setFrameIndex(frameIndex);
            frame->setEasingType(tweenType);
            return frame;
        };
        // The x key alone decides whether there is a move frame; a record with only "positiony"
        // adds none. Scale goes by "scalex" and tint by "colorr" in the same way.
        if (json->checkObjectExist(frameDic, "positionx")) {
            auto* frame = new ActionMoveFrame();
            start(frame);
            frame->setPosition(
                lumo2d::Vec2(json->getFloatValue(frameDic, "positionx"), json->getFloatValue(frameDic, "positiony")));
            addFrame(ActionFrame::kMove, frame, parameters);
        }
        if (json->checkObjectExist(frameDic, "scalex")) {
            auto* frame = new ActionScaleFrame();
            start(frame);
            frame->setScaleX(json->getFloatValue(frameDic, "scalex"));
            frame->setScaleY(json->getFloatValue(frameDic, "scaley"));
            addFrame(ActionFrame::kScale, frame, parameters);
        }
        if (json->checkObjectExist(frameDic, "rotation")) {
            auto* frame = new ActionRotationFrame();
            start(frame);
            frame->setRotation(json->getFloatValue(frameDic, "rotation"));
            addFrame(ActionFrame::kRotation, frame, parameters);
        }
        if (json->checkObjectExist(frameDic, "opacity")) {
            auto* frame = new ActionFadeFrame();
            start(frame);
            frame->setOpacity(json->getIntValue(frameDic, "opacity"));
            addFrame(ActionFrame::kFade, frame, parameters);
        }
        if (json->checkObjectExist(frameDic, "colorr")) {
            auto* frame = new ActionTintFrame();
            start(frame);
            frame->setColor(lumo2d::Color3B(actionNodeChannel(json->getIntValue(frameDic, "colorr")),
                                            actionNodeChannel(json->getIntValue(frameDic, "colorg")),
                                            actionNodeChannel(json->getIntValue(frameDic, "colorb"))));
            addFrame(ActionFrame::kTint, frame, parameters);
        }
    }
    // The lookup uses the action tag read at the top, so it cannot come before that.
    bindToWidgetTree(root);
}

// Unlike the JSON reader, this one depends on the order of the attributes. A frame is made as soon
// as the closing key of its property arrives ("positiony", "scaley", "rotation", "opacity" or
// "colorr") and takes the index, tween type and parameters read up to then.
void ActionNode::initWithBinary(const UibLoader* loader, const UibNode* node, lumo2d::Ref* root) {
    // Carried from one frame record to the next.
    int frameIndex = 0;
    int tweenType = 0;
    float positionX = 0;
    // Used for a "scaley" that comes before any "scalex"; later records without "scalex" reuse the
    // last value read.
    float scaleX = 1;
    for (const UibNode& child : actionNodeChildren(loader, node)) {
        const char* name = child.getName(loader);
        if (std::strcmp(name, "ActionTag") == 0) {
            m_actionTag = std::atoi(child.getValue(loader));
        } else if (std::strcmp(name, "actionframelist") == 0) {
            for (const UibNode& record : actionNodeChildren(loader, &child)) {
                // The parameters, green and blue start afresh with each record, unlike the values
                // declared above the loop.
                std::vector<float> parameters;
                int green = 255;
                int blue = 255;
                auto start = [&](ActionFrame* frame) {
                    frame->setFrameIndex(frameIndex);
                    frame->setEasingType(tweenType);
                    return frame;
                };
                for (const UibNode& attribute : actionNodeChildren(loader, &record)) {
                    const char* key = attribute.getName(loader);
                    const char* value = attribute.getValue(loader);
                    if (std::strcmp(key, "frameid") == 0) {
                        frameIndex = std::atoi(value);
                    } else if (std::strcmp(key, "tweenType") == 0) {
                        tweenType = std::atoi(value);
                    } else if (std::strcmp(key, "tweenParameter") == 0) {
                        // The control values have to precede the property keys of their record, as
                        // addFrame copies what has been collected so far.
                        for (const UibNode& item : actionNodeChildren(loader, &attribute)) {
                            parameters.push_back(actionNodeFloat(item.getValue(loader)));
                        }
                    } else if (std::strcmp(key, "positionx") == 0) {
                        positionX = actionNodeFloat(value);
                    } else if (std::strcmp(key, "positiony") == 0) {
                        // Closes the pair: "positionx" 10 followed by "positiony" 20 gives a move
                        // to (10, 20).
                        auto* frame = new ActionMoveFrame();
                        start(frame);
                        frame->setPosition(lumo2d::Vec2(positionX, actionNodeFloat(value)));
                        addFrame(ActionFrame::kMove, frame, parameters);
                    } else if (std::strcmp(key, "scalex") == 0) {
                        scaleX = actionNodeFloat(value);
                    } else if (std::strcmp(key, "scaley") == 0) {
                        auto* frame = new ActionScaleFrame();
                        start(frame);
                        frame->setScaleX(scaleX);
                        frame->setScaleY(actionNodeFloat(value));
                        addFrame(ActionFrame::kScale, frame, parameters);
                    } else if (std::strcmp(key, "rotation") == 0) {
                        auto* frame = new ActionRotationFrame();
                        start(frame);
                        frame->setRotation(actionNodeFloat(value));
                        addFrame(ActionFrame::kRotation, frame, parameters);
                    } else if (std::strcmp(key, "opacity") == 0) {
                        auto* frame = new ActionFadeFrame();
                        start(frame);
                        frame->setOpacity(std::atoi(value));
                        addFrame(ActionFrame::kFade, frame, parameters);
                    } else if (std::strcmp(key, "colorb") == 0) {
                        // Blue and green are only noted until "colorr" arrives; one that has not
                        // come by then counts as 255.
                        blue = std::atoi(value);
                    } else if (std::strcmp(key, "colorg") == 0) {
                        green = std::atoi(value);
                    } else if (std::strcmp(key, "colorr") == 0) {
                        auto* frame = new ActionTintFrame();
                        start(frame);
                        frame->setColor(lumo2d::Color3B(actionNodeChannel(std::atoi(value)), actionNodeChannel(green),
                                                        actionNodeChannel(blue)));
                        addFrame(ActionFrame::kTint, frame, parameters);
                    }
                }
            }
        }
    }
    // Done after the loop because the action tag may stand behind the frame list among the
    // children.
    bindToWidgetTree(root);
}

// A root that is not a widget, or a tree without the tag, leaves the present binding as it was.
void ActionNode::bindToWidgetTree(lumo2d::Ref* root) {
    auto* widget = dynamic_cast<lumo2d::ui::Widget*>(root);
    if (widget == nullptr) {
        return;
    }
    if (lumo2d::ui::Widget* found = lumo2d::ui::WidgetFinder::findByActionTag(widget, m_actionTag)) {
        bindTarget(found);
    }
}

// Binding the same node again changes nothing. For another node the old binding is undone first,
// so at most one watch refers to this entry.
void ActionNode::bindTarget(lumo2d::Node* target) {
    if (target == m_target) {
        return;
    }
    unbindTarget();
    ActionTargetWatch* watch = ActionTargetWatch::create(this);
    if (target->addComponent(watch)) {
        m_target = target;
        m_targetWatch = watch;
    } else {
        // The node did not take the watch, so the watch must not keep referring to this entry. The
        // entry is then unbound, the old target having been let go already.
        watch->forgetEntry();
    }
}

void ActionNode::unbindTarget() {
    if (m_target == nullptr) {
        return;
    }
    // The watch forgets the entry before it is removed, so that its removal does not reach back
    // into an entry that is being unbound. Both pointers are needed for these two calls and are
    // cleared only afterwards.
    m_targetWatch->forgetEntry();
    m_target->removeComponent(m_targetWatch->getName());
    m_target = nullptr;
    m_targetWatch = nullptr;
}

// Clears the pointers without touching the node or the watch, in contrast to unbindTarget, which
// calls both.
void ActionNode::targetGone() {
    m_target = nullptr;
    m_targetWatch = nullptr;
}

// The durations are fixed when the actions are made, so a new unit time needs a new build.
void ActionNode::setUnitTime(float unitTime) {
    m_unitTime = unitTime;
    buildAction();
}

// Looks only at the first frame of each track, which relies on ascending frame indexes. Tracks
// that start at 10 and 5 give 5; with no frames at all the result is 0.
int32_t ActionNode::getFirstFrameIndex() const {
    int32_t first = 99999;
    bool any = false;
    for (const auto& frames : m_frameArray) {
        if (!frames.empty()) {
            any = true;
            first = std::min(first, frames[0]->getFrameIndex());
        }
    }
    return any ? first : 0;
}

// The counterpart, from the last frame of each track: ends at 30 and 45 give 45, and no frames
// give 0.
int32_t ActionNode::getLastFrameIndex() const {
    int32_t last = -1;
    bool any = false;
    for (const auto& frames : m_frameArray) {
        if (!frames.empty()) {
            any = true;
            last = std::max(last, frames[frames.size() - 1]->getFrameIndex());
        }
    }
    return any ? last : 0;
}

// Makes a sequence from each track and runs the sequences side by side in one spawn. Without a
// target it returns null and leaves an earlier build in place.
lumo2d::Spawn* ActionNode::buildAction() {
    if (m_target == nullptr) {
        return nullptr;
    }
    lumo2d::Vector<lumo2d::FiniteTimeAction*> sequences;
    for (const auto& frames : m_frameArray) {
        lumo2d::Vector<lumo2d::FiniteTimeAction*> actions;
        // Starts at the second frame: an action leads from one frame to the next, so a track with
        // a single frame adds none, and the first frame's value is not applied on playing.
        for (size_t i = 1; i < frames.size(); ++i) {
            // Frames 0, 10 and 25 with a unit time of 0.1 give actions of 1.0 and 1.5 seconds.
            const int32_t steps = frames[i]->getFrameIndex() - frames[i - 1]->getFrameIndex();
            if (lumo2d::ActionInterval* action = frames[i]->getAction(static_cast<float>(steps) * m_unitTime)) {
                actions.pushBack(action);
            }
        }
        if (lumo2d::Sequence* sequence = lumo2d::Sequence::create(actions)) {
            sequences.pushBack(sequence);
        }
    }
    // Both the played wrapper and the spawn it wraps go with the old build.
    lumo2d::assignRetained(m_playedAction, static_cast<lumo2d::Sequence*>(nullptr));
    // With the played wrapper dropped above, isActionDone returns true and stopAction does nothing
    // until the next playAction.
    lumo2d::assignRetained(m_builtAction, lumo2d::Spawn::create(sequences));
    return m_builtAction;
}

void ActionNode::playAction() {
    if (m_target == nullptr || m_builtAction == nullptr) {
        return;
    }
    // Each play wraps the built spawn in a new sequence, and it is this wrapper that is run,
    // stopped and asked whether it is done. The nullptr ends the argument list.
    lumo2d::assignRetained(m_playedAction, lumo2d::Sequence::create(m_builtAction, nullptr));
    runOnTarget();
}

void ActionNode::runOnTarget() {
    lumo2d::Node* node = getTargetNode();
    if (node != nullptr && m_playedAction != nullptr) {
        node->runAction(m_playedAction);
    }
}

// The wrapper is kept after the stop, so isActionDone still asks it and runOnTarget could run it
// again.
void ActionNode::stopAction() {
    lumo2d::Node* node = getTargetNode();
    if (node != nullptr && m_playedAction != nullptr) {
        node->stopAction(m_playedAction);
    }
}

// An entry that has not been played counts as done.
bool ActionNode::isActionDone() {
    return m_playedAction == nullptr || m_playedAction->isDone();
}

lumo2d::Node* ActionNode::getTargetNode() {
    return m_target;
}

// Poses the target track by track at a time in the same unit as m_unitTime. A track whose last
// frame lies before the time applies nothing and leaves the result alone; each other track with
// frames overwrites it, so the last of them decides the return value.
bool ActionNode::updateToTime(float time) {
    bool result = false;
    for (const auto& frames : m_frameArray) {
        for (size_t i = 0; i < frames.size(); ++i) {
            ActionFrame* frame = frames[i];
            const float frameTime = static_cast<float>(frame->getFrameIndex()) * m_unitTime;
            // An exact hit applies the frame in full, and the break means that the first of
            // several frames with the same index is used.
            if (frameTime == time) {
                applyFrame(1.0f, 1.0f, nullptr, frame);
                result = true;
                break;
            }
            if (frameTime > time) {
                // Before the first frame the widget takes that frame's value, but the track
                // reports false.
                if (i == 0) {
                    applyFrame(1.0f, 1.0f, nullptr, frame);
                    result = false;
                } else {
                    ActionFrame* source = frames[i - 1];
                    const float sourceTime = static_cast<float>(source->getFrameIndex()) * m_unitTime;
                    // Cannot be zero: the earlier frame's time was neither equal to nor above the
                    // given time, or the loop would have ended there, while this frame's time is
                    // above it.
                    const float duration =
                        static_cast<float>(frame->getFrameIndex() - source->getFrameIndex()) * m_unitTime;
                    // The source is applied in full first, so that the second action starts from
                    // the source's value and not from whatever the widget shows now.
                    applyFrame(duration, 1.0f, nullptr, source);
                    // With frames 0 and 10, a unit time of 0.1 and a time of 0.25, the duration is
                    // 1.0 and the progress 0.25.
                    applyFrame(duration, (time - sourceTime) / duration, source, frame);
                    result = true;
                }
                break;
            }
        }
    }
    return result;
}

// Drives a new action by hand, one start and one update, without running it on the node, so the
// pose is set at once. The progress passes through the frame's ease, as getAction returns the
// wrapped action. Handing over the source frame lets a kind that overrides the two-argument form
// use it.
void ActionNode::applyFrame(float duration, float progress, ActionFrame* srcFrame, ActionFrame* dstFrame) {
    lumo2d::ActionInterval* action = dstFrame->getAction(duration, srcFrame);
    lumo2d::Node* node = getTargetNode();
    if (action != nullptr && node != nullptr) {
        action->startWithTarget(node);
        action->update(progress);
    }
}

}  // namespace lumostudio
