/*
 * Owns one image body and keeps it in step with the widget's state, visibility and position. State
 * changes and fades do not set colours directly: they start transitions on the image, which Update
 * then advances. The virtual GetBodyImage lets derived widgets put another image in front of the
 * standard one, while sprite cells apply to the standard image through the widget's shape.
 */
#include "game3d/ui/CWidgetPicture.h"

#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTexture.h"
#include "game3d/ui/CShape.h"
#include "game3d/ui/LayoutTags.h"

namespace Hollo3D {

namespace {

constexpr ENUM_INTERPOLATION kPictureStateCurve = 4;  // slow start and end
constexpr ENUM_INTERPOLATION kPictureFadeCurve = 0;   // linear

}  // namespace

CWidgetPicture::CWidgetPicture(CWinUI* owner) : CWidget(owner) {
    m_nType = kTagPicture;
}

CWidgetPicture::~CWidgetPicture() {
    delete m_pImage;
}

CWidget* CWidgetPicture::Clone(uint32_t uid) {
    auto* clone = new CWidgetPicture(m_pOwner);
    clone->CopyPictureFrom(*this, uid);
    return clone;
}

void CWidgetPicture::CopyPictureFrom(const CWidgetPicture& other, uint32_t uid) {
    CopyFrom(other);
    // Set after CopyFrom, so the given uid stands whatever the copy brought along.
    m_nUID = uid;
    m_nColumns = other.m_nColumns;
    m_nRows = other.m_nRows;
    delete m_pImage;
    m_pImage = other.m_pImage != nullptr ? other.m_pImage->Clone() : nullptr;
    // Comes last, because choosing cell 0 needs the size, the grid and the image to be in place.
    if (other.m_pImage != nullptr && other.m_pShape != nullptr) {
        CreateShape(4, 0.0f);
        SetSpriteFrame(0);
    }
}

void CWidgetPicture::Update(double dt) {
    CWidget::Update(dt);
    if (m_pImage != nullptr) {
        m_pImage->Update(dt);
    }
}

void CWidgetPicture::Draw() {
    if (CBodyImage* image = GetBodyImage()) {
        image->Render(m_pShape);
    } else {
        CWidget::Draw();
    }
}

bool CWidgetPicture::SetState(int state) {
    if (!CWidget::SetState(state)) {
        return false;
    }
    const CAnimKey2D* key = GetColor();
    // A hidden image is not eased, since the state key would undo its fade to zero. When the state
    // has its own image, the standard one keeps its key.
    if ((m_nFlags & WIDGET_VISIBLE) != 0 && m_pImage != nullptr && GetBodyImage() == m_pImage && key != nullptr) {
        m_pImage->TransitTo(*key, kStateSeconds, kPictureStateCurve);
    }
    return true;
}

void CWidgetPicture::Show(bool visible, float fadeSeconds) {
    CWidget::Show(visible, fadeSeconds);
    CBodyImage* image = GetBodyImage();
    // Without a fade time the image's key is left as it is.
    if (image == nullptr || fadeSeconds <= 0.0f) {
        return;
    }
    const CAnimKey2D* key = GetColor();
    if (visible && key != nullptr) {
        image->TransitTo(*key, fadeSeconds, kPictureFadeCurve);
    } else if (!visible) {
        CAnimKey2D clear = image->m_key;
        clear.r = clear.g = clear.b = clear.a = 0.0f;
        image->TransitTo(clear, fadeSeconds, kPictureFadeCurve);
    }
}

void CWidgetPicture::MoveImage(CBodyImage* image, float x, float y) const {
    if (image != nullptr) {
        // Adds the widget's change, so an image keeps its offset: with the widget going from 10 to
        // 30, an image at 14 ends at 34. The widget's own position must still be the old one.
        image->m_fX += x - m_fX;
        image->m_fY += y - m_fY;
    }
}

void CWidgetPicture::SetPos(float x, float y) {
    MoveImage(m_pImage, x, y);
    CWidget::SetPos(x, y);
}

void CWidgetPicture::SetTexture(CTexture* texture) {
    // The old image goes even when the new texture is null. The grid and the shape are kept.
    delete m_pImage;
    m_pImage = nullptr;
    if (texture != nullptr) {
        m_pImage = new CBodyImage(texture);
        m_pImage->m_fX = m_fX;
        m_pImage->m_fY = m_fY;
    }
}

bool CWidgetPicture::SetSpriteFrame(int n) {
    // Made before the checks below, so the widget gains a shape even when the call returns false.
    if (m_pShape == nullptr) {
        CreateShape(4, 0.0f);
    }
    const int columns = GetColumns();
    const int rows = GetRows();
    if (m_pImage == nullptr || n < 0 || n >= columns * rows) {
        return false;
    }
    // In a 4 x 2 grid cell 6 is column 2, row 1. For a 32 x 32 widget that gives shifts of 64 and
    // 32 and spans of 128 and 64. With a flipped texture the vertical shift is 32 * (1 - 2) = -32
    // and the span is -64.
    const int column = n % columns;
    const int row = (n / columns) % rows;
    const float w = static_cast<float>(m_nWidth);
    const float h = static_cast<float>(m_nHeight);
    const bool flip = m_pImage->m_pTexture != nullptr && m_pImage->m_pTexture->m_bFlip != 0;
    // An upside-down texture holds its rows from the other end.
    const float rowShift = flip ? h * static_cast<float>(row - rows) : h * static_cast<float>(row);
    const float rowSpan = flip ? -static_cast<float>(rows) * h : static_cast<float>(rows) * h;
    m_pShape->SetTexFromPositions(w * static_cast<float>(column), rowShift, static_cast<float>(columns) * w, rowSpan);
    return true;
}

bool CWidgetPicture::ReadTag(CIObasic& io, const char* token) {
    if (CWidget::ReadTag(io, token)) {
        return true;
    }
    if (IsLayoutTag(token, "*IMG_STANDARD")) {
        CBodyImage* image = ReadImageBody(*this, io);
        // A failed read keeps the old image.
        if (image != nullptr) {
            delete m_pImage;
            m_pImage = image;
        }
    } else if (IsLayoutTag(token, "*SPRITE")) {
        int column = 0;
        int row = 0;
        int columns = 0;
        int rows = 0;
        // The grid is stored before the cell is chosen, because SetSpriteFrame checks against it.
        // Column 1, row 2 of 4 columns is cell 9. Without an image at this point the grid is kept
        // but no cell is set.
        if (io.ReadInt2(&column, &row) == 2 && io.ReadInt2(&columns, &rows) == 2 && columns >= 1 && rows >= 1) {
            m_nColumns = columns;
            m_nRows = rows;
            SetSpriteFrame(column + columns * row);
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace Hollo3D
