#pragma once
// The timeline of one widget within one action: five tracks of key frames (move, scale, rotation,
// tint, fade, in file order) bound by action tag to a widget of the tree the entry was read with.
// The tracks build one spawn that runs them together; each track chains the actions of its
// frames, the first frame only marking where the track starts. The entry never keeps its widget
// alive: once the widget is destroyed, playing, stopping and posing do nothing.

#include "engine/2d/Spawn.h"
#include "engine/base/Vector.h"
#include "engine/studio/timeline/ActionFrame.h"

#include <rapidjson/document.h>

#include <array>
#include <cstdint>

namespace lumo2d {
class Node;
class Sequence;
}  // namespace lumo2d

namespace lumostudio {

class ActionTargetWatch;
class UibLoader;
class UibNode;

class ActionNode : public lumo2d::Ref {
public:
    static constexpr int32_t kFrameArrayNum = ActionFrame::kFrameTypeCount;

    ActionNode() = default;
    ~ActionNode() override;

    // Sets every track to where it is at the time (seconds); false when the last track to decide
    // was still before its first frame.
    virtual bool updateToTime(float time);
    virtual void playAction();
    virtual void stopAction();
    virtual void initWithDictionary(const rapidjson::Value& dic, lumo2d::Ref* root);
    virtual void initWithBinary(const UibLoader* loader, const UibNode* node, lumo2d::Ref* root);
    virtual bool isActionDone();
    virtual lumo2d::Node* getTargetNode();
    // Rebuilds the spawn of the tracks; null without a widget or without any track action.
    virtual lumo2d::Spawn* buildAction();
    virtual void runOnTarget();
    virtual void bindToWidgetTree(lumo2d::Ref* root);
    virtual void applyFrame(float duration, float progress, ActionFrame* srcFrame, ActionFrame* dstFrame);

    // Stores the seconds per frame step and rebuilds the action.
    void setUnitTime(float unitTime);
    float getUnitTime() const { return m_unitTime; }
    int32_t getActionTag() const { return m_actionTag; }
    // 0 for an entry without frames; the first index reads at most 99999.
    int32_t getFirstFrameIndex() const;
    int32_t getLastFrameIndex() const;

private:
    friend class ActionTargetWatch;

    void addFrame(int32_t kind, ActionFrame* frame, const std::vector<float>& parameters);
    void bindTarget(lumo2d::Node* target);
    void unbindTarget();
    void targetGone();

    float m_unitTime = 0.1f;
    int32_t m_actionTag = 0;
    lumo2d::Spawn* m_builtAction = nullptr;      // retained
    lumo2d::Sequence* m_playedAction = nullptr;  // retained
    lumo2d::Node* m_target = nullptr;            // not retained; cleared when the widget goes
    ActionTargetWatch* m_targetWatch = nullptr;  // owned by the target's components
    std::array<lumo2d::Vector<ActionFrame*>, kFrameArrayNum> m_frameArray;
};

}  // namespace lumostudio
