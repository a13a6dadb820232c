/*
 * Holds the text and its style as plain values, by default one line in opaque black with natural
 * alignment. The setters defined in the source file also ask for a redraw, so code inside the
 * class should change those fields through them.
 */
#pragma once
// Read-only text: font, colour, alignment and a number of lines (0: as many as it needs).

#include "platform/graphics/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <string>

namespace plat::ui {

class Label : public View {
public:
    static std::shared_ptr<Label> create(const Rect& frame = {});

    using View::View;
    void init() override;
    std::string className() const override { return "UILabel"; }

    // The reference follows later setText() calls; copy the string to keep the old text.
    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    long numberOfLines() const { return m_lines; }
    void setNumberOfLines(long lines);
    bool adjustsFontSizeToFitWidth() const { return m_adjusts; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { m_adjusts = adjusts; }

private:
    std::string m_text;
    Font m_font;
    Color m_textColor{0, 0, 0, 1};
    TextAlignment m_alignment = TextAlignment::Natural;
    long m_lines = 1;
    bool m_adjusts = false;
};

}  // namespace plat::ui
