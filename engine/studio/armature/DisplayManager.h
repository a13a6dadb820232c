#pragma once
// The displays of one bone: one decorative display per display record of the bone, all built up
// front, and the one being shown. Switching changes only which entry is current: the manager keeps
// a reference to the current render node and gives it the bone's colour, opacity and the manager's
// visibility. An index outside the list shows nothing, as -1 does. Display nodes are never scene
// children: the armature draws them. Main thread only.

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vector.h"
#include "engine/studio/armature/DecorativeDisplay.h"

namespace lumo2d {
class Node;
}

namespace lumostudio {

class Bone;
class BoneData;
class Skin;

class DisplayManager : public lumo2d::Ref {
public:
    static constexpr int kNoDisplayType = 3;

    // Autoreleased.
    static DisplayManager* create(Bone* bone);
    ~DisplayManager() override;

    // Rebuilds the list from the record's displays; whatever was shown is cleared first.
    virtual void initDisplayList(BoneData* boneData);
    virtual void setCurrentDecorativeDisplay(DecorativeDisplay* display);
    virtual DecorativeDisplay* getCurrentDecorativeDisplay() const { return m_currentDecoDisplay; }
    // Null outside the list.
    virtual DecorativeDisplay* getDecorativeDisplayByIndex(int index) const;
    // Ignored entirely while nothing is shown.
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return m_visible; }
    // Hit test of a sprite display, with the point in world space.
    virtual bool containPoint(const lumo2d::Vec2& point) const;
    virtual bool containPoint(float x, float y) const { return containPoint(lumo2d::Vec2(x, y)); }
    virtual void setForceChangeDisplay(bool force) { m_forceChangeDisplay = force; }
    virtual bool isForceChangeDisplay() const { return m_forceChangeDisplay; }

    bool init(Bone* bone);
    // The current index again changes only the force flag.
    void changeDisplayWithIndex(int index, bool force);
    int getCurrentDisplayIndex() const { return m_displayIndex; }
    const lumo2d::Vector<DecorativeDisplay*>& getDecorativeDisplayList() const { return m_decoDisplayList; }
    lumo2d::Node* getDisplayRenderNode() const { return m_displayRenderNode; }
    // 0 sprite, 1 nested armature, 2 particle system, 3 nothing shown.
    int getDisplayRenderNodeType() const { return m_displayType; }
    // The render node when it is a skin shown as a sprite display, else null.
    Skin* getDisplayRenderSkin() const { return m_displayRenderSkin; }
    // Asks the memory for what a bone update reads in the current display and writes in the skin
    // shown.
    void prefetchShown() const;
    // The render node's (for a skin in the armature's space), or (0, 0, 0, 0) without one.
    lumo2d::Rect getBoundingBox() const;

private:
    DisplayManager() = default;

    lumo2d::Vector<DecorativeDisplay*> m_decoDisplayList;
    lumo2d::Node* m_displayRenderNode = nullptr;  // referenced
    int m_displayType = kNoDisplayType;
    Skin* m_displayRenderSkin = nullptr;                // the render node, cast once when it is set
    DecorativeDisplay* m_currentDecoDisplay = nullptr;  // the list's
    int m_displayIndex = -1;
    bool m_forceChangeDisplay = false;
    bool m_visible = true;
    Bone* m_bone = nullptr;
};

}  // namespace lumostudio
