/*
 * Turns skin data and a bone's transform into four corners ready to draw. setSkinData() captures
 * the skin's own matrix, updateArmatureTransform() combines it with the bone's, updateTransform()
 * projects the sprite's rectangle through the result and draw() submits the quad. The order
 * matters: the bone's matrix has to be current before updateArmatureTransform(), and
 * updateTransform() has to run before draw(), which sends the corners as they stand.
 */
#include "engine/studio/armature/Skin.h"

#include "engine/2d/Autoreleased.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/AffineTransform.h"
#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/Prefetch.h"

namespace lumostudio {

namespace {

// Radians to degrees, as a 32-bit float.
constexpr float kSkinRadiansToDegrees = 57.29578f;

}  // namespace

Skin* Skin::create() {
    return lumo2d::autoreleasedIfInit(new Skin(), [](Skin* skin) { return skin->init(); });
}

Skin* Skin::createWithSpriteFrameName(const std::string& spriteFrameName) {
    return lumo2d::autoreleasedIfInit(
        new Skin(), [&spriteFrameName](Skin* skin) { return skin->initWithSpriteFrameName(spriteFrameName); });
}

bool Skin::initWithSpriteFrameName(const std::string& spriteFrameName) {
    lumo2d::SpriteFrame* frame = lumo2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    // A name the cache lacks skips the sprite's initialisation and reports failure.
    const bool ok = frame != nullptr && initWithSpriteFrame(frame);
    m_displayName = spriteFrameName;
    return ok;
}

bool Skin::initWithFile(const std::string& filename) {
    const bool ok = Sprite::initWithFile(filename);
    m_displayName = filename;
    return ok;
}

void Skin::setSkinData(const BaseData& skinData) {
    m_skinData.copy(skinData);
    setScaleX(skinData.scaleX);
    setScaleY(skinData.scaleY);
    setRotationSkewX(skinData.skewX * kSkinRadiansToDegrees);
    // The two skews turn opposite ways: a skewX of 1.5708 becomes 90 degrees, the same skewY
    // becomes -90.
    setRotationSkewY(skinData.skewY * -kSkinRadiansToDegrees);
    setPosition(skinData.x, skinData.y);
    // Read while the node transform still comes from the setters above; the next call overwrites
    // it with the combined one.
    m_skinTransform = getNodeToParentTransform();
    updateArmatureTransform();
}

void Skin::setBone(Bone* bone) {
    // Neither pointer is retained here. A null bone, or one without an armature, leaves the
    // earlier m_armature in place.
    m_bone = bone;
    if (bone != nullptr && bone->getArmature() != nullptr) {
        m_armature = bone->getArmature();
    }
}

void Skin::updateArmatureTransform() {
    if (m_bone == nullptr) {
        // Without a bone the skin's own matrix is already the whole transform.
        setNodeToParentTransform(m_skinTransform);
        return;
    }
    setNodeToParentTransform(lumo2d::transformConcat(m_bone->getNodeToArmatureTransform(), m_skinTransform));
}

void Skin::prefetchForDraw() const {
    // Each range runs from one field to a later one of the same object, so it depends on their
    // declaration order. With the two reversed, prefetchRange would touch just the line of the
    // last.
    prefetchRange(&m_positionZ, &m_positionZ);
    prefetchRange(&m_transform, &m_transformDirty);
    prefetchRange(&m_textureAtlas, &m_textureAtlas);
    prefetchRange(&m_globalZOrder, &m_visible);
    prefetchRange(&m_blendFunc, &m_texture);
    prefetchRange(&m_offsetPosition, &m_quad.br.texCoords);
}

void Skin::updateTransform() {
    // All corners at the origin give a quad without area, which covers no pixel though it is still
    // sent.
    if (!m_visible) {
        m_quad.bl.vertices = lumo2d::Vec3();
        m_quad.br.vertices = lumo2d::Vec3();
        m_quad.tr.vertices = lumo2d::Vec3();
        m_quad.tl.vertices = lumo2d::Vec3();
    } else {
        const float* m = getNodeToParentTransform().m;
        const float x1 = m_offsetPosition.x;
        // The offset places a trimmed frame inside its untrimmed size. Offset (2, 3), a 10x20
        // rectangle and a plain move by (100, 50) put bl at (102, 53) and tr at (112, 73).
        const float y1 = m_offsetPosition.y;
        const float x2 = x1 + m_rect.size.width;
        const float y2 = y1 + m_rect.size.height;
        const float z = m_positionZ;
        const auto corner = [m, z](float px, float py) {
            // Column-major: m[12] and m[13] hold the translation. z is the node's own and bypasses
            // the matrix.
            return lumo2d::Vec3(m[0] * px + m[4] * py + m[12], m[1] * px + m[5] * py + m[13], z);
        };
        m_quad.bl.vertices = corner(x1, y1);
        m_quad.br.vertices = corner(x2, y1);
        m_quad.tr.vertices = corner(x2, y2);
        m_quad.tl.vertices = corner(x1, y2);
    }
    if (m_textureAtlas != nullptr) {
        // The index equals the current count, so the quad goes just past the last one.
        m_textureAtlas->updateQuad(&m_quad, m_textureAtlas->getTotalQuads());
    }
}

void Skin::draw(lumo2d::Renderer* renderer, const lumo2d::Mat4& transform, uint32_t flags) {
    (void)transform;
    (void)flags;
    // The corners are in the armature's space already, under the matrix the armature loaded.
    const lumo2d::Mat4& mv = lumo2d::Director::getInstance()->getMatrix(lumo2d::Director::MatrixStackType::MODELVIEW);
    // Texture name 0 stands for no texture.
    m_quadCommand.init(m_globalZOrder, m_texture != nullptr ? m_texture->getName() : 0, getGLProgramState(),
                       m_blendFunc, &m_quad, 1, mv);
    renderer->addCommand(&m_quadCommand);
}

lumo2d::Mat4 Skin::getNodeToWorldTransform() const {
    if (m_armature == nullptr) {
        return Sprite::getNodeToWorldTransform();
    }
    // The bone is already part of the node-to-parent transform, so the armature's world matrix is
    // all that is left to apply.
    return lumo2d::transformConcat(m_armature->getNodeToWorldTransform(), getNodeToParentTransform());
}

bool isSpriteContainPoint(lumo2d::Sprite* sprite, const lumo2d::Vec2& point, lumo2d::Vec2& outPoint) {
    // outPoint stays untouched for a null sprite; otherwise it is written even when the point lies
    // outside.
    if (sprite == nullptr) {
        return false;
    }
    outPoint = sprite->convertToNodeSpace(point);
    const lumo2d::Size& size = sprite->getContentSize();
    return lumo2d::Rect(0, 0, size.width, size.height).containsPoint(outPoint);
}

}  // namespace lumostudio
