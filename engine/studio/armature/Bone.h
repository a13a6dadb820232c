#pragma once
// One bone of an armature: a node whose transform in armature space is composed every update from
// what its tween wrote, its rest pose (data version 0.3 on), its own node properties and its parent
// bone. The node's skew and rotation are added as they are stored, in degrees, to the record's
// radians. Child bones sit in the bone's child list but stay node children of the armature, which
// draws their displays itself. A bone's own colour is always white: the armature colours the
// skeleton, key frames tint single bones.

#include "engine/2d/Node.h"
#include "engine/base/Mat4.h"
#include "engine/renderer/BlendFunc.h"
#include "engine/studio/armature/BaseData.h"
#include "engine/studio/armature/BoneData.h"
#include "engine/studio/armature/FrameData.h"

#include <string>

namespace lumostudio {

class Armature;
class ColliderDetector;
class DisplayManager;
class Skin;
class Tween;

class Bone : public lumo2d::Node {
public:
    // From this data version on, tween values are offsets from the rest pose and key-frame z-orders
    // add to the bone's own.
    static constexpr float kRestPoseVersion = 0.3f;

    // Autoreleased.
    static Bone* create();
    static Bone* create(const std::string& name);
    ~Bone() override;

    bool init() override { return init(""); }
    virtual bool init(const std::string& name);

    virtual void setTransformDirty(bool dirty) { m_boneTransformDirty = dirty; }
    virtual bool isTransformDirty() const { return m_boneTransformDirty; }
    // Bone space to armature space.
    virtual lumo2d::Mat4 getNodeToArmatureTransform() const { return m_worldTransform; }
    virtual ColliderDetector* getColliderDetector() const;
    // Keeps a reference; takes the record's name and z-order.
    virtual void setBoneData(BoneData* boneData);
    virtual BoneData* getBoneData() const { return m_boneData; }
    // Null clears the armature parent bone.
    virtual void setArmature(Armature* armature);
    virtual Armature* getArmature() const { return m_armature; }
    // Keeps a reference.
    virtual void setChildArmature(Armature* childArmature);
    virtual Armature* getChildArmature() const { return m_childArmature; }
    virtual DisplayManager* getDisplayManager() const { return m_displayManager; }
    virtual void setIgnoreMovementBoneData(bool ignore) { m_ignoreMovementBoneData = ignore; }
    virtual bool isIgnoreMovementBoneData() const { return m_ignoreMovementBoneData; }
    virtual bool getIgnoreMovementBoneData() const { return m_ignoreMovementBoneData; }
    virtual void setBlendFunc(const lumo2d::BlendFunc& blendFunc);
    virtual lumo2d::BlendFunc getBlendFunc() const { return m_blendFunc; }
    virtual void setBlendDirty(bool dirty) { m_blendDirty = dirty; }
    virtual bool isBlendDirty() const { return m_blendDirty; }
    virtual FrameData* getTweenData() const { return m_tweenData; }
    virtual BaseData* getWorldInfo() const { return m_worldInfo; }

    Tween* getTween() const { return m_tween; }

    void addChildBone(Bone* child);
    void removeChildBone(Bone* child, bool recursion);
    void removeFromParent(bool recursion);
    using lumo2d::Node::removeFromParent;
    void setParentBone(Bone* parent) { m_parentBone = parent; }
    Bone* getParentBone() const { return m_parentBone; }
    void applyParentTransform(Bone* parent);
    void updateZOrder();
    void changeDisplayWithIndex(int index, bool force);
    lumo2d::Node* getDisplayRenderNode() const;
    int getDisplayRenderNodeType() const;
    // The render node when it is a skin shown as a sprite display, else null.
    Skin* getDisplayRenderSkin() const;

    // Asks the memory for what its update reads and writes, in kPrefetchSteps steps: its own fields,
    // then those of its tween, frames and display manager, then those of the tween's frames and of
    // its skin. A step reads only what the steps before asked for: taken for all the bones of an
    // armature, step by step, the misses of one step overlap.
    static constexpr int kPrefetchSteps = 3;
    void prefetchForUpdate(int step) const;
    // The same for what the armature's drawing reads of it and of its skin.
    void prefetchForDraw(int step) const;

    // Reorders nothing when z is the current local z-order.
    void setLocalZOrder(int z) override;
    void update(float delta) override;
    lumo2d::Mat4 getNodeToWorldTransform() const override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const lumo2d::Color3B& parentColor) override;
    void updateColor() override;

protected:
    Bone() = default;

private:
    BoneData* m_boneData = nullptr;              // referenced
    Armature* m_armature = nullptr;              // the owner
    Armature* m_childArmature = nullptr;         // referenced
    DisplayManager* m_displayManager = nullptr;  // owned
    bool m_ignoreMovementBoneData = false;
    lumo2d::BlendFunc m_blendFunc = lumo2d::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool m_blendDirty = false;
    Tween* m_tween = nullptr;          // owned
    FrameData* m_tweenData = nullptr;  // owned
    Bone* m_parentBone = nullptr;
    bool m_boneTransformDirty = true;
    lumo2d::Mat4 m_worldTransform;
    BaseData* m_worldInfo = nullptr;       // owned
    Bone* m_armatureParentBone = nullptr;  // the parent bone of a nested armature
    float m_dataVersion = 0.0f;
};

}  // namespace lumostudio
