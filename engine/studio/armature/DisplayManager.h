#pragma once
// The displays of one bone. For now it builds none: it keeps the display index and force flag that
// key frames ask for, and the current entry someone else made current. Its render node is that
// entry's display; the type is always 3, so the armature visits whatever it shows.

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"

namespace lumo2d {
class Node;
}

namespace lumostudio {

class Bone;
class BoneData;
class DecorativeDisplay;

class DisplayManager : public lumo2d::Ref {
public:
    static constexpr int kNoDisplayType = 3;

    // Autoreleased.
    static DisplayManager* create(Bone* bone);
    ~DisplayManager() override = default;

    virtual void initDisplayList(BoneData* boneData) { (void)boneData; }
    virtual void setCurrentDecorativeDisplay(DecorativeDisplay* display) { m_currentDecoDisplay = display; }
    virtual DecorativeDisplay* getCurrentDecorativeDisplay() const { return m_currentDecoDisplay; }
    virtual void setForceChangeDisplay(bool force) { m_forceChangeDisplay = force; }
    virtual bool isForceChangeDisplay() const { return m_forceChangeDisplay; }

    bool init(Bone* bone);
    void changeDisplayWithIndex(int index, bool force);
    int getCurrentDisplayIndex() const { return m_displayIndex; }
    lumo2d::Node* getDisplayRenderNode() const;
    int getDisplayRenderNodeType() const { return kNoDisplayType; }
    // The render node's, or (0, 0, 0, 0) without one.
    lumo2d::Rect getBoundingBox() const;

private:
    DisplayManager() = default;

    Bone* m_bone = nullptr;
    DecorativeDisplay* m_currentDecoDisplay = nullptr;  // not referenced
    int m_displayIndex = -1;
    bool m_forceChangeDisplay = false;
};

}  // namespace lumostudio
