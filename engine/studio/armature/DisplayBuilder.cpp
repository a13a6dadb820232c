/*
 * Turns the record stored in a decorative display into a render node and later drives that node
 * from its bone. createDisplay picks the build path from the record's type, and the chosen method
 * writes the node, and for sprites the detector too, back into the same entry. updateDisplay works
 * from what the bone currently shows: it refreshes the node by type, then moves the contours of
 * the current entry. The class keeps no state; everything lives in the bone, the entry and the
 * node.
 */
#include "engine/studio/armature/DisplayBuilder.h"

#include "engine/2d/ParticleSystemQuad.h"
#include "engine/base/AffineTransform.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/ArmatureData.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/ColliderDetector.h"
#include "engine/studio/armature/DecorativeDisplay.h"
#include "engine/studio/armature/DisplayData.h"
#include "engine/studio/armature/DisplayManager.h"
#include "engine/studio/armature/Skin.h"
#include "engine/studio/armature/TextureData.h"
#include "engine/studio/armature/TransformMath.h"

namespace lumostudio {

namespace {

// These values are compared with DisplayData::displayType, so they must match the numbers the
// record constructors set. A plain record's 3 has no entry here and falls to the default cases.
enum BuilderDisplayType { kBuilderSprite = 0, kBuilderArmature = 1, kBuilderParticle = 2 };

// The name up to its last ".", or the whole name without one.
std::string builderTextureName(const std::string& displayName) {
    const size_t dot = displayName.rfind('.');
    return dot == std::string::npos ? displayName : displayName.substr(0, dot);
}

}  // namespace

// The record must already be in the entry, because it is read from there rather than passed in.
// Without a record, or with a type outside 0 to 2, the entry stays as it was.
void DisplayBuilder::createDisplay(Bone* bone, DecorativeDisplay* decoDisplay) {
    DisplayData* displayData = decoDisplay->getDisplayData();
    if (displayData == nullptr) {
        return;
    }
    switch (displayData->displayType) {
        case kBuilderSprite:
            createSpriteDisplay(bone, decoDisplay);
            break;
        case kBuilderArmature:
            createArmatureDisplay(bone, decoDisplay);
            break;
        case kBuilderParticle:
            createParticleDisplay(bone, decoDisplay);
            break;
        default:
            break;
    }
}

void DisplayBuilder::createSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay) {
    DisplayData* displayData = decoDisplay->getDisplayData();
    // Stripping the extension and adding ".png" lets records name a frame with or without it:
    // "arm" and "arm.png" both ask for "arm.png", while "arm.v2.png" keeps its inner dot and gives
    // "arm.v2.png". A name such as ".png" strips to nothing and gets a skin without a frame.
    const std::string textureName = builderTextureName(displayData->displayName);
    Skin* skin = textureName.empty() ? Skin::create() : Skin::createWithSpriteFrameName(textureName + ".png");
    decoDisplay->setDisplay(skin);
    if (skin == nullptr) {
        return;
    }
    skin->setBone(bone);
    // Runs before the armature check, so a bone without an armature still gets its anchor point
    // and contours; only the skin data below is skipped.
    initSpriteDisplay(bone, decoDisplay, displayData->displayName, skin);
    Armature* armature = bone->getArmature();
    if (armature == nullptr) {
        return;
    }
    const ArmatureData* armatureData = armature->getArmatureData();
    auto* spriteData = dynamic_cast<SpriteDisplayData*>(displayData);
    // From kRestPoseVersion on, the skin's own transform comes from the display record. Older
    // data, a missing armature record, or a type 0 record that is not a SpriteDisplayData uses the
    // bone's data instead, which must then exist.
    if (armatureData != nullptr && armatureData->version >= Bone::kRestPoseVersion && spriteData != nullptr) {
        skin->setSkinData(spriteData->skinData);
    } else {
        skin->setSkinData(*bone->getBoneData());
    }
}

