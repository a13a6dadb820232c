#pragma once
// An image cut into a three-by-three grid of sprites so that it can be shown at any size: the
// corners keep their size, the top and bottom edges stretch across, the left and right edges
// stretch up, the centre both ways. Cap insets mark the centre slice in the image's own space
// (origin top left, y down); the zero rectangle cuts the image in thirds. The slices share the
// texture of an image holder, an empty sprite batch node kept as a child. Every load and every
// cap-inset change rebuilds the slices; a size change only marks them to be placed again before
// the next visit. A size below the fixed borders gives negative scales, which mirror the stretched
// slices. While no image is shown, colour and opacity changes are ignored. Main thread only.

#include "engine/2d/Node.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"

#include <string>

namespace lumo2d {
class Sprite;
class SpriteBatchNode;
class SpriteFrame;
}  // namespace lumo2d

namespace lumo2d::extension {

class Scale9Sprite : public Node {
public:
    // Empty: no image, anchor (0.5, 0.5). Autoreleased.
    static Scale9Sprite* create();

    ~Scale9Sprite() override;

    void setContentSize(const Size& size) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setColor(const Color3B& color) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    // Only stored: nothing reads the flag but isOpacityModifyRGB.
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }
    bool init() override;

    // A zero `rect` means the whole texture. A file that cannot be loaded gives false and leaves
    // the sprite as it was.
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithFile(const std::string& file);
    // A null frame, or one without a texture, gives false and leaves the sprite as it was.
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    // False, the sprite unchanged, for a name the sprite-frame cache lacks.
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    // Rebuilds from a non-null holder, then anchors at the centre; always true.
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);
    // Removes every child, then cuts the holder's texture region `rect` (points, the whole texture
    // when zero; stored turned 90 degrees when `rotated`) into new slices. The size becomes the
    // image size. False, with no holder and no slices left, when the holder is null.
    virtual bool updateWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    // Shows the frame cut in thirds; the edge insets go back to 0. A null frame, or one without a
    // texture, changes nothing.
    virtual void setSpriteFrame(SpriteFrame* spriteFrame);
    virtual Size getOriginalSize() const { return m_imageSize; }
    virtual Size getPreferredSize() const { return m_preferredSize; }
    virtual void setPreferredSize(const Size& size);
    // The zero rectangle when the default thirds are in use.
    virtual Rect getCapInsets() const { return m_capInsets; }
    // Cuts the image anew and keeps the size shown; the preferred size is the image size again.
    virtual void setCapInsets(const Rect& capInsets);
    // Each edge setter recomputes the cap insets from all four edges; all four at 0 means thirds.
    virtual float getInsetLeft() const { return m_insetLeft; }
    virtual void setInsetLeft(float insetLeft);
    virtual float getInsetTop() const { return m_insetTop; }
    virtual void setInsetTop(float insetTop);
    virtual float getInsetRight() const { return m_insetRight; }
    virtual void setInsetRight(float insetRight);
    virtual float getInsetBottom() const { return m_insetBottom; }
    virtual void setInsetBottom(float insetBottom);

protected:
    Scale9Sprite() = default;

    // Places and scales the slices for the content size.
    void updatePositions();
    void updateCapInsetsFromEdges();
    // Releases the nine slices and clears their fields.
    void releaseSlices();

    bool m_slicesGenerated = false;
    Rect m_sourceRect;  // the image's region of the texture, in points
    bool m_sourceRotated = false;
    Rect m_workingCapInsets;  // the cut in use, the thirds filled in
    bool m_positionsDirty = false;
    SpriteBatchNode* m_imageHolder = nullptr;  // retained; owns the texture
    Sprite* m_topLeft = nullptr;               // the slices, each retained
    Sprite* m_top = nullptr;
    Sprite* m_topRight = nullptr;
    Sprite* m_left = nullptr;
    Sprite* m_centre = nullptr;
    Sprite* m_right = nullptr;
    Sprite* m_bottomLeft = nullptr;
    Sprite* m_bottom = nullptr;
    Sprite* m_bottomRight = nullptr;
    bool m_opacityModifyRGB = false;
    Size m_imageSize;
    Size m_preferredSize;
    Rect m_capInsets;  // as last given
    float m_insetLeft = 0.0f;
    float m_insetTop = 0.0f;
    float m_insetRight = 0.0f;
    float m_insetBottom = 0.0f;
};

}  // namespace lumo2d::extension
