/*
 * Keeps a bone's built displays in a list and switches which one is shown. init stores the bone
 * and fills the list through DisplayBuilder; changeDisplayWithIndex turns an index into an entry,
 * and setCurrentDecorativeDisplay does the actual switch. That method alone installs a new render
 * node, so the node, its type, the cached skin, the active detector and the bone's child armature
 * are changed together there.
 */
#include "engine/studio/armature/DisplayManager.h"

#include "engine/2d/Autoreleased.h"
#include "engine/2d/Node.h"
#include "engine/2d/ParticleSystemQuad.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/BoneData.h"
#include "engine/studio/armature/ColliderDetector.h"
#include "engine/studio/armature/DecorativeDisplay.h"
#include "engine/studio/armature/DisplayBuilder.h"
#include "engine/studio/armature/DisplayData.h"
#include "engine/studio/armature/Prefetch.h"
#include "engine/studio/armature/Skin.h"

namespace lumostudio {

namespace {

// Must equal the type SpriteDisplayData sets and the sprite value DisplayBuilder switches on.
constexpr int kManagerSpriteDisplay = 0;

}  // namespace

DisplayManager* DisplayManager::create(Bone* bone) {
    return lumo2d::autoreleasedIfInit(new DisplayManager(), [bone](DisplayManager* m) { return m->init(bone); });
}

DisplayManager::~DisplayManager() {
    // The list can go first because the manager holds its own reference to the render node, which
    // is still valid for the removal below.
    m_currentDecoDisplay = nullptr;
    m_decoDisplayList.clear();
    if (m_displayRenderNode != nullptr) {
        m_displayRenderNode->removeFromParentAndCleanup(true);
        m_displayRenderNode->release();
        m_displayRenderNode = nullptr;
    }
}

bool DisplayManager::init(Bone* bone) {
    // Stored before the list is built, because initDisplayList passes m_bone to the builder. The
    // pointer is not retained. A null bone gives an empty list.
    m_bone = bone;
    initDisplayList(bone != nullptr ? bone->getBoneData() : nullptr);
    return true;
}

void DisplayManager::initDisplayList(BoneData* boneData) {
    // The list holds the current entry: nothing may stay shown from the old list.
    if (m_currentDecoDisplay != nullptr || m_displayRenderNode != nullptr) {
        setCurrentDecorativeDisplay(nullptr);
    }
    m_displayIndex = -1;
    m_decoDisplayList.clear();
    if (boneData == nullptr) {
        return;
    }
    for (DisplayData* displayData : boneData->displays) {
        DecorativeDisplay* display = DecorativeDisplay::create();
        // createDisplay reads the record from the entry, so it has to be set first.
        display->setDisplayData(displayData);
        DisplayBuilder::createDisplay(m_bone, display);
        // An entry is added even when its node could not be built, which keeps list indices equal
        // to record indices. If the second of three records fails, index 1 shows nothing and index
        // 2 still shows the third.
        m_decoDisplayList.pushBack(display);
    }
}

void DisplayManager::changeDisplayWithIndex(int index, bool force) {
    // Set before the early return, so asking for the current index still updates the flag.
    m_forceChangeDisplay = force;
    if (index == m_displayIndex) {
        return;
    }
    // The requested index is kept as given, even outside the list. With two entries, asking for 5
    // stores 5, and asking for 5 again returns early.
    m_displayIndex = index;
    if (index < 0 || static_cast<size_t>(index) >= m_decoDisplayList.size()) {
        if (m_displayRenderNode != nullptr) {
            m_displayRenderNode->removeFromParentAndCleanup(true);
            setCurrentDecorativeDisplay(nullptr);
        }
        return;
    }
    setCurrentDecorativeDisplay(m_decoDisplayList[static_cast<size_t>(index)]);
}

// Switches in a fixed order: the old detector goes inactive and the new one active, the old node
// is let go, then the new node is set up and retained. Null clears the display and leaves the type
// at kNoDisplayType.
void DisplayManager::setCurrentDecorativeDisplay(DecorativeDisplay* display) {
    if (m_currentDecoDisplay != nullptr && m_currentDecoDisplay->getColliderDetector() != nullptr) {
        m_currentDecoDisplay->getColliderDetector()->setActive(false);
    }
    m_currentDecoDisplay = display;
    if (display != nullptr && display->getColliderDetector() != nullptr) {
        display->getColliderDetector()->setActive(true);
    }
    lumo2d::Node* node = display != nullptr ? display->getDisplay() : nullptr;

    if (m_displayRenderNode != nullptr) {
        // Checked while the node is still referenced. The bone must not keep pointing at a nested
        // armature that is no longer shown.
        if (dynamic_cast<Armature*>(m_displayRenderNode) != nullptr && m_bone != nullptr) {
            m_bone->setChildArmature(nullptr);
        }
        m_displayRenderNode->removeFromParentAndCleanup(true);
        // Drops only the manager's reference. The entry holds its own, so a node that is shown
        // again directly survives until the retain below.
        m_displayRenderNode->release();
        m_displayRenderNode = nullptr;
        m_displayRenderSkin = nullptr;
    }
    m_displayRenderNode = node;

    if (node == nullptr) {
        m_displayType = kNoDisplayType;
        return;
    }
    if (auto* armature = dynamic_cast<Armature*>(node)) {
        if (m_bone != nullptr) {
            m_bone->setChildArmature(armature);
        }
        armature->setParentBone(m_bone);
    } else if (auto* particles = dynamic_cast<lumo2d::ParticleSystemQuad*>(node)) {
        // Restarts the particle system each time it is shown, instead of resuming where it
        // stopped.
        particles->resetSystem();
    }
    if (m_bone != nullptr) {
        node->setColor(m_bone->getDisplayedColor());
        node->setOpacity(m_bone->getDisplayedOpacity());
    }
    node->retain();
    // Visibility belongs to the manager, so a display switched in while the bone is hidden stays
    // hidden.
    node->setVisible(m_visible);
    // An entry without a record (made by hand) is drawn as a plain node.
    DisplayData* displayData = display->getDisplayData();
    m_displayType = displayData != nullptr ? displayData->displayType : kNoDisplayType;
    // Cast once here so that each bone update can use the skin without a dynamic_cast.
    m_displayRenderSkin = m_displayType == kManagerSpriteDisplay ? dynamic_cast<Skin*>(node) : nullptr;
}

DecorativeDisplay* DisplayManager::getDecorativeDisplayByIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_decoDisplayList.size()) {
        return nullptr;
    }
    return m_decoDisplayList[static_cast<size_t>(index)];
}

