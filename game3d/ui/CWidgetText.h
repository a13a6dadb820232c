#pragma once
// A button whose image is a text drawn into a texture of the widget's size. The widget keeps its
// own text; a text handed to SetText is drawn without replacing it. Until CreateTextTexture gives
// it a size the widget has no drawer and drawing a text does nothing. Takes no touches unless a
// layout makes it touchable.

#include "game3d/ui/CWidgetButton.h"

#include <cstddef>

namespace Hollo3D {

class CTextureDC;

class CWidgetText : public CWidgetButton {
public:
    static constexpr uint32_t kTagText = MakeUID("txt");
    static constexpr size_t kTextSize = 260;  // 259 characters and the terminating zero

    explicit CWidgetText(CWinUI* owner);
    ~CWidgetText() override;

    // The button copy on a drawer of its own with the source drawer's request, showing the
    // widget's own text.
    CWidget* Clone(uint32_t uid) override;

    // Draws the text, or the widget's own text for null; nothing without a drawer.
    void SetText(const char* text);
    // A new drawer of the widget's size and an image on it (pivot at the centre, premultiplied
    // blending) at the widget's position. Nothing for a side below 1; no drawer for a side larger
    // than a texture takes.
    void CreateTextTexture();
    // The base tags only (no picture tags), the text, its lines, font and style; the tags that
    // need the drawer are read and ignored before a *TM_WH has made it.
    bool ReadTag(CIObasic& io, const char* token) override;

    char m_szText[kTextSize] = "UTF8-code";
    CTextureDC* m_pTextDC = nullptr;  // owned

private:
    void DeleteTextTexture();
};

}  // namespace Hollo3D
