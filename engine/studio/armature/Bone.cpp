/*
 * Runs one bone of an armature: it turns the tween's current values into a world transform and
 * passes that on to whatever the bone displays. update combines the tween data, the rest pose, the
 * node's own settings and the parent's transform into m_worldInfo and m_worldTransform, then
 * updates the child bones. A dirty flag limits this work to bones that changed or whose parent
 * did, so a parent has to be updated before its children. Bones form a tree of their own through
 * m_children, separate from the node tree. Tint and opacity take a second path, through
 * updateColor.
 */
#include "engine/studio/armature/Bone.h"

#include "engine/2d/Autoreleased.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/ArmatureData.h"
#include "engine/studio/armature/DecorativeDisplay.h"
#include "engine/studio/armature/DisplayBuilder.h"
#include "engine/studio/armature/DisplayManager.h"
#include "engine/studio/armature/Prefetch.h"
#include "engine/studio/armature/RefSlot.h"
#include "engine/studio/armature/Skin.h"
#include "engine/studio/armature/TransformMath.h"
#include "engine/studio/armature/Tween.h"

#include <algorithm>
#include <cstddef>

namespace lumostudio {

namespace {

// Index of node in the list, or the list's size.
size_t boneIndexIn(const lumo2d::Vector<lumo2d::Node*>& list, const lumo2d::Node* node) {
    return static_cast<size_t>(std::find(list.begin(), list.end(), node) - list.begin());
}

// Takes over the caller's reference to object and drops the one the slot held.
template <class T>
void boneReplaceOwned(T*& slot, T* object) {
    if (slot != nullptr) {
        slot->release();
    }
    slot = object;
}

}  // namespace

Bone* Bone::create() {
    return create("");
}

Bone* Bone::create(const std::string& name) {
    return lumo2d::autoreleasedIfInit(new Bone(), [&name](Bone* bone) { return bone->init(name); });
}

// m_armature is not released because setArmature stores it without taking a reference.
Bone::~Bone() {
    boneReplaceOwned(m_tween, static_cast<Tween*>(nullptr));
    boneReplaceOwned(m_tweenData, static_cast<FrameData*>(nullptr));
    boneReplaceOwned(m_displayManager, static_cast<DisplayManager*>(nullptr));
    boneReplaceOwned(m_worldInfo, static_cast<BaseData*>(nullptr));
    boneReplaceOwned(m_boneData, static_cast<BoneData*>(nullptr));
    boneReplaceOwned(m_childArmature, static_cast<Armature*>(nullptr));
}

bool Bone::init(const std::string& name) {
    setName(name);
    // The tween reads the tween data when it is bound, so the data comes first.
    boneReplaceOwned(m_tweenData, new FrameData());
    auto* tween = new Tween();
    tween->init(this);
    boneReplaceOwned(m_tween, tween);
    auto* displayManager = DisplayManager::create(this);
    // boneReplaceOwned takes over a reference, so the slot needs one of its own here; the objects
    // made with new already bring theirs.
    displayManager->retain();
    boneReplaceOwned(m_displayManager, displayManager);
    boneReplaceOwned(m_worldInfo, new BaseData());
    auto* boneData = new BoneData();
    boneData->init();
    boneReplaceOwned(m_boneData, boneData);
    return true;
}

ColliderDetector* Bone::getColliderDetector() const {
    DecorativeDisplay* display = m_displayManager->getCurrentDecorativeDisplay();
    return display != nullptr ? display->getColliderDetector() : nullptr;
}

void Bone::setBoneData(BoneData* boneData) {
    // Setting the same record again does nothing, so changes made inside it do not rebuild the
    // display list this way.
    if (boneData == nullptr || boneData == m_boneData) {
        return;
    }
    storeRetained(m_boneData, boneData);
    setName(m_boneData->name);
    m_localZOrder = m_boneData->zOrder;
    m_displayManager->initDisplayList(m_boneData);
}

void Bone::setArmature(Armature* armature) {
    m_armature = armature;
    if (armature != nullptr) {
        m_tween->setAnimation(armature->getAnimation());
        // The version is copied, so a later change of the armature's data reaches this bone only
        // through another call.
        m_dataVersion = armature->getArmatureData() != nullptr ? armature->getArmatureData()->version : 0.0f;
        m_armatureParentBone = armature->getParentBone();
    } else {
        m_armatureParentBone = nullptr;
    }
}

void Bone::setChildArmature(Armature* childArmature) {
    if (childArmature == m_childArmature) {
        return;
    }
    // The back link is cleared while the bone still holds its reference, since the store below may
    // drop the last one.
    if (childArmature == nullptr && m_childArmature != nullptr) {
        m_childArmature->setParentBone(nullptr);
    }
    storeRetained(m_childArmature, childArmature);
}

void Bone::setBlendFunc(const lumo2d::BlendFunc& blendFunc) {
    if (blendFunc != m_blendFunc) {
        m_blendFunc = blendFunc;
        m_blendDirty = true;
    }
}

void Bone::addChildBone(Bone* child) {
    if (m_children.empty()) {
        m_children.reserve(4);
    }
    // A child already in the list is ignored, so it is updated once per pass.
    if (boneIndexIn(m_children, child) == m_children.size()) {
        // Straight into the list: the child's node parent stays the armature.
        m_children.pushBack(child);
        child->setParentBone(this);
    }
}

void Bone::removeChildBone(Bone* child, bool recursion) {
    const size_t index = boneIndexIn(m_children, child);
    if (index == m_children.size()) {
        return;
    }
    if (recursion) {
        // The loop runs over a copy because each call erases an entry from child->m_children.
        // Without recursion the grandchildren stay attached to the removed child.
        const lumo2d::Vector<lumo2d::Node*> grandchildren = child->m_children;
        for (lumo2d::Node* grandchild : grandchildren) {
            child->removeChildBone(static_cast<Bone*>(grandchild), true);
        }
    }
    child->setParentBone(nullptr);
    child->getDisplayManager()->setCurrentDecorativeDisplay(nullptr);
    // The erase comes last because the list may hold the last reference to the child, which the
    // two lines above still use.
    m_children.erase(boneIndexIn(m_children, child));
}

// A bone without a parent bone is left alone; this does not take it out of its armature.
void Bone::removeFromParent(bool recursion) {
    if (m_parentBone != nullptr) {
        m_parentBone->removeChildBone(this, recursion);
    }
}

void Bone::applyParentTransform(Bone* parent) {
    // Both coordinates are saved first, since x is overwritten before y is computed from it. With
    // a parent turned 90 degrees counter-clockwise at (100, 50), p[0] and p[5] are 0, p[1] is 1
    // and p[4] is -1, so a child at (10, 0) lands at (100, 60). The offset comes from the parent's
    // info and not from its matrix, which in a nested armature already includes the armature's own
    // transform.
    const float x = m_worldInfo->x;
    const float y = m_worldInfo->y;
    const float* p = parent->m_worldTransform.m;
    const BaseData& parentInfo = *parent->m_worldInfo;
    m_worldInfo->x = x * p[0] + y * p[4] + parentInfo.x;
    m_worldInfo->y = x * p[1] + y * p[5] + parentInfo.y;
    m_worldInfo->scaleX *= parentInfo.scaleX;
    m_worldInfo->scaleY *= parentInfo.scaleY;
    m_worldInfo->skewX += parentInfo.skewX;
    m_worldInfo->skewY += parentInfo.skewY;
}

void Bone::updateZOrder() {
    // For newer data the tween's order is an offset: a rest order of 3 and a tween order of 2 give
    // 5. For older data the tween's 2 is the final order.
    if (m_dataVersion >= kRestPoseVersion) {
        setLocalZOrder(m_boneData->zOrder + m_tweenData->zOrder);
    } else {
        setLocalZOrder(m_tweenData->zOrder);
    }
}

void Bone::changeDisplayWithIndex(int index, bool force) {
    m_displayManager->changeDisplayWithIndex(index, force);
}

lumo2d::Node* Bone::getDisplayRenderNode() const {
    return m_displayManager->getDisplayRenderNode();
}

int Bone::getDisplayRenderNodeType() const {
    return m_displayManager->getDisplayRenderNodeType();
}

Skin* Bone::getDisplayRenderSkin() const {
    return m_displayManager->getDisplayRenderSkin();
}

void Bone::setLocalZOrder(int z) {
    if (z != m_localZOrder) {
        Node::setLocalZOrder(z);
    }
}

// Each step loads what the next one has to read: first the bone's own fields, then the objects
// they point to, then what those objects point to. The ranges in step 0 follow the declaration
// order of the members, so moving a member can take it out of them.
void Bone::prefetchForUpdate(int step) const {
    if (step == 0) {
        prefetchRange(&m_rotationZ_X, &m_skewY);
        prefetchRange(&m_children, &m_children);
        prefetchRange(&m_boneData, &m_dataVersion);
    } else if (step == 1) {
        prefetchHead(m_tweenData, sizeof(BaseData));
        prefetchHead(m_worldInfo, sizeof(BaseData));
        prefetchHead(m_tween, sizeof(Tween));
        prefetchHead(m_displayManager, sizeof(DisplayManager));
    } else {
        m_tween->prefetchFrames();
        m_displayManager->prefetchShown();
    }
}

void Bone::prefetchForDraw(int step) const {
    if (step == 0) {
        prefetchRange(&m_displayManager, &m_blendFunc);
    } else if (step == 1) {
        prefetchHead(m_displayManager, sizeof(DisplayManager));
    } else if (const Skin* skin = m_displayManager->getDisplayRenderSkin()) {
        skin->prefetchForDraw();
    }
}

void Bone::update(float delta) {
    // The parent's flag is still set at this point because it is cleared only after its children
    // were updated.
    if (m_parentBone != nullptr) {
        m_boneTransformDirty = m_boneTransformDirty || m_parentBone->isTransformDirty();
    }
    if (!m_boneTransformDirty && m_armatureParentBone != nullptr) {
        m_boneTransformDirty = m_armatureParentBone->isTransformDirty();
    }

    if (m_boneTransformDirty) {
        // The rest pose joins the tween's offsets here only, so the tween data keeps what the tween
        // wrote and a bone made dirty again stays where it is.
        m_worldInfo->copy(*m_tweenData);
        if (m_dataVersion >= kRestPoseVersion) {
            TransformMath::addNode(*m_worldInfo, *m_boneData);
            // Both scales are centred on 1, so their sum counts that 1 twice: a rest scale of 1.5
            // and a tween scale of 1.2 add up to 2.7 and give 1.7.
            m_worldInfo->scaleX -= 1;
            m_worldInfo->scaleY -= 1;
        }
        m_worldInfo->x += m_position.x;
        m_worldInfo->y += m_position.y;
        m_worldInfo->scaleX *= m_scaleX;
        m_worldInfo->scaleY *= m_scaleY;
        // Degrees onto radians, as they are stored.
        m_worldInfo->skewX += m_skewX + m_rotationZ_X;
        m_worldInfo->skewY += m_skewY - m_rotationZ_Y;

        // A bone without a parent bone inside a nested armature follows the bone that carries the
        // armature.
        Bone* parent = m_parentBone != nullptr ? m_parentBone : m_armatureParentBone;
        if (parent != nullptr) {
            applyParentTransform(parent);
        }
        TransformMath::nodeToMat4(*m_worldInfo, m_worldTransform);
        // Only the matrix takes in the nested armature's transform; m_worldInfo stays without it,
        // and the children build on that.
        if (m_armatureParentBone != nullptr) {
            m_worldTransform = lumo2d::transformConcat(m_worldTransform, m_armature->getNodeToParentTransform());
        }
        DisplayBuilder::updateDisplay(this, delta, true);
    } else {
        // A clean bone still updates its display, which is told of a change only when the armature
        // itself moved.
        DisplayBuilder::updateDisplay(this, delta, m_armature != nullptr && m_armature->getArmatureTransformDirty());
    }

    for (lumo2d::Node* child : m_children) {
        child->update(delta);
    }
    // Cleared after the loop because the children read this flag to learn that they must move too.
    m_boneTransformDirty = false;
}

lumo2d::Mat4 Bone::getNodeToWorldTransform() const {
    if (m_armature == nullptr) {
        return m_worldTransform;
    }
    return lumo2d::transformConcat(m_worldTransform, m_armature->getNodeToWorldTransform());
}

void Bone::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The bone's own opacity is put back to full on each call, so a value set on the bone does not
    // last; the tween's alpha joins in updateColor.
    m_realOpacity = 255;
    Node::updateDisplayedOpacity(parentOpacity);
}

void Bone::updateDisplayedColor(const lumo2d::Color3B& parentColor) {
    m_realColor = lumo2d::Color3B::WHITE;
    Node::updateDisplayedColor(parentColor);
}

void Bone::updateColor() {
    lumo2d::Node* display = m_displayManager->getDisplayRenderNode();
    if (display == nullptr) {
        return;
    }
    // The product is formed in int before the division, so it does not overflow 8 bits: 200
    // displayed with a tween value of 128 gives 25600 / 255, cut to 100. A tween value of 255
    // leaves the displayed one unchanged.
    const auto tint = [](int displayed, int tween) { return static_cast<uint8_t>(displayed * tween / 255); };
    display->setColor(lumo2d::Color3B(tint(m_displayedColor.r, m_tweenData->r),
                                      tint(m_displayedColor.g, m_tweenData->g),
                                      tint(m_displayedColor.b, m_tweenData->b)));
    display->setOpacity(tint(m_displayedOpacity, m_tweenData->a));
}

}  // namespace lumostudio
