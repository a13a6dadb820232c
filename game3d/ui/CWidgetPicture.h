#pragma once
// The widget that shows an image body: a texture with a 2D key, optionally one cell of a sprite
// grid drawn through the widget's shape. State changes ease the image towards the state's display
// key while it is visible; showing and hiding with a fade time fade the image.

#include "game3d/ui/CWidget.h"

#include <cstdint>

namespace Hollo3D {

class CBodyImage;
class CTexture;

class CWidgetPicture : public CWidget {
public:
    static constexpr uint32_t kTagPicture = MakeUID("pic");
    static constexpr float kStateSeconds = 0.2f;

    explicit CWidgetPicture(CWinUI* owner);
    ~CWidgetPicture() override;

    // A clone with a clone of the image; a source with an image and a shape gives cell 0.
    CWidget* Clone(uint32_t uid) override;
    void Update(double dt) override;
    // The image through the shape (its own quad without one); the placeholder without an image.
    void Draw() override;
    bool SetState(int state) override;
    void Show(bool visible, float fadeSeconds) override;
    // The image moves with the widget.
    void SetPos(float x, float y) override;
    CBodyImage* GetBodyImage() override { return m_pImage; }
    // A new image body on the texture at the widget's position; null leaves no image.
    void SetTexture(CTexture* texture) override;
    // *IMG_STANDARD and *SPRITE (a grid under 1 x 1 is ignored).
    bool ReadTag(CIObasic& io, const char* token) override;

    // Shows cell n of the grid (left to right, top to bottom) through a 4-vertex shape; false,
    // nothing changed, without an image or for a cell outside the grid.
    bool SetSpriteFrame(int n);
    // The grid, at least 1 x 1 whatever is stored.
    int32_t GetColumns() const { return m_nColumns < 1 ? 1 : m_nColumns; }
    int32_t GetRows() const { return m_nRows < 1 ? 1 : m_nRows; }

    CBodyImage* m_pImage = nullptr;  // owned, the standard image
    int32_t m_nColumns = 1;
    int32_t m_nRows = 1;

protected:
    // The widget copy, the grid and a clone of the source's image, then cell 0 where it applies.
    void CopyPictureFrom(const CWidgetPicture& other, uint32_t uid);
    // Moves an image, when there is one, by the change from the widget's position to (x, y).
    void MoveImage(CBodyImage* image, float x, float y) const;
};

}  // namespace Hollo3D
