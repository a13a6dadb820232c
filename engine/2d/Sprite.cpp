/*
 * Keeps one quad of vertices, texture coordinates and colours in step with a sprite's texture,
 * rectangle, flips, tint and transform. The initialisers end in the three-argument
 * initWithTexture, while rectangle, frame and flip changes end in setTextureRect, which needs the
 * texture set beforehand. Without a batch the vertices stay local and draw passes them on with the
 * transform. With one, setters leave dirty marks and updateTransform writes vertices in batch
 * space to the atlas, parents before children. Added and removed children go through the batch
 * first, then through Node.
 */
#include "engine/2d/Sprite.h"

#include "engine/2d/AnimationCache.h"
#include "engine/2d/Autoreleased.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"

#include <cstring>
#include <new>

namespace lumo2d {

namespace {

// The built-in texture: 2x2 RGBA8888 pixels of opaque white.
constexpr uint8_t kWhitePixels[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Looks the texture up by its key and builds it only on a miss. The image merely carries the
// pixels and is released whether or not they were accepted; if they were refused, the result is
// null.
Texture2D* whiteTexture() {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache->getTextureForKey(Sprite::WHITE_IMAGE_KEY);
    if (texture == nullptr) {
        auto* image = new Image();
        if (image->initWithRawData(kWhitePixels, sizeof kWhitePixels, 2, 2, 8)) {
            texture = cache->addImage(image, Sprite::WHITE_IMAGE_KEY);
        }
        image->release();
    }
    return texture;
}

// Converts points to texture pixels: at a content scale of 2, a rectangle at (10, 5) sized 30 by
// 20 becomes (20, 10) sized 60 by 40.
Rect toPixels(const Rect& rect) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    return Rect(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale, rect.size.height * scale);
}

}  // namespace

// Creation.

Sprite* Sprite::create() {
    return autoreleasedIfInit(new (std::nothrow) Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return autoreleasedIfInit(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return autoreleasedIfInit(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return autoreleasedIfInit(new (std::nothrow) Sprite(),
                              [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (spriteFrame == nullptr) {
        return nullptr;
    }
    return autoreleasedIfInit(new (std::nothrow) Sprite(),
                              [&](Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

Sprite::Sprite() {
    // The quad has no initialiser in the class, so it is cleared as raw bytes; the cast to void*
    // marks the overwrite of a class object as intended.
    std::memset(static_cast<void*>(&m_quad), 0, sizeof m_quad);
}

Sprite::~Sprite() {
    // Only the texture is owned. The batch node and its atlas are borrowed and must not be
    // released here.
    if (m_texture != nullptr) {
        m_texture->release();
    }
}

std::string Sprite::getDescription() const {
    const Texture2D* texture = m_batchNode != nullptr ? m_textureAtlas->getTexture() : m_texture;
    return formatString("<Sprite | Tag = %d, TextureID = %d>", m_tag,
                        texture != nullptr ? static_cast<int>(texture->getName()) : 0);
}

bool Sprite::init() {
    return initWithTexture(nullptr, Rect::ZERO);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    Rect rect;
    if (texture != nullptr) {
        rect.size = texture->getContentSize();
    }
    return initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    bool result = false;
    if (Node::init()) {
        m_batchNode = nullptr;
        m_recursiveDirty = false;
        setDirty(false);
        m_opacityModifyRGB = true;
        m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        m_flippedX = false;
        m_flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        m_offsetPosition = Vec2::ZERO;
        std::memset(static_cast<void*>(&m_quad), 0, sizeof m_quad);
        const Color4B white(255, 255, 255, 255);
        m_quad.bl.colors = white;
        m_quad.br.colors = white;
        m_quad.tl.colors = white;
        m_quad.tr.colors = white;
        setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
        // Texture first, rectangle second: the coordinates are fractions of the size of m_texture.
        // In the other order a new sprite would have no texture yet and setTextureCoords would
        // return without setting them.
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        setBatchNode(nullptr);
        result = true;
    }
    // setBatchNode(nullptr) has just cleared both marks, so they are set after it. A sprite then
    // added to a batch gets its quad computed at its first updateTransform.
    m_recursiveDirty = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (spriteFrame == nullptr) {
        return false;
    }
    // This applies the rectangle without rotation or trimming. setSpriteFrame has to come second,
    // as it replaces that with the frame's rotation, offset and untrimmed size.
    const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect());
    setSpriteFrame(spriteFrame);
    return result;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (texture == nullptr) {
        return false;
    }
    return initWithTexture(texture, Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (texture == nullptr) {
        return false;
    }
    return initWithTexture(texture, rect);
}

// Texture and rectangle.

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    setTexture(texture);
    if (texture != nullptr) {
        const Size size = texture->getContentSize();
        setTextureRect(Rect(0, 0, size.width, size.height));
    }
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == nullptr) {
        texture = whiteTexture();
    }
    // The reference is swapped before updateBlendFunc, which reads m_texture. That call also
    // replaces a blend function set earlier, so a custom one must be set after the texture.
    if (m_batchNode == nullptr && texture != m_texture) {
        assignRetained(m_texture, texture);
        updateBlendFunc();
    }
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    // The order matters: setTextureCoords reads the stored rotation, and the offset below reads
    // the stored content size and rectangle, not the arguments.
    m_rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    Vec2 relativeOffset = m_unflippedOffsetPositionFromCenter;
    if (m_flippedX) {
        relativeOffset.x = -relativeOffset.x;
    }
    if (m_flippedY) {
        relativeOffset.y = -relativeOffset.y;
    }
    // Centres the rectangle in the untrimmed size, then shifts it by the frame offset. A 60 by 40
    // rectangle in 100 by 80 with offset (5, -10) gives x = 5 + 20 = 25 and y = -10 + 20 = 10;
    // flipped in x, it gives x = -5 + 20 = 15.
    m_offsetPosition.x = relativeOffset.x + (m_contentSize.width - m_rect.size.width) / 2;
    m_offsetPosition.y = relativeOffset.y + (m_contentSize.height - m_rect.size.height) / 2;

    if (m_batchNode != nullptr) {
        setDirty(true);
    } else {
        setQuadVerticesFromOffset();
    }
}

void Sprite::setQuadVerticesFromOffset() {
    const float x1 = m_offsetPosition.x;
    const float y1 = m_offsetPosition.y;
    const float x2 = x1 + m_rect.size.width;
    const float y2 = y1 + m_rect.size.height;
    m_quad.bl.vertices = Vec3(x1, y1, 0);
    m_quad.br.vertices = Vec3(x2, y1, 0);
    m_quad.tl.vertices = Vec3(x1, y2, 0);
    m_quad.tr.vertices = Vec3(x2, y2, 0);
}

void Sprite::setTextureCoords(const Rect& rectInPoints) {
    const Rect rect = toPixels(rectInPoints);
    const Texture2D* texture = m_batchNode != nullptr ? m_textureAtlas->getTexture() : m_texture;
    if (texture == nullptr) {
        return;
    }
    const auto atlasWidth = static_cast<float>(texture->getPixelsWide());
    const auto atlasHeight = static_cast<float>(texture->getPixelsHigh());
    float left, right, top, bottom;
    // A turned rectangle spans its height across the texture and its width down it. At pixel (10,
    // 20), sized 30 by 40 in a 100 by 100 texture, it covers 0.1 to 0.5 across and 0.2 to 0.5
    // down.
    if (m_rectRotated) {
        left = rect.origin.x / atlasWidth;
        right = (rect.origin.x + rect.size.height) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.width) / atlasHeight;
        // Here the sprite's horizontal axis runs along the texture's vertical one, so a flip in x
        // swaps top and bottom, unlike in the unturned case.
        if (m_flippedX) {
            std::swap(top, bottom);
        }
        if (m_flippedY) {
            std::swap(left, right);
        }
        m_quad.bl.texCoords = {left, top};
        m_quad.br.texCoords = {left, bottom};
        m_quad.tl.texCoords = {right, top};
        m_quad.tr.texCoords = {right, bottom};
    } else {
        left = rect.origin.x / atlasWidth;
        right = (rect.origin.x + rect.size.width) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.height) / atlasHeight;
        if (m_flippedX) {
            std::swap(left, right);
        }
        if (m_flippedY) {
            std::swap(top, bottom);
        }
        // Rectangles count down from the top of the texture while sprite y goes up, so the lower
        // corners take `bottom`.
        m_quad.bl.texCoords = {left, bottom};
        m_quad.br.texCoords = {right, bottom};
        m_quad.tl.texCoords = {left, top};
        m_quad.tr.texCoords = {right, top};
    }
}

// Frames and animations.

void Sprite::setSpriteFrame(const std::string& spriteFrameName) {
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

void Sprite::setSpriteFrame(SpriteFrame* spriteFrame) {
    if (spriteFrame == nullptr) {
        return;
    }
    // Stored first because setTextureRect reads it to place the quad.
    m_unflippedOffsetPositionFromCenter = spriteFrame->getOffset();
    Texture2D* texture = spriteFrame->getTexture();
    if (texture != m_texture) {
        setTexture(texture);
    }
    m_rectRotated = spriteFrame->isRotated();
    setTextureRect(spriteFrame->getRect(), m_rectRotated, spriteFrame->getUntrimmedSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (frame == nullptr) {
        return false;
    }
    const Texture2D* texture = frame->getTexture();
    const GLuint frameName = texture != nullptr ? texture->getName() : 0;
    const GLuint ownName = m_texture != nullptr ? m_texture->getName() : 0;
    return frame->getRect().equals(m_rect) && frameName == ownName &&
           frame->getOffset().equals(m_unflippedOffsetPositionFromCenter);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // The sprite keeps its rectangle, offset and size in points, while the new frame is given
    // pixels, so all of them are scaled.
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Vec2 offset(m_unflippedOffsetPositionFromCenter.x * scale, m_unflippedOffsetPositionFromCenter.y * scale);
    return SpriteFrame::createWithTexture(m_texture, toPixels(m_rect), m_rectRotated, offset,
                                          Size(m_contentSize.width * scale, m_contentSize.height * scale));
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex) {
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (animation == nullptr) {
        return;
    }
    const Vector<AnimationFrame*>& frames = animation->getFrames();
    // The sign is tested before the cast, which would turn -1 into a huge index. With 4 frames, 0
    // to 3 pass.
    if (frameIndex < 0 || static_cast<size_t>(frameIndex) >= frames.size()) {
        return;
    }
    setSpriteFrame(frames[static_cast<size_t>(frameIndex)]->getSpriteFrame());
}

// Colour and blending.

void Sprite::setOpacityModifyRGB(bool modify) {
    if (m_opacityModifyRGB != modify) {
        m_opacityModifyRGB = modify;
        updateColor();
    }
}

void Sprite::updateColor() {
    Color4B color(m_displayedColor.r, m_displayedColor.g, m_displayedColor.b, m_displayedOpacity);
    // Premultiplied colours carry the opacity themselves: red 200 at opacity 128 becomes 200 * 128
    // / 255 = 100.39, cut to 100. Alpha stays 128.
    if (m_opacityModifyRGB) {
        const double opacity = m_displayedOpacity / 255.0;
        color.r = static_cast<uint8_t>(color.r * opacity);
        color.g = static_cast<uint8_t>(color.g * opacity);
        color.b = static_cast<uint8_t>(color.b * opacity);
    }
    m_quad.bl.colors = color;
    m_quad.br.colors = color;
    m_quad.tl.colors = color;
    m_quad.tr.colors = color;
    if (m_batchNode != nullptr) {
        // With a slot in the atlas the colours are written at once; without one they wait for
        // updateTransform.
        if (m_atlasIndex != INDEX_NOT_INITIALIZED) {
            m_textureAtlas->updateQuad(&m_quad, m_atlasIndex);
        } else {
            setDirty(true);
        }
    }
}

void Sprite::updateBlendFunc() {
    // Blend function and colour scaling have to agree: scaled colours under a non-premultiplied
    // blend would have the opacity applied twice. Having no texture counts as non-premultiplied.
    if (m_texture != nullptr && m_texture->hasPremultipliedAlpha()) {
        m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        m_blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

// Batch mode.

void Sprite::setBatchNode(SpriteBatchNode* batchNode) {
    m_batchNode = batchNode;
    if (batchNode == nullptr) {
        // Leaving a batch drops the borrowed atlas and the slot. The vertices may still be in
        // batch space, so local ones are rebuilt; otherwise draw would apply the transform on top
        // of them.
        m_atlasIndex = INDEX_NOT_INITIALIZED;
        m_textureAtlas = nullptr;
        m_recursiveDirty = false;
        setDirty(false);
        setQuadVerticesFromOffset();
    } else {
        m_transformToBatch = Mat4::IDENTITY;
        m_textureAtlas = batchNode->getTextureAtlas();
    }
}

void Sprite::setDirtyRecursively(bool value) {
    m_recursiveDirty = value;
    setDirty(value);
    for (Node* child : m_children) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            sprite->setDirtyRecursively(true);
        }
    }
}

void Sprite::setReorderChildDirtyRecursively() {
    if (m_reorderChildDirty) {
        return;
    }
    m_reorderChildDirty = true;
    // Marks the sprites above as well, because sortAllChildren returns at an unmarked sprite and
    // could not work its way down to this one. The nested calls mark the higher ancestors, so the
    // loop's later calls return at once. Without a batch the loop runs up to the root.
    for (Node* node = m_parent; node != nullptr && node != m_batchNode; node = node->getParent()) {
        if (auto* sprite = dynamic_cast<Sprite*>(node)) {
            sprite->setReorderChildDirtyRecursively();
        }
    }
}

void Sprite::markDirtyOnce() {
    // Several setters before one update cost a single walk of the subtree: once the mark is set,
    // further calls stop here until updateTransform clears it.
    if (m_recursiveDirty) {
        return;
    }
    m_recursiveDirty = true;
    setDirty(true);
    if (!m_children.empty()) {
        setDirtyRecursively(true);
    }
}

void Sprite::setFlippedX(bool flippedX) {
    if (m_flippedX != flippedX) {
        m_flippedX = flippedX;
        // Mirroring happens in the texture coordinates and the trim offset, so the current values
        // go through setTextureRect again; scale and content size stay as they are.
        setTextureRect(m_rect, m_rectRotated, m_contentSize);
    }
}

void Sprite::setFlippedY(bool flippedY) {
    if (m_flippedY != flippedY) {
        m_flippedY = flippedY;
        setTextureRect(m_rect, m_rectRotated, m_contentSize);
    }
}

// Geometry.

void Sprite::setScaleX(float scaleX) {
    // Node stores the value first, then the subtree is marked, because the batch transforms of the
    // sprites below are products of this one. The other setters that call markDirtyOnce keep the
    // same order.
    Node::setScaleX(scaleX);
    markDirtyOnce();
}

void Sprite::setScaleY(float scaleY) {
    Node::setScaleY(scaleY);
    markDirtyOnce();
}

void Sprite::setScale(float scale) {
    Node::setScale(scale);
    markDirtyOnce();
}

void Sprite::setScale(float scaleX, float scaleY) {
    Node::setScale(scaleX, scaleY);
    markDirtyOnce();
}

void Sprite::setPosition(const Vec2& position) {
    Node::setPosition(position);
    markDirtyOnce();
}

void Sprite::setPosition(float x, float y) {
    Node::setPosition(x, y);
    markDirtyOnce();
}

void Sprite::setPositionZ(float positionZ) {
    Node::setPositionZ(positionZ);
    markDirtyOnce();
}

void Sprite::setSkewX(float skewX) {
    Node::setSkewX(skewX);
    markDirtyOnce();
}

void Sprite::setSkewY(float skewY) {
    Node::setSkewY(skewY);
    markDirtyOnce();
}

void Sprite::setAnchorPoint(const Vec2& anchorPoint) {
    Node::setAnchorPoint(anchorPoint);
    markDirtyOnce();
}

void Sprite::setVisible(bool visible) {
    // Visibility needs the mark too: updateTransform collapses the quads of the sprites below a
    // hidden one.
    Node::setVisible(visible);
    markDirtyOnce();
}

void Sprite::setRotation(float rotation) {
    Node::setRotation(rotation);
    markDirtyOnce();
}

void Sprite::setRotationSkewX(float rotationX) {
    Node::setRotationSkewX(rotationX);
    markDirtyOnce();
}

void Sprite::setRotationSkewY(float rotationY) {
    Node::setRotationSkewY(rotationY);
    markDirtyOnce();
}

void Sprite::ignoreAnchorPointForPosition(bool ignore) {
    Node::ignoreAnchorPointForPosition(ignore);
}

// Children.

bool Sprite::admitToBatch(Node* child) {
    // A child the node refuses (null, or placed already) must not reach the atlas either.
    if (m_batchNode == nullptr || child == nullptr || child->getParent() != nullptr) {
        return true;
    }
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (sprite == nullptr) {
        log("Sprite::addChild: a batched sprite takes only sprites as children");
        return false;
    }
    // The batch takes the sprite before Node::addChild links it, so a refusal above leaves both
    // the atlas and the child list unchanged.
    m_batchNode->appendChild(sprite);
    if (!m_reorderChildDirty) {
        setReorderChildDirtyRecursively();
    }
    return true;
}

void Sprite::addChild(Node* child, int localZOrder, int tag) {
    if (admitToBatch(child)) {
        Node::addChild(child, localZOrder, tag);
    }
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name) {
    if (admitToBatch(child)) {
        Node::addChild(child, localZOrder, name);
    }
}

void Sprite::removeChild(Node* child, bool cleanup) {
    // Only this sprite's own child is taken out of the atlas; another node's child goes straight
    // to Node::removeChild. The atlas comes first, while the child is still linked.
    if (m_batchNode != nullptr && child != nullptr && child->getParent() == this) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            m_batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_batchNode != nullptr) {
        // Done while the child list is still intact, since the Node call below empties it.
        for (Node* child : m_children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) {
                m_batchNode->removeSpriteFromAtlas(sprite);
            }
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::reorderChild(Node* child, int localZOrder) {
    // The batch is told only when the flag was down; until the next sort, further reorders go
    // straight to Node.
    if (m_batchNode != nullptr && !m_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        m_batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, localZOrder);
}

void Sprite::sortAllChildren() {
    if (!m_reorderChildDirty) {
        return;
    }
    sortChildren(m_children, m_reorderChildDirty);
    // A batched sprite sorts its branch in the same pass; child sprites whose flag is down return
    // at once.
    if (m_batchNode != nullptr) {
        for (Node* child : m_children) {
            child->sortAllChildren();
        }
    }
}

// Drawing.

void Sprite::updateTransform() {
    if (isDirty()) {
        // Directly under the batch node there is no parent sprite, and the sprite's own transform
        // already leads to batch space.
        auto* parentSprite = m_parent != m_batchNode ? dynamic_cast<Sprite*>(m_parent) : nullptr;
        // The parent must have been updated first, as its hidden state and its m_transformToBatch
        // are both read here.
        if (!m_visible || (parentSprite != nullptr && parentSprite->m_shouldBeHidden)) {
            // Four corners at one point make a quad with no area, so the sprite disappears but
            // keeps its slot in the atlas.
            m_quad.br.vertices = Vec3();
            m_quad.tl.vertices = Vec3();
            m_quad.tr.vertices = Vec3();
            m_quad.bl.vertices = Vec3();
            m_shouldBeHidden = true;
        } else {
            m_shouldBeHidden = false;
            if (parentSprite == nullptr) {
                m_transformToBatch = getNodeToParentTransform();
            } else {
                m_transformToBatch = parentSprite->m_transformToBatch * getNodeToParentTransform();
            }
            // The matrix is column-major, with the translation in m[12] and m[13]. sr2 is negated
            // here and subtracted below, so x is px * m[0] + py * m[4] + m[12]. With a scale of 2
            // and translation (10, 0), corner (3, 4) lands at (16, 8).
            const float* m = m_transformToBatch.m;
            const float x1 = m_offsetPosition.x;
            const float y1 = m_offsetPosition.y;
            const float x2 = x1 + m_rect.size.width;
            const float y2 = y1 + m_rect.size.height;
            const float tx = m[12], ty = m[13];
            const float cr = m[0], sr = m[1], cr2 = m[5], sr2 = -m[4];
            // Depth is this sprite's own z; the matrix has no effect on it.
            const float z = m_positionZ;
            const auto corner = [&](float px, float py) {
                return Vec3(px * cr - py * sr2 + tx, px * sr + py * cr2 + ty, z);
            };
            m_quad.bl.vertices = corner(x1, y1);
            m_quad.br.vertices = corner(x2, y1);
            m_quad.tr.vertices = corner(x2, y2);
            m_quad.tl.vertices = corner(x1, y2);
        }
        if (m_textureAtlas != nullptr) {
            m_textureAtlas->updateQuad(&m_quad, m_atlasIndex);
        }
        // Cleared once the quad is written, so the next geometry change marks the subtree again.
        m_recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Visibility is tested again only when the transform changed; in other frames the last answer
    // stands.
    if ((flags & FLAGS_TRANSFORM_DIRTY) != 0) {
        m_insideBounds = renderer->checkVisibility(transform, m_contentSize);
    }
    if (m_insideBounds) {
        // The command is a member because the renderer is given its address. The quad's vertices
        // are local, and `transform` places them.
        m_quadCommand.init(m_globalZOrder, m_texture != nullptr ? m_texture->getName() : 0, getGLProgramState(),
                           m_blendFunc, &m_quad, 1, transform);
        renderer->addCommand(&m_quadCommand);
    }
}

}  // namespace lumo2d
