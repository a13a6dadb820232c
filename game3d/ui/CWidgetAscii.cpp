/*
 * Draws the comment string as a row of sprite cells, with any shadow or outline passes going
 * before the text itself. Draw works out the starting x and tints the image's key for each pass,
 * and DrawString turns each character into a cell through SetSpriteFrame. The passes share one
 * image key and one shape, so both are put back after use.
 */
#include "game3d/ui/CWidgetAscii.h"

#include "game3d/core/CBodyImage.h"
#include "game3d/ui/CShape.h"
#include "game3d/ui/LayoutTags.h"

#include <cmath>

namespace Hollo3D {

CWidgetAscii::CWidgetAscii(CWinUI* owner) : CWidgetPicture(owner) {
    m_nType = kTagAscii;
}

CWidget* CWidgetAscii::Clone(uint32_t uid) {
    auto* clone = new CWidgetAscii(m_pOwner);
    clone->CopyPictureFrom(*this, uid);
    clone->m_style = m_style;
    return clone;
}

void CWidgetAscii::SetOrigin(char origin) {
    const uint32_t mask = 0xFFu << kOriginShift;
    // The cast through uint8_t keeps a character above 127 from sign-extending into bits 24-31.
    // The other flag bits stay as they were.
    m_style.m_nFlags =
        (m_style.m_nFlags & ~mask) | (static_cast<uint32_t>(static_cast<uint8_t>(origin)) << kOriginShift);
}

void CWidgetAscii::Draw() {
    if (m_pImage == nullptr) {
        CWidget::Draw();
        return;
    }
    const int count = static_cast<int>(m_strComment.size());
    float start = 0.0f;
    if ((m_style.m_nFlags & STextRequest::TEXT_CENTER) != 0) {
        // Three characters of width 20 start at -30 when centred and at -60 when right-aligned.
        start = static_cast<float>((m_nWidth * -count) / 2);
    } else if ((m_style.m_nFlags & STextRequest::TEXT_RIGHT) != 0) {
        start = static_cast<float>(m_nWidth * -count);
    }
    CAnimKey2D& key = m_pImage->m_key;
    const float saved[4] = {key.r, key.g, key.b, key.a};
    // Each pass multiplies the saved key, not the current one, so the effect colour does not carry
    // over into the text pass.
    auto tint = [&](const float* colour) {
        key.r = saved[0] * colour[0];
        key.g = saved[1] * colour[1];
        key.b = saved[2] * colour[2];
        key.a = saved[3] * colour[3];
    };
    if ((m_style.m_nFlags & STextRequest::TEXT_SHADOW) != 0) {
        tint(m_style.m_vColorEffect);
        DrawString(start + m_style.m_fEffectX, m_style.m_fEffectY);
    } else if ((m_style.m_nFlags & STextRequest::TEXT_OUTLINE) != 0) {
        tint(m_style.m_vColorEffect);
        const float extentX = std::fabs(m_style.m_fEffectX);
        const float extentY = std::fabs(m_style.m_fEffectY);
        // An extent of 1.5 steps through -1, 0 and 1. With that on both axes the string is drawn 8
        // times around the skipped centre.
        for (float dx = std::trunc(-extentX); dx <= extentX; dx += 1.0f) {
            for (float dy = std::trunc(-extentY); dy <= extentY; dy += 1.0f) {
                if (dx != 0.0f || dy != 0.0f) {
                    DrawString(start + dx, dy);
                }
            }
        }
    }
    tint(m_style.m_vColor);
    DrawString(start, 0.0f);
    key.r = saved[0];
    key.g = saved[1];
    key.b = saved[2];
    key.a = saved[3];
}

void CWidgetAscii::DrawString(float x0, float y0) {
    const float w = static_cast<float>(m_nWidth);
    const float h = static_cast<float>(m_nHeight);
    // Characters and the origin are signed bytes: the sheet runs in character-code order.
    const int origin = static_cast<signed char>(GetOrigin());
    for (const char c : m_strComment) {
        // With the origin '0' (48), the character '3' (51) asks for cell 3.
        if (SetSpriteFrame(static_cast<signed char>(c) - origin)) {
            // SetSpriteFrame maps the cell from the quad's positions at (0, 0), so the quad moves
            // only afterwards and goes back before the next character.
            m_pShape->BuildRoundRect(x0, y0, w, h, 0.0f);
            m_pImage->Render(m_pShape);
            m_pShape->BuildRoundRect(0.0f, 0.0f, w, h, 0.0f);
        }
        x0 += w;
    }
}

bool CWidgetAscii::ReadTag(CIObasic& io, const char* token) {
    if (CWidgetPicture::ReadTag(io, token) || ReadTextStyle(m_style, io, token)) {
        return true;
    }
    if (!IsLayoutTag(token, "*ASCII_ORIGIN")) {
        return false;
    }
    char origin[kLayoutNameSize];
    io.ReadDelimited(origin, sizeof origin, '\'');
    SetOrigin(origin[0]);
    return true;
}

}  // namespace Hollo3D
