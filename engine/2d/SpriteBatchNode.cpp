/*
 * Keeps the sprites' quads in one texture atlas so that a whole subtree goes to the renderer as a
 * single command. An added sprite goes to the end of both the flat descendants list and the atlas,
 * and the order is only marked dirty. The next visible visit sorts the children, renumbers the
 * sprites in drawing order by swapping quads, lets the children refresh their transforms and then
 * queues the command. Removal closes the gap at once, so a sprite's atlas index must match its
 * place in the list after every change.
 */
#include "engine/2d/SpriteBatchNode.h"

#include "engine/2d/Autoreleased.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"

#include <algorithm>
#include <new>

namespace lumo2d {

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, int64_t capacity) {
    return autoreleasedIfInit(new (std::nothrow) SpriteBatchNode(),
                              [&](SpriteBatchNode* node) { return node->initWithTexture(texture, capacity); });
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, int64_t capacity) {
    return autoreleasedIfInit(new (std::nothrow) SpriteBatchNode(),
                              [&](SpriteBatchNode* node) { return node->initWithFile(fileImage, capacity); });
}

SpriteBatchNode::~SpriteBatchNode() {
    // Sprites kept alive elsewhere must not go on writing into the atlas that goes now.
    for (Sprite* sprite : m_descendants) {
        // The list does not retain its sprites, but the children are still held here, because the
        // Node destructor runs only after this body.
        sprite->setBatchNode(nullptr);
    }
    if (m_textureAtlas != nullptr) {
        m_textureAtlas->release();
    }
}

std::string SpriteBatchNode::getDescription() const {
    return formatString("<SpriteBatchNode | tag = %d>", m_tag);
}

bool SpriteBatchNode::init() {
    auto* texture = new Texture2D();
    texture->autorelease();
    // The empty texture passes, since only a null one is refused, and the capacity of 0 becomes 29
    // quads.
    return initWithTexture(texture, 0);
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, int64_t capacity) {
    return initWithTexture(Director::getInstance()->getTextureCache()->addImage(fileImage), capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, int64_t capacity) {
    if (texture == nullptr) {
        return false;
    }
    m_blendFunc =
        texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    if (capacity == 0) {
        capacity = DEFAULT_CAPACITY;
    }
    // The new atlas is complete before the old one is released, so a failed call on an initialised
    // node leaves its atlas in place.
    auto* atlas = new TextureAtlas();
    if (!atlas->initWithTexture(texture, capacity)) {
        atlas->release();
        return false;
    }
    if (m_textureAtlas != nullptr) {
        m_textureAtlas->release();
    }
    m_textureAtlas = atlas;
    updateBlendFunc();
    m_children.reserve(static_cast<size_t>(capacity));
    m_descendants.reserve(static_cast<size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return true;
}

// Texture and blending.

Texture2D* SpriteBatchNode::getTexture() const {
    return m_textureAtlas != nullptr ? m_textureAtlas->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
    if (m_textureAtlas == nullptr) {
        return;  // a label on the system font has no atlas
    }
    m_textureAtlas->setTexture(texture);
    updateBlendFunc();
}

// Switches in one direction only: a texture without premultiplied alpha forces the matching blend
// function, while a premultiplied one leaves the current function as it is, including one given
// through setBlendFunc.
void SpriteBatchNode::updateBlendFunc() {
    const Texture2D* texture = m_textureAtlas->getTexture();
    if (texture == nullptr || !texture->hasPremultipliedAlpha()) {
        m_blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

// Children.

bool SpriteBatchNode::refuses(Node* child) {
    if (child != nullptr && dynamic_cast<Sprite*>(child) == nullptr) {
        log("SpriteBatchNode::addChild: only sprites can be added");
        return true;
    }
    return false;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    if (refuses(child)) {
        return;
    }
    // Has to be read before the base call, which gives the child its parent. Only a sprite that
    // had no parent may get a quad, or it would enter the atlas twice.
    const bool fresh = child != nullptr && child->getParent() == nullptr;  // else the node refuses it
    Node::addChild(child, localZOrder, tag);
    if (fresh) {
        appendChild(static_cast<Sprite*>(child));
    }
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    if (refuses(child)) {
        return;
    }
    const bool fresh = child != nullptr && child->getParent() == nullptr;
    Node::addChild(child, localZOrder, name);
    if (fresh) {
        appendChild(static_cast<Sprite*>(child));
    }
}

void SpriteBatchNode::increaseAtlasCapacity() {
    // The added 1 makes small atlases grow under integer division: 0 becomes 1, 1 becomes 2 and 29
    // becomes 40. Without it a capacity of 1 would stay 1, and the loop in insertQuadFromSprite
    // would not end.
    m_textureAtlas->resizeCapacity((m_textureAtlas->getCapacity() + 1) * 4 / 3);
}

// The place given here is provisional and ignores z. Added to a batch of four, a sprite with two
// sprite children gets index 4 and the children 5 and 6; the sort that the dirty flag asks for
// puts them in drawing order later.
void SpriteBatchNode::appendChild(Sprite* sprite) {
    m_reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    if (m_textureAtlas->getTotalQuads() == m_textureAtlas->getCapacity()) {
        increaseAtlasCapacity();
    }
    m_descendants.push_back(sprite);
    const auto index = static_cast<int64_t>(m_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    const V3F_C4B_T2F_Quad quad = sprite->getQuad();
    m_textureAtlas->insertQuad(&quad, index);
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            appendChild(childSprite);
        }
    }
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    if (child == nullptr || child->getParent() != this) {
        return;
    }
    // Comes before the base call, which may drop the last reference to the sprite. The cast holds
    // because only sprites are let in as children.
    removeSpriteFromAtlas(static_cast<Sprite*>(child));
    Node::removeChild(child, cleanup);
}

// The index is read while it still names the sprite's quad, and later sprites are renumbered
// before the recursion, so each child finds its own quad. Taking B out of A 0, B 1, C 2 leaves C
// with index 1.
void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    if (m_textureAtlas != nullptr) {
        m_textureAtlas->removeQuadAtIndex(sprite->getAtlasIndex());
    }
    sprite->setBatchNode(nullptr);
    auto found = std::find(m_descendants.begin(), m_descendants.end(), sprite);
    if (found != m_descendants.end()) {
        for (auto later = found + 1; later != m_descendants.end(); ++later) {
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        }
        m_descendants.erase(found);
    }
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            removeSpriteFromAtlas(childSprite);
        }
    }
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // The sprites must be detached while the children list still holds them; afterwards these
    // pointers may dangle.
    for (Sprite* sprite : m_descendants) {
        sprite->setBatchNode(nullptr);
    }
    Node::removeAllChildrenWithCleanup(cleanup);
    m_descendants.clear();
    if (m_textureAtlas != nullptr) {
        m_textureAtlas->removeAllQuads();
    }
}

