/*
 * Fills a sprite frame from pixel values and derives the point values from them in one place,
 * setGeometry, which both init methods and clone go through. The texture is either held and
 * retained or looked up by file name when asked for, and a held texture takes precedence over the
 * name.
 */
#include "engine/2d/SpriteFrame.h"

#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace lumo2d {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& untrimmedSize) {
    auto* frame = new SpriteFrame();
    frame->initWithTexture(texture, rect, rotated, offset, untrimmedSize);
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame() {
    if (m_texture != nullptr) {
        m_texture->release();
    }
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& untrimmedSize) {
    setTexture(texture);
    setGeometry(rect, rotated, offset, untrimmedSize);
    return true;
}

// Any texture held before is dropped, since getTexture would otherwise return it and ignore the
// new file name.
bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& untrimmedSize) {
    setTexture(nullptr);
    m_textureFilename = filename;
    setGeometry(rect, rotated, offset, untrimmedSize);
    return true;
}

// The scale is read once, so a later change of the factor does not reach the point values. At a
// factor of 2, a pixel rectangle at 10,20 of 64 by 32 becomes 5,10 of 32 by 16.
void SpriteFrame::setGeometry(const Rect& rect, bool rotated, const Vec2& offset, const Size& untrimmedSize) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    m_rectInPixels = rect;
    m_rect = Rect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale);
    m_offsetInPixels = offset;
    m_offset = Vec2(offset.x / scale, offset.y / scale);
    m_untrimmedSizeInPixels = untrimmedSize;
    m_untrimmedSize = Size(untrimmedSize.width / scale, untrimmedSize.height / scale);
    m_rotated = rotated;
}

SpriteFrame* SpriteFrame::clone() const {
    auto* copy = new SpriteFrame();
    copy->initWithTextureFilename(m_textureFilename, m_rectInPixels, m_rotated, m_offsetInPixels,
                                  m_untrimmedSizeInPixels);
    // Must follow the init call, which clears the texture. The points of the copy are computed
    // anew from the pixels, so they follow the factor in force now.
    copy->setTexture(m_texture);
    copy->autorelease();
    return copy;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    assignRetained(m_texture, texture);
}

Texture2D* SpriteFrame::getTexture() const {
    if (m_texture != nullptr) {
        return m_texture;
    }
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // The texture found is not stored in the frame, which therefore holds no reference to it.
    return m_textureFilename.empty() || cache == nullptr ? nullptr : cache->addImage(m_textureFilename);
}

}  // namespace lumo2d
