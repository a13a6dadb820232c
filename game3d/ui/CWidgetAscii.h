#pragma once
// Digits and other short strings drawn from a character sheet: each character of the comment
// string is one cell of the image's sprite grid, counted from the origin character, and takes the
// widget's width. The widget's x anchors the text at its left edge, centre or right edge; a shadow
// or an outline is drawn first in the effect colour.

#include "game3d/core/STextRequest.h"
#include "game3d/ui/CWidgetPicture.h"

namespace Hollo3D {

class CWidgetAscii : public CWidgetPicture {
public:
    static constexpr uint32_t kTagAscii = MakeUID("asc");
    static constexpr int kOriginShift = 16;  // the origin character sits in bits 16-23 of the style flags

    explicit CWidgetAscii(CWinUI* owner);

    // The picture copy and the style; the text is not copied.
    CWidget* Clone(uint32_t uid) override;
    void Draw() override;
    // *ASCII_ORIGIN and the text style tags.
    bool ReadTag(CIObasic& io, const char* token) override;

    // The first character of the sheet.
    char GetOrigin() const { return static_cast<char>((m_style.m_nFlags >> kOriginShift) & 0xFF); }
    void SetOrigin(char origin);

    STextRequest m_style;  // alignment, effects and colours; the font is not used

private:
    // One cell per character from (x0, y0); a character without a cell leaves a gap.
    void DrawString(float x0, float y0);
};

}  // namespace Hollo3D
