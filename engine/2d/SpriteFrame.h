#pragma once
// One rectangle of a texture that sprites show: where it lies, whether it is stored turned 90 degrees
// clockwise (its width then runs down the texture's y axis) and how it was trimmed (the untrimmed
// size and the offset of the trimmed image from the untrimmed centre). Geometry is kept in pixels
// and in points, the pixels divided by the director's content scale factor when it is set. A frame
// holds its texture, or only the texture's file name, which then goes to the texture cache on every
// getTexture.

#include "engine/2d/Clonable.h"
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

#include <string>

namespace lumo2d {

class Texture2D;

class SpriteFrame : public Ref, public Clonable {
public:
    // Autoreleased; all values in pixels.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& untrimmedSize);

    SpriteFrame() = default;
    ~SpriteFrame() override;

    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& untrimmedSize);
    bool initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& untrimmedSize);

    // Autoreleased; same file name, pixel geometry and texture.
    SpriteFrame* clone() const override;

    void setTexture(Texture2D* texture);
    // Null when neither a texture nor a loadable file name is known.
    Texture2D* getTexture() const;

    const Rect& getRect() const { return m_rect; }
    const Rect& getRectInPixels() const { return m_rectInPixels; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffset() const { return m_offset; }
    const Vec2& getOffsetInPixels() const { return m_offsetInPixels; }
    const Size& getUntrimmedSize() const { return m_untrimmedSize; }
    const Size& getUntrimmedSizeInPixels() const { return m_untrimmedSizeInPixels; }

private:
    void setGeometry(const Rect& rect, bool rotated, const Vec2& offset, const Size& untrimmedSize);

    Vec2 m_offset;
    Size m_untrimmedSize;
    Rect m_rectInPixels;
    bool m_rotated = false;
    Rect m_rect;
    Vec2 m_offsetInPixels;
    Size m_untrimmedSizeInPixels;
    Texture2D* m_texture = nullptr;  // retained
    std::string m_textureFilename;   // used when no texture is held
};

}  // namespace lumo2d