void DisplayManager::setVisible(bool visible) {
    if (m_displayRenderNode == nullptr) {
        return;
    }
    // Reached only with a node shown; otherwise m_visible keeps its value and the next display
    // takes that one.
    m_visible = visible;
    m_displayRenderNode->setVisible(visible);
}

bool DisplayManager::containPoint(const lumo2d::Vec2& point) const {
    // A hidden display is never hit, nor is one of another type than sprite.
    if (!m_visible || m_displayIndex < 0 || m_currentDecoDisplay == nullptr) {
        return false;
    }
    DisplayData* displayData = m_currentDecoDisplay->getDisplayData();
    if (displayData == nullptr || displayData->displayType != kManagerSpriteDisplay) {
        return false;
    }
    // The skin itself: skins have no children to test.
    lumo2d::Vec2 outPoint;
    return isSpriteContainPoint(dynamic_cast<lumo2d::Sprite*>(m_currentDecoDisplay->getDisplay()), point, outPoint);
}

void DisplayManager::prefetchShown() const {
    if (m_currentDecoDisplay != nullptr) {
        prefetchHead(m_currentDecoDisplay, sizeof(DecorativeDisplay));
    }
    if (m_displayRenderSkin != nullptr) {
        m_displayRenderSkin->prefetchForDraw();
    }
}

lumo2d::Rect DisplayManager::getBoundingBox() const {
    return m_displayRenderNode != nullptr ? m_displayRenderNode->getBoundingBox() : lumo2d::Rect::ZERO;
}

}  // namespace lumostudio
