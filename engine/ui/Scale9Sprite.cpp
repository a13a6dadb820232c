/*
 * Draws an image in nine slices so that it can be resized without distorting its corners. The init
 * functions and setters lead to updateWithBatchNode(), which cuts a texture region into nine
 * sprites and adds them as children. A change of content size only marks the positions as dirty;
 * visit() then stretches and places the slices before drawing. The source region, its rotation and
 * the batch node are kept, so that new cap insets can cut the same image again.
 */
#include "engine/ui/Scale9Sprite.h"

#include "engine/2d/Autoreleased.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/AffineTransform.h"
#include "engine/renderer/Texture2D.h"

#include <new>

namespace lumo2d::extension {

namespace {

// The slices hold at most nine quads.
constexpr int64_t kScale9HolderCapacity = 9;
// A quarter turn, as the single-precision value the cut of a turned region uses.
constexpr float kScale9QuarterTurn = 1.5707964f;

}  // namespace

Scale9Sprite* Scale9Sprite::create() {
    return autoreleasedIfInit(new (std::nothrow) Scale9Sprite(), [](Scale9Sprite* s) { return s->init(); });
}

// The slices and the holder were retained by this object in addition to being children, so both
// references have to be given back here.
Scale9Sprite::~Scale9Sprite() {
    releaseSlices();
    if (m_imageHolder != nullptr) {
        m_imageHolder->release();
    }
}

void Scale9Sprite::releaseSlices() {
    // Pointers to the members are used so that each can be set to null; updatePositions() takes
    // null as having nothing to place.
    for (Sprite** slice :
         {&m_topLeft, &m_top, &m_topRight, &m_left, &m_centre, &m_right, &m_bottomLeft, &m_bottom, &m_bottomRight}) {
        if (*slice != nullptr) {
            (*slice)->release();
            *slice = nullptr;
        }
    }
}

bool Scale9Sprite::init() {
    // A null batch node makes an empty sprite: no slices are cut, but the defaults are set and the
    // call succeeds.
    return initWithBatchNode(nullptr, Rect::ZERO, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    SpriteBatchNode* holder = SpriteBatchNode::create(file, kScale9HolderCapacity);
    if (holder == nullptr) {
        return false;  // keeps what is shown
    }
    return initWithBatchNode(holder, rect, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
    return initWithFile(file, rect, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
    return initWithFile(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file) {
    return initWithFile(file, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    if (spriteFrame == nullptr) {
        return false;
    }
    SpriteBatchNode* holder = SpriteBatchNode::createWithTexture(spriteFrame->getTexture(), kScale9HolderCapacity);
    if (holder == nullptr) {
        return false;  // keeps what is shown
    }
    // The frame's own rectangle and rotation are passed on, since a frame may occupy a turned part
    // of a larger texture.
    return initWithBatchNode(holder, spriteFrame->getRect(), spriteFrame->isRotated(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    return initWithSpriteFrame(spriteFrame, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (frame == nullptr) {
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    return initWithSpriteFrameName(spriteFrameName, Rect::ZERO);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                     const Rect& capInsets) {
    if (batchNode != nullptr) {
        updateWithBatchNode(batchNode, rect, rotated, capInsets);
    }
    // Colour and opacity set on this node have to reach the slices, which are its children.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    // Loading another image comes through here again, so it also puts the anchor point back to the
    // centre.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_positionsDirty = true;
    return true;
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets) {
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

// Throws away the old slices and cuts new ones from the region. It resets the content size and the
// preferred size to the region's size, so a caller that wants to keep the shown size must restore
// it. False means there was no batch node and nothing is left to show.
bool Scale9Sprite::updateWithBatchNode(SpriteBatchNode* batchNode, const Rect& givenRect, bool rotated,
                                       const Rect& capInsets) {
    // Read before the rebuild, to be applied to the new slices at the end.
    const uint8_t opacity = getOpacity();
    const Color3B color = getColor();

    // The old batch node is removed along with the slices. When the same node is passed in again,
    // as setCapInsets() does, the reference held by m_imageHolder keeps it alive.
    removeAllChildrenWithCleanup(true);
    releaseSlices();

    if (m_imageHolder != batchNode) {
        if (m_imageHolder != nullptr) {
            m_imageHolder->release();
        }
        m_imageHolder = batchNode;
        if (batchNode == nullptr) {
            return false;
        }
        batchNode->retain();
    }
    if (batchNode == nullptr) {
        return false;
    }
    batchNode->removeAllChildrenWithCleanup(true);

    m_capInsets = capInsets;
    m_sourceRotated = rotated;

    Texture2D* texture = batchNode->getTexture();
    Rect rect = givenRect;
    // A zero rectangle stands for the whole texture.
    if (rect.equals(Rect::ZERO) && texture != nullptr) {
        const Size textureSize = texture->getContentSize();
        rect = Rect(0, 0, textureSize.width, textureSize.height);
    }
    m_sourceRect = rect;
    m_imageSize = rect.size;
    m_preferredSize = m_imageSize;

    const float w = rect.size.width;
    const float h = rect.size.height;
    m_workingCapInsets = capInsets;
    // Without insets the region is cut into equal thirds: 90 x 60 gets a centre of 30 x 20 at (30,
    // 20).
    if (capInsets.equals(Rect::ZERO)) {
        m_workingCapInsets = Rect(w / 3, h / 3, w / 3, h / 3);
    }

    // Insets are measured from the region's top-left corner and describe the centre slice; the
    // right and bottom borders are what remains. In a region 100 wide, a centre starting at 10 and
    // 70 wide leaves 20 on the right.
    const float left = m_workingCapInsets.origin.x;
    const float top = m_workingCapInsets.origin.y;
    const float centreWidth = m_workingCapInsets.size.width;
    const float centreHeight = m_workingCapInsets.size.height;
    const float right = w - (left + centreWidth);
    const float bottom = h - (top + centreHeight);

    // Maps a slice's place within the upright image to its place in the texture. For an upright
    // region this is a plain shift. A turned one lies in the texture with width and height
    // exchanged, so the start is moved by the region's height before the quarter turn.
    AffineTransform place;
    if (rotated) {
        place = affineTransformRotate(
            affineTransformTranslate(AffineTransform{}, rect.origin.x + rect.size.height, rect.origin.y),
            kScale9QuarterTurn);
    } else {
        place = affineTransformTranslate(AffineTransform{}, rect.origin.x, rect.origin.y);
    }
    auto slice = [&](float x, float y, float width, float height) {
        Rect inTexture(x, y, width, height);
        if (rotated) {
            // The turned box's corner, with the slice's own size: sprites take turned regions so.
            inTexture.origin = rectApplyAffineTransform(inTexture, place).origin;
        } else {
            inTexture = rectApplyAffineTransform(inTexture, place);
        }
        Sprite* sprite = Sprite::createWithTexture(texture, inTexture, rotated);
        // The members outlive any removal from the child list, so each slice needs a reference of
        // its own.
        sprite->retain();
        return sprite;
    };
    // Texture coordinates run downward, so the top row starts at y = 0, unlike the node positions
    // in updatePositions().
    m_topLeft = slice(0, 0, left, top);
    m_top = slice(left, 0, centreWidth, top);
    m_topRight = slice(left + centreWidth, 0, right, top);
    m_left = slice(0, top, left, centreHeight);
    m_centre = slice(left, top, centreWidth, centreHeight);
    m_right = slice(left + centreWidth, top, right, centreHeight);
    m_bottomLeft = slice(0, top + centreHeight, left, bottom);
    m_bottom = slice(left, top + centreHeight, centreWidth, bottom);
    m_bottomRight = slice(left + centreWidth, top + centreHeight, right, bottom);

    // Edges over the centre, corners over the edges.
    addChild(m_centre, 0);
    addChild(m_top, 1);
    addChild(m_bottom, 1);
    addChild(m_left, 1);
    addChild(m_right, 1);
    addChild(m_topLeft, 2);
    addChild(m_topRight, 2);
    addChild(m_bottomLeft, 2);
    addChild(m_bottomRight, 2);

    // This also marks the positions as dirty, so the new slices are placed at the next visit().
    setContentSize(rect.size);
    addChild(batchNode, batchNode->getLocalZOrder());

    // On the first cut there is no earlier look to carry over.
    if (m_slicesGenerated) {
        setOpacity(opacity);
        setColor(color);
    }
    m_slicesGenerated = true;
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame) {
    if (spriteFrame == nullptr) {
        return;
    }
    SpriteBatchNode* holder = SpriteBatchNode::createWithTexture(spriteFrame->getTexture(), kScale9HolderCapacity);
    if (holder == nullptr) {
        return;
    }
    // Zero insets bring back the cut into thirds, and the sprite takes the frame's size. The edge
    // insets below are cleared to match, or the next inset setter would mix in old values.
    updateWithBatchNode(holder, spriteFrame->getRect(), spriteFrame->isRotated(), Rect::ZERO);
    m_insetLeft = 0;
    m_insetTop = 0;
    m_insetRight = 0;
    m_insetBottom = 0;
}

void Scale9Sprite::setPreferredSize(const Size& size) {
    setContentSize(size);
    m_preferredSize = size;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    // Cutting again sets the content size to the source region's size, so the shown size is saved
    // and put back.
    const Size shown = getContentSize();
    updateWithBatchNode(m_imageHolder, m_sourceRect, m_sourceRotated, capInsets);
    setContentSize(shown);
}

// Each of the four inset setters stores its edge and cuts the image again at once, using the other
// three as they stand.
void Scale9Sprite::setInsetLeft(float insetLeft) {
    m_insetLeft = insetLeft;
    updateCapInsetsFromEdges();
}

void Scale9Sprite::setInsetTop(float insetTop) {
    m_insetTop = insetTop;
    updateCapInsetsFromEdges();
}

void Scale9Sprite::setInsetRight(float insetRight) {
    m_insetRight = insetRight;
    updateCapInsetsFromEdges();
}

void Scale9Sprite::setInsetBottom(float insetBottom) {
    m_insetBottom = insetBottom;
    updateCapInsetsFromEdges();
}

void Scale9Sprite::updateCapInsetsFromEdges() {
    // All edges at zero select the default thirds, not a centre that covers the whole region.
    if (m_insetLeft == 0 && m_insetTop == 0 && m_insetRight == 0 && m_insetBottom == 0) {
        setCapInsets(Rect::ZERO);
        return;
    }
    // Edge distances become a centre rectangle: left 10, top 5, right 20 and bottom 15 in a region
    // of 100 x 60 give origin (10, 5) and size 70 x 40.
    setCapInsets(Rect(m_insetLeft, m_insetTop, m_sourceRect.size.width - m_insetLeft - m_insetRight,
                      m_sourceRect.size.height - m_insetTop - m_insetBottom));
}

void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    m_positionsDirty = true;
}

// Placing is put off until drawing, so several size changes in one frame cost one calculation. It
// must come before Node::visit(), which draws the children at their current positions.
void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (m_positionsDirty) {
        updatePositions();
        m_positionsDirty = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

void Scale9Sprite::updatePositions() {
    // The nine slices are created and released together, so checking these five is enough for the
    // rest.
    if (m_topLeft == nullptr || m_topRight == nullptr || m_bottomRight == nullptr || m_bottomLeft == nullptr ||
        m_centre == nullptr) {
        return;
    }
    const Size size = getContentSize();
    const Size topLeft = m_topLeft->getContentSize();
    const Size topRight = m_topRight->getContentSize();
    const Size bottomRight = m_bottomRight->getContentSize();
    const Size bottomLeft = m_bottomLeft->getContentSize();
    const Size centre = m_centre->getContentSize();

    // Not clamped: below the borders' size the scales turn negative and mirror the stretched slices.
    const float sx = (size.width - topLeft.width - topRight.width) / centre.width;
    // The corners keep their size and the centre takes up the difference. For a width of 200 with
    // borders of 30 and a centre of 40, the horizontal scale is (200 - 60) / 40 = 3.5. Heights
    // work alike; corners in one row were cut equally high, so either may be measured.
    const float sy = (size.height - topLeft.height - bottomRight.height) / centre.height;
    m_centre->setScaleX(sx);
    m_centre->setScaleY(sy);

    // With the anchor at the lower-left corner, the positions below are simply each slice's
    // corner, and scaling extends it rightward and upward.
    for (Sprite* slice :
         {m_bottomLeft, m_bottomRight, m_topLeft, m_topRight, m_left, m_right, m_top, m_bottom, m_centre}) {
        slice->setAnchorPoint(Vec2::ZERO);
    }

    const float left = bottomLeft.width;
    const float bottom = bottomLeft.height;
    // Where the right column begins. In the example above this is 3.5 x 40 + 30 = 170, and the 30
    // of the right border completes 200.
    const float x = sx * centre.width + left;
    const float y = sy * centre.height + bottom;

    m_bottomLeft->setPosition(Vec2(0, 0));
    m_bottomRight->setPosition(Vec2(x, 0));
    m_topLeft->setPosition(Vec2(0, y));
    m_topRight->setPosition(Vec2(x, y));
    // The side edges stretch only vertically and the top and bottom edges only horizontally, so a
    // border keeps its thickness.
    m_left->setPosition(Vec2(0, bottom));
    m_left->setScaleY(sy);
    m_right->setPosition(Vec2(x, bottom));
    m_right->setScaleY(sy);
    m_bottom->setPosition(Vec2(left, 0));
    m_bottom->setScaleX(sx);
    m_top->setPosition(Vec2(left, y));
    m_top->setScaleX(sx);
    m_centre->setPosition(Vec2(left, bottom));
}

// Until an image is held the value is dropped, not remembered for later; the colour setter and the
// two updates from the parent follow the same rule.
void Scale9Sprite::setOpacity(uint8_t opacity) {
    if (m_imageHolder == nullptr) {
        return;
    }
    Node::setOpacity(opacity);
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    if (m_imageHolder == nullptr) {
        return;
    }
    Node::updateDisplayedOpacity(parentOpacity);
}

void Scale9Sprite::setColor(const Color3B& color) {
    if (m_imageHolder == nullptr) {
        return;
    }
    Node::setColor(color);
}

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
    if (m_imageHolder == nullptr) {
        return;
    }
    Node::updateDisplayedColor(parentColor);
}

void Scale9Sprite::setOpacityModifyRGB(bool modify) {
    if (m_imageHolder == nullptr) {
        return;
    }
    m_opacityModifyRGB = modify;
}

}  // namespace lumo2d::extension
