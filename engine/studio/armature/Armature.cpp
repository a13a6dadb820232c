/*
 * Builds a skeleton of bones from registry records, poses it and submits its displays for drawing.
 * init creates the player first, then the bones through createBone and addBone, and last fits
 * content size and anchor to the posed bounds. A bone is tracked in several places that must
 * agree: the name table, the node's child list, which draw walks, and either the top-level list or
 * a parent bone, which the update walk follows. In a frame, update runs the player before the
 * bones, and visit loads the model-view matrix that draw and nested armatures read back from the
 * director.
 */
#include "engine/studio/armature/Armature.h"

#include "engine/2d/Autoreleased.h"
#include "engine/2d/DrawPrimitives.h"
#include "engine/base/AffineTransform.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ScriptEngineManager.h"
#include "engine/base/ScriptEngineProtocol.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/studio/armature/AnimationData.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/ArmatureData.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/ColliderDetector.h"
#include "engine/studio/armature/DecorativeDisplay.h"
#include "engine/studio/armature/DisplayManager.h"
#include "engine/studio/armature/Skin.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <typeinfo>
#include <vector>

namespace lumostudio {

namespace {

// draw compares this with a bone's display type before it casts the display node to Armature, so
// the two must stay in step.
constexpr int kArmatureDisplayNested = 1;  // a bone showing another armature
constexpr int kArmatureNodeOnEnter = 0;    // the script engine's enter event

// Children are mostly plain bones: their exact type is checked before the full cast.
Bone* asBone(lumo2d::Node* node) {
    // Comparing typeid settles the common case without a hierarchy search; a subclass of Bone
    // falls through to dynamic_cast, and another kind of node gives null. The node must not be
    // null, since typeid on a dereferenced null pointer throws std::bad_typeid.
    return typeid(*node) == typeid(Bone) ? static_cast<Bone*>(node) : dynamic_cast<Bone*>(node);
}

// The children that are plain bones, for the prefetch walks (the others are simply not prefetched).
template <class Visit>
void forEachPlainBone(const lumo2d::Vector<lumo2d::Node*>& children, Visit visit) {
    for (lumo2d::Node* child : children) {
        // Only the exact type passes, which is what makes the static_cast valid without a further
        // check.
        if (typeid(*child) == typeid(Bone)) {
            visit(static_cast<const Bone*>(child));
        }
    }
}

// A bone's prefetch steps (Bone::kPrefetchSteps), each over all the plain bones before the next.
void prefetchBones(const lumo2d::Vector<lumo2d::Node*>& children, void (Bone::*prefetch)(int) const) {
    for (int step = 0; step < Bone::kPrefetchSteps; ++step) {
        forEachPlainBone(children, [&](const Bone* bone) { (bone->*prefetch)(step); });
    }
}

// Drops one reference held by the list, if it holds the bone.
template <class T>
bool eraseFromArmatureList(lumo2d::Vector<T>& list, lumo2d::Node* bone) {
    // Only the first match is dropped, so a bone listed twice would stay listed once.
    const auto found = std::find(list.begin(), list.end(), bone);
    if (found == list.end()) {
        return false;
    }
    list.erase(static_cast<size_t>(found - list.begin()));
    return true;
}

// Particle displays are placed in the armature's space without being its children; they may
// outlive it, or the bone's membership, in their bones.
void detachParticleDisplays(Bone* bone, const lumo2d::Node* armature) {
    for (DecorativeDisplay* display : bone->getDisplayManager()->getDecorativeDisplayList()) {
        lumo2d::Node* node = display->getDisplay();
        // A display with another parent, or none, is left alone; only a pointer back to this
        // armature would dangle.
        if (node != nullptr && node->getParent() == armature) {
            node->setParent(nullptr);
        }
    }
}

}  // namespace

Armature* Armature::create() {
    return create("");
}

Armature* Armature::create(const std::string& name) {
    return lumo2d::autoreleasedIfInit(new Armature(), [&name](Armature* a) { return a->init(name); });
}

Armature* Armature::create(const std::string& name, Bone* parentBone) {
    return lumo2d::autoreleasedIfInit(new Armature(),
                                      [&name, parentBone](Armature* a) { return a->init(name, parentBone); });
}

Armature::~Armature() {
    // This needs the table still filled, because it is the way to the bones' displays; the lists
    // are cleared only afterwards.
    for (const auto& entry : m_boneDic) {
        detachParticleDisplays(entry.second, this);
    }
    m_boneDic.clear();
    m_topBoneList.clear();
    if (m_animation != nullptr) {
        m_animation->release();
    }
}

bool Armature::init(const std::string& name) {
    // init may run again on a live armature, so the old children, player, table and top-level list
    // are all dropped before the new ones are built.
    removeAllChildrenWithCleanup(true);

    if (m_animation != nullptr) {
        m_animation->release();
    }
    m_animation = new ArmatureAnimation();
    // The player has to exist before the bones: setAnimationData below needs it, and so does the
    // update that poses them.
    m_animation->init(this);

    m_boneDic.clear();
    m_topBoneList.clear();
    m_blendFunc = lumo2d::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setName(name);
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();

    if (name.empty()) {
        // The empty name still yields a usable armature: its blank records are registered under
        // the placeholder name, and bones can be added by hand with addBone.
        setName(kNewArmatureName);
        auto* armatureData = new ArmatureData();
        armatureData->autorelease();
        armatureData->name = kNewArmatureName;
        auto* animationData = new AnimationData();
        animationData->autorelease();
        animationData->name = kNewArmatureName;
        manager->addArmatureData(kNewArmatureName, armatureData, "");
        manager->addAnimationData(kNewArmatureName, animationData, "");
        m_armatureData = armatureData;
        m_animation->setAnimationData(animationData);
    } else {
        ArmatureData* armatureData = manager->getArmatureData(name);
        if (armatureData == nullptr) {
            m_armatureData = nullptr;
            // By now the previous content is gone, so a failed init leaves the armature without
            // bones rather than restoring the former state.
            return false;
        }
        AnimationData* animationData = manager->getAnimationData(name);
        m_animation->setAnimationData(animationData);
        m_armatureData = armatureData;

        // Each bone starts posed at the first frame of the first movement, when there is one.
        MovementData* firstMovement = nullptr;
        if (animationData != nullptr && !animationData->movementNames.empty()) {
            firstMovement = animationData->getMovement(animationData->movementNames.front());
        }
        for (const auto& [boneName, boneData] : armatureData->bones) {
            // The bone may already exist, made earlier as the parent of another; createBone then
            // returns that one, and it still gets its first frame below.
            Bone* bone = createBone(boneName);
            MovementBoneData* track = firstMovement != nullptr ? firstMovement->getMovementBoneData(boneName) : nullptr;
            if (bone == nullptr || track == nullptr || track->frames.empty()) {
                // A bone without a track or frames in the first movement keeps display index -1,
                // which createBone gave it.
                continue;
            }
            FrameData* frame = track->getFrameData(0);
            if (frame != nullptr) {
                // The tween data is what the bones are composed from, so the frame is copied there
                // and takes effect in the update(0) below.
                bone->getTweenData()->copy(*frame);
                bone->changeDisplayWithIndex(frame->displayIndex, false);
            }
        }
        // The pose comes first: updateOffsetPoint measures the bones' boxes, which are meaningful
        // only once the bones have been composed.
        update(0);
        updateOffsetPoint();
    }

    setGLProgramState(
        lumo2d::GLProgramState::getOrCreateWithGLProgramName(lumo2d::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    // With both cascades on, a colour or opacity set on the armature carries down to its bones.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

bool Armature::init(const std::string& name, Bone* parentBone) {
    // Stored before the bones are made, so that getParentBone already answers when addBone calls
    // setArmature on them.
    m_parentBone = parentBone;
    return init(name);
}

Bone* Armature::createBone(const std::string& boneName) {
    return createBone(boneName, 0);
}

Bone* Armature::createBone(const std::string& boneName, int depth) {
    // Returning the existing bone lets init ask for the records in any order and keeps one bone
    // per name.
    if (Bone* existing = m_boneDic.at(boneName)) {
        return existing;
    }
    BoneData* boneData = m_armatureData != nullptr ? m_armatureData->getBoneData(boneName) : nullptr;
    if (boneData == nullptr) {
        return nullptr;
    }
    // A parent the record lacks, or one reached again through a cycle (deeper than the armature has
    // bones), leaves the bone at the top.
    std::string parentName = boneData->parentName;
    if (!parentName.empty()) {
        const bool known = m_armatureData->getBoneData(parentName) != nullptr;
        // Depth stops a cycle. Take two bones, A with parent B and B with parent A: createBone(A,
        // 0) asks for B at depth 1, which asks for A at depth 2. As 2 is not below the bone count
        // of 2, that A is made at the top and B becomes its child. Back at depth 0, the lookup
        // below finds A and returns it instead of making a second one.
        if (known && static_cast<size_t>(depth) < m_armatureData->bones.size()) {
            createBone(parentName, depth + 1);
            // The cycle may have made this bone already.
            if (Bone* made = m_boneDic.at(boneName)) {
                return made;
            }
        } else {
            parentName.clear();
        }
    }
    Bone* bone = Bone::create(boneName);
    addBone(bone, parentName);
    bone->setBoneData(boneData);
    // A new bone starts at display index -1 until init or a movement picks a display for it.
    bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
    return bone;
}

void Armature::addBone(Bone* bone, const std::string& parentName) {
    // The parent is looked up by name in the table, so it must have been added before its
    // children; otherwise the bone becomes top-level.
    Bone* parent = parentName.empty() ? nullptr : m_boneDic.at(parentName);
    if (parent != nullptr) {
        parent->addChildBone(bone);
    } else {
        m_topBoneList.pushBack(bone);
    }
    bone->setArmature(this);
    m_boneDic.insert(bone->getName(), bone);
    // Whatever its parent bone, the bone becomes a direct child node of the armature. The node
    // list is therefore flat, and z-order among all bones is decided there, independently of the
    // skeleton.
    addChild(bone, bone->getLocalZOrder(), bone->getName());
}

void Armature::changeBoneParent(Bone* bone, const std::string& parentName) {
    if (bone == nullptr) {
        return;
    }
    // The bone itself or one of its descendants as parent would close a cycle that the walks down
    // the bones (update, removal) would follow without end.
    Bone* above = parentName.empty() ? nullptr : m_boneDic.at(parentName);
    // Walks from the proposed parent up to the root looking for the bone itself. With A above B
    // above C, giving A the parent C visits C, B, then A, and is refused. The step limit ends the
    // walk even if the bones already form a loop.
    for (size_t steps = 0; above != nullptr && steps <= m_boneDic.size(); ++steps, above = above->getParentBone()) {
        if (above == bone) {
            lumo2d::log("Armature: bone %s cannot take its descendant %s as parent", bone->getName().c_str(),
                        parentName.c_str());
            return;
        }
    }
    if (Bone* oldParent = bone->getParentBone()) {
        // Leaving the old parent's list does not destroy the bone, since the table and the node's
        // child list still hold it.
        eraseFromArmatureList(oldParent->getChildren(), bone);
        bone->setParentBone(nullptr);
    }
    if (parentName.empty()) {
        return;
    }
    if (Bone* parent = m_boneDic.at(parentName)) {
        parent->addChildBone(bone);
        // A bone with a parent must leave the top-level list, or update would reach it twice:
        // directly and through its parent.
        eraseFromArmatureList(m_topBoneList, bone);
    } else if (std::find(m_topBoneList.begin(), m_topBoneList.end(), bone) == m_topBoneList.end()) {
        // An unknown parent name puts the bone at the top, and the search above keeps it from
        // being listed there twice.
        m_topBoneList.pushBack(bone);
    }
}

void Armature::removeBone(Bone* bone, bool recursion) {
    if (bone == nullptr) {
        return;
    }
    bone->retain();  // the table's reference goes before the node's
    // Done while the bone still has its displays and the armature is still their parent.
    detachParticleDisplays(bone, this);
    bone->setArmature(nullptr);
    bone->removeFromParent(recursion);
    eraseFromArmatureList(m_topBoneList, bone);

    // Children still listed under the bone would point at it once it is gone: they lose their
    // parent bone (and with recursion their displays) and stay in the table.
    const lumo2d::Vector<lumo2d::Node*> children = bone->getChildren();
    for (lumo2d::Node* child : children) {
        auto* childBone = static_cast<Bone*>(child);
        if (recursion) {
            bone->removeChildBone(childBone, true);
        } else {
            childBone->setParentBone(nullptr);
            eraseFromArmatureList(bone->getChildren(), childBone);
        }
    }

    // The name entry goes before the node is removed; the extra reference taken at the start keeps
    // the bone valid through both calls and is given back last.
    m_boneDic.erase(bone->getName());
    removeChild(bone, true);
    bone->release();
}

void Armature::setAnimation(ArmatureAnimation* animation) {
    if (animation == m_animation) {
        return;
    }
    ArmatureAnimation* previous = m_animation;
    m_animation = animation;
    if (m_animation != nullptr) {
        // This reference is the one the destructor, or a later init, releases. A null player is
        // accepted: update then skips the animation step and still composes the bones.
        m_animation->retain();
    }
    for (const auto& entry : m_boneDic) {
        entry.second->getTween()->setAnimation(m_animation);
    }
    // Not released at once: the call may come from one of the previous player's own listeners.
    if (previous != nullptr) {
        previous->autorelease();
    }
}

void Armature::updateOffsetPoint() {
    const lumo2d::Rect rect = getBoundingBox();
    // The content size must be set before the anchor, because setAnchorPoint multiplies by it. For
    // a box at (-20, -10) sized 100 by 50, the offset is (20, 10) and the anchor (0.2, 0.2).
    setContentSize(rect.size);
    m_offsetPoint = lumo2d::Vec2(-rect.origin.x, -rect.origin.y);
    // An empty box would divide by zero, so the anchor then stays as it was.
    if (rect.size.width != 0 && rect.size.height != 0) {
        setAnchorPoint(lumo2d::Vec2(m_offsetPoint.x / rect.size.width, m_offsetPoint.y / rect.size.height));
    }
}

void Armature::drawContour() {
    std::vector<lumo2d::Vec2> points;
    for (const auto& entry : m_boneDic) {
        ColliderDetector* detector = entry.second->getColliderDetector();
        if (detector == nullptr) {
            continue;
        }
        for (ColliderBody* body : detector->getColliderBodyList()) {
            const std::vector<lumo2d::Vec2>& vertices = body->getCalculatedVertexList();
            // The buffer is reused from body to body, so it grows only when a larger outline comes
            // along.
            points.assign(vertices.begin(), vertices.end());
            lumo2d::DrawPrimitives::drawPoly(points.data(), static_cast<unsigned int>(points.size()), true);
        }
    }
}

void Armature::setParentBone(Bone* parentBone) {
    m_parentBone = parentBone;
    for (const auto& entry : m_boneDic) {
        // The bones learn of a new parent bone through setArmature, so binding them to the same
        // armature again passes it on.
        entry.second->setArmature(this);
    }
}

void Armature::setAnchorPoint(const lumo2d::Vec2& point) {
    if (point.equals(m_anchorPoint)) {
        return;
    }
    m_anchorPoint = point;
    // The transform's anchor leaves out the offset, while the real one keeps it. With size 100 by
    // 50, offset (20, 10) and anchor (0.2, 0.2), this gives (0, 0) and the next line (20, 10), so
    // the skeleton's own origin sits on the node's position.
    m_anchorPointInPoints =
        lumo2d::Vec2(m_contentSize.width * point.x - m_offsetPoint.x, m_contentSize.height * point.y - m_offsetPoint.y);
    m_realAnchorPointInPoints = lumo2d::Vec2(m_contentSize.width * point.x, m_contentSize.height * point.y);
    markTransformDirty();
}

void Armature::onEnter() {
    if (m_scriptType == lumo2d::kScriptTypeGuarded && lumo2d::ScriptEngineManager::currentScriptEngine() != nullptr &&
        lumo2d::ScriptEngineManager::sendNodeEventGuardedExtended(this, kArmatureNodeOnEnter)) {
        // A script that handles the event replaces the native enter entirely: neither
        // Node::onEnter nor the update scheduling runs.
        return;
    }
    Node::onEnter();
    scheduleUpdate();
}

void Armature::onExit() {
    Node::onExit();
    unscheduleUpdate();
}

void Armature::update(float dt) {
    // Every bone's data is wanted below: asked for together, the misses overlap.
    prefetchBones(m_children, &Bone::prefetchForUpdate);
    if (m_animation != nullptr) {
        // The player runs before the bones, so they are composed from this frame's tween values
        // and not the previous frame's.
        m_animation->update(dt);
    }
    // Only top-level bones are started here; the bones below them are reached through their
    // parents, which must be composed first.
    for (Bone* bone : m_topBoneList) {
        bone->update(dt);
    }
    // Cleared last, so bones that ask getArmatureTransformDirty during the walk still see a change
    // of the armature's transform.
    m_armatureTransformDirty = false;
}

void Armature::visit(lumo2d::Renderer* renderer, const lumo2d::Mat4& parentTransform, uint32_t parentFlags) {
    if (!m_visible) {
        return;
    }
    // This has to precede the matrix load below, since it brings m_modelViewTransform up to date.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    lumo2d::Director* director = lumo2d::Director::getInstance();
    director->pushMatrix(lumo2d::Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(lumo2d::Director::MatrixStackType::MODELVIEW, m_modelViewTransform);
    // draw walks the children in list order, so a changed z-order shows only after this sort.
    sortAllChildren();
    draw(renderer, m_modelViewTransform, flags);
    setOrderOfArrival(0);
    director->popMatrix(lumo2d::Director::MatrixStackType::MODELVIEW);
}

// Runs of skins go to the renderer in batches; anything else is drawn in its place between them.
void Armature::draw(lumo2d::Renderer* renderer, const lumo2d::Mat4& transform, uint32_t flags) {
    // The model-view matrix each skin would have drawn under: the one the armature loaded.
    const lumo2d::Mat4 modelView =
        lumo2d::Director::getInstance()->getMatrix(lumo2d::Director::MatrixStackType::MODELVIEW);
    m_skinBatcher.begin();
    prefetchBones(m_children, &Bone::prefetchForDraw);
    // A first walk reports the textures of the skins before any is added. It covers plain bones
    // only; skins of Bone subclasses are still added in the main loop.
    forEachPlainBone(m_children, [this](const Bone* bone) {
        if (const Skin* skin = bone->getDisplayRenderSkin()) {
            m_skinBatcher.noteSheet(skin->getTexture());
        }
    });
    m_skinBatcher.settleSheets(!lumo2d::Director::getInstance()->isWalkingDry());
    for (lumo2d::Node* child : m_children) {
        Bone* bone = asBone(child);
        if (bone == nullptr) {
            // Pending skins go out before anything that is not a skin, otherwise they would be
            // submitted after it and break the z-order.
            m_skinBatcher.flush(renderer, modelView);
            child->visit(renderer, transform, flags);
            continue;
        }
        if (Skin* skin = bone->getDisplayRenderSkin()) {
            skin->updateTransform();
            // The bone's blend function overwrites the skin's own on each draw, so a blend set
            // directly on the skin does not last.
            skin->setBlendFunc(bone->getBlendFunc());
            m_skinBatcher.add(*skin);
            continue;
        }
        lumo2d::Node* node = bone->getDisplayRenderNode();
        if (node == nullptr) {
            continue;
        }
        m_skinBatcher.flush(renderer, modelView);
        if (bone->getDisplayRenderNodeType() == kArmatureDisplayNested) {
            // Calling draw instead of visit keeps the nested armature under the matrix loaded by
            // the outer one; visit would load its own model-view matrix.
            static_cast<Armature*>(node)->draw(renderer, transform, flags);
        } else {
            node->visit(renderer, transform, flags);
        }
    }
    // The last run of skins has nothing after it to trigger a flush.
    m_skinBatcher.flush(renderer, modelView);
}

lumo2d::Rect Armature::getBoundingBox() const {
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;
    bool first = true;
    for (lumo2d::Node* child : m_children) {
        auto* bone = dynamic_cast<Bone*>(child);
        if (bone == nullptr) {
            continue;
        }
        const lumo2d::Rect r = bone->getDisplayManager()->getBoundingBox();
        // A bone without a visible extent reports the zero rectangle, which would wrongly pull the
        // union towards the origin.
        if (r.equals(lumo2d::Rect::ZERO)) {
            continue;
        }
        // The first box replaces the zeros instead of merging with them: a single box from x 10 to
        // 30 must not become 0 to 30. A second one from -5 to 20 then widens it to -5 to 30.
        if (first) {
            minX = r.getMinX();
            minY = r.getMinY();
            maxX = r.getMaxX();
            maxY = r.getMaxY();
            first = false;
        } else {
            minX = std::min(minX, r.getMinX());
            minY = std::min(minY, r.getMinY());
            maxX = std::max(maxX, r.getMaxX());
            maxY = std::max(maxY, r.getMaxY());
        }
    }
    // The union is in the armature's own space; the transform brings the result into the parent's.
    return lumo2d::rectApplyTransform(lumo2d::Rect(minX, minY, maxX - minX, maxY - minY), getNodeToParentTransform());
}

const lumo2d::Mat4& Armature::getNodeToParentTransform() const {
    // Noted before the base call, which may clear m_transformDirty while it rebuilds the matrix.
    if (m_transformDirty) {
        m_armatureTransformDirty = true;
    }
    return Node::getNodeToParentTransform();
}

}  // namespace lumostudio
