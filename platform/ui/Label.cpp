/*
 * Stores what a label shows; each setter here also marks the view for redrawing, without comparing
 * the old and new values.
 */
#include "platform/ui/Label.h"

#include "platform/ui/Create.h"

namespace plat::ui {

std::shared_ptr<Label> Label::create(const Rect& frame) {
    return ui::create<Label>(frame);
}

void Label::init() {
    // The base runs first, so that the label's own choice to ignore touches is made last.
    View::init();
    setUserInteractionEnabled(false);
}

void Label::setText(const std::string& text) {
    m_text = text;
    setNeedsDisplay();
}

void Label::setFont(const Font& font) {
    m_font = font;
    setNeedsDisplay();
}

void Label::setTextColor(const Color& color) {
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(long lines) {
    m_lines = lines;
    setNeedsDisplay();
}

}  // namespace plat::ui