// The child must not be null, as its z is read at once.
void SpriteBatchNode::reorderChild(Node* child, int localZOrder) {
    if (localZOrder == child->getLocalZOrder()) {
        return;
    }
    Node::reorderChild(child, localZOrder);
}

// Direct placement.

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, int64_t index) {
    // Both conditions matter: the index must lie inside the atlas, and one slot must be free for
    // the insertion.
    while (index >= m_textureAtlas->getCapacity() || m_textureAtlas->getCapacity() == m_textureAtlas->getTotalQuads()) {
        increaseAtlasCapacity();
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    const V3F_C4B_T2F_Quad quad = sprite->getQuad();
    m_textureAtlas->insertQuad(&quad, index);
    // The sprite is not among the children, so draw does not reach it; its transform has to be
    // written into the quad now.
    sprite->setDirty(true);
    sprite->updateTransform();
}

SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* child, int z, int tag) {
    if (child == nullptr || child->getParent() != nullptr) {
        Node::addChild(child, z, tag);  // refused there, with its log line
        return this;
    }
    child->setAtlasIndex(z);
    // Keeps the list ascending by atlas index. With indices 0, 3 and 7, a z of 5 goes in before
    // the 7, and an equal index goes behind the new sprite.
    auto at = std::find_if(m_descendants.begin(), m_descendants.end(),
                           [z](const Sprite* sprite) { return sprite->getAtlasIndex() >= z; });
    m_descendants.insert(at, child);
    // The qualified call passes by this class's addChild, which would append a quad. Clearing the
    // flag afterwards keeps the next visit from renumbering the indices chosen by the caller.
    Node::addChild(child, z, tag);
    reorderBatch(false);
    return this;
}

// Sorting.

void SpriteBatchNode::sortAllChildren() {
    if (!m_reorderChildDirty) {
        return;
    }
    sortChildren(m_children, m_reorderChildDirty);
    // Subtrees are sorted before any numbering, because updateAtlasIndex takes the child lists in
    // the order it finds them.
    for (Node* child : m_children) {
        child->sortAllChildren();
    }
    int64_t index = 0;
    for (Node* child : m_children) {
        updateAtlasIndex(static_cast<Sprite*>(child), &index);
    }
}

// Slots below the index are final, so each swap only moves sprites that are not yet placed. The
// sprite itself goes just before its first child of z 0 or more: starting at 5, children of z -1
// and 2 get 5 and 7, and their parent 6.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, int64_t* index) {
    const auto place = [this, sprite, index] {
        const int64_t oldIndex = sprite->getAtlasIndex();
        sprite->setAtlasIndex(*index);
        sprite->setOrderOfArrival(0);
        if (oldIndex != *index) {
            swap(oldIndex, *index);
        }
        ++*index;
    };
    bool placed = false;
    for (Node* child : sprite->getChildren()) {
        if (!placed && child->getLocalZOrder() >= 0) {
            place();
            placed = true;
        }
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            updateAtlasIndex(childSprite, index);
        }
    }
    // Reached by a sprite with no children, or with only negative ones, which then goes after them
    // all.
    if (!placed) {
        place();
    }
}

// The arriving sprite already has its new index, so only the displaced one is renumbered here.
// Moving C to 0 in A, B, C exchanges quads 0 and 2, gives A index 2 and leaves C, B, A.
void SpriteBatchNode::swap(int64_t oldIndex, int64_t newIndex) {
    const auto count = static_cast<int64_t>(m_descendants.size());
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count ||
        std::max(oldIndex, newIndex) >= m_textureAtlas->getTotalQuads()) {
        return;  // a sprite placed without a quad; there is nothing of it to move
    }
    V3F_C4B_T2F_Quad* quads = m_textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    m_descendants[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(m_descendants[static_cast<size_t>(oldIndex)], m_descendants[static_cast<size_t>(newIndex)]);
}

// Drawing.

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!m_visible) {
        return;
    }
    // Sorting comes before drawing because sprites write their quads at their atlas index. A
    // hidden node returns earlier and keeps its dirty flag for the next visible visit.
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, m_modelViewTransform);
    draw(renderer, m_modelViewTransform, flags);
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (m_textureAtlas->getTotalQuads() == 0) {
        return;
    }
    for (Node* child : m_children) {
        child->updateTransform();
    }
    m_batchCommand.init(m_globalZOrder, getGLProgramState()->getGLProgram(), m_blendFunc, m_textureAtlas, transform);
    // The renderer is handed an address, so the command is a member that outlives this call.
    renderer->addCommand(&m_batchCommand);
}

}  // namespace lumo2d