void DisplayBuilder::initSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay, const std::string& displayName,
                                       Skin* skin) {
    // The lookup uses the name without its extension, so "arm.png" finds the record "arm". When
    // there is none, the skin keeps its default anchor and the entry gets no detector.
    TextureData* textureData = ArmatureDataManager::getInstance()->getTextureData(builderTextureName(displayName));
    if (textureData == nullptr) {
        return;
    }
    skin->setAnchorPoint(lumo2d::Vec2(textureData->pivotX, textureData->pivotY));
    if (!textureData->contours.empty()) {
        ColliderDetector* detector = ColliderDetector::create(bone);
        detector->addContourDataList(textureData->contours);
        decoDisplay->setColliderDetector(detector);
    }
}

void DisplayBuilder::createArmatureDisplay(Bone* bone, DecorativeDisplay* decoDisplay) {
    // A null result is stored like any other and simply leaves the entry without a node.
    decoDisplay->setDisplay(Armature::create(decoDisplay->getDisplayData()->displayName, bone));
}

void DisplayBuilder::createParticleDisplay(Bone* bone, DecorativeDisplay* decoDisplay) {
    lumo2d::ParticleSystemQuad* system = lumo2d::ParticleSystemQuad::create(decoDisplay->getDisplayData()->displayName);
    if (system == nullptr) {
        return;
    }
    // Bone updates advance the system through updateParticleDisplay, so it is detached and cleaned
    // up before being handed over.
    system->removeFromParent();
    system->cleanup();
    if (Armature* armature = bone->getArmature()) {
        // Placed in the armature's space without becoming its child.
        system->setParent(armature);
    }
    decoDisplay->setDisplay(system);
}

void DisplayBuilder::updateDisplay(Bone* bone, float dt, bool dirty) {
    lumo2d::Node* node = bone->getDisplayRenderNode();
    if (node == nullptr) {
        return;
    }
    // Particles and nested armatures advance on each call, since time passes for them even when
    // the bone has not moved. A skin has nothing to advance and is only touched when dirty.
    switch (bone->getDisplayRenderNodeType()) {
        case kBuilderParticle:
            if (auto* particles = dynamic_cast<lumo2d::ParticleSystemQuad*>(node)) {
                updateParticleDisplay(bone, particles, dt);
            }
            break;
        case kBuilderArmature: {
            auto* armature = static_cast<Armature*>(node);
            armature->sortAllChildren();
            armature->update(dt);
            break;
        }
        case kBuilderSprite:
            if (Skin* skin = dirty ? bone->getDisplayRenderSkin() : nullptr) {
                skin->updateArmatureTransform();
            }
            break;
        default: {
            // Reached by nodes shown without a record, whose type is 3. The bone's transform is
            // added on top of the node's own.
            const lumo2d::Mat4 transform = bone->getNodeToArmatureTransform();
            node->setAdditionalTransform(&transform);
            break;
        }
    }

    DecorativeDisplay* current = bone->getDisplayManager()->getCurrentDecorativeDisplay();
    ColliderDetector* detector = current != nullptr ? current->getColliderDetector() : nullptr;
    if (!dirty || detector == nullptr) {
        return;
    }
    // Done after the node's refresh above. The matrix keeps its rotation and scale, but its
    // translation is replaced by the point where the anchor lands, so contour points are measured
    // from the anchor. With a translation of (10, 20), no rotation or scale and an anchor at (5,
    // 5), the origin becomes (15, 25).
    lumo2d::Mat4 t = node->getNodeToParentTransform();
    const lumo2d::Vec2 anchor = lumo2d::pointApplyTransform(node->getAnchorPointInPoints(), t);
    t.m[12] = anchor.x;
    t.m[13] = anchor.y;
    if (Armature* armature = bone->getArmature()) {
        // Carries the contours from the armature's space into that of the armature's parent.
        t = lumo2d::transformConcat(armature->getNodeToParentTransform(), t);
    }
    detector->updateTransform(t);
}

void DisplayBuilder::updateParticleDisplay(Bone* bone, lumo2d::ParticleSystemQuad* particles, float dt) {
    BaseData place;
    TransformMath::mat4ToNode(bone->getNodeToArmatureTransform(), place);
    particles->setPosition(place.x, place.y);
    particles->setScaleX(place.scaleX);
    particles->setScaleY(place.scaleY);
    particles->update(dt);
}

}  // namespace lumostudio
