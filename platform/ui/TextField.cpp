#include "platform/ui/TextField.h"

#include "platform/ui/Create.h"

#include <algorithm>

namespace plat::ui {

std::shared_ptr<TextField> TextField::create(const Rect& frame) {
    return ui::create<TextField>(frame);
}

void TextField::setText(const std::string& text) {
    m_text = text;
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& color) {
    m_textColor = color;
    setNeedsDisplay();
}

void TextField::setFont(const Font& font) {
    m_font = font;
    setNeedsDisplay();
}

Rect TextField::textRectForBounds(const Rect& bounds) const {
    return Rect(bounds.x() + 7, bounds.y(), std::max(0.0, bounds.width() - 14), bounds.height());
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) {
        return true;
    }
    auto d = delegate();
    if ((d && !d->textFieldShouldBeginEditing(*this)) || !Control::becomeFirstResponder()) {
        return false;
    }
    if (d) {
        d->textFieldDidBeginEditing(*this);
    }
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) {
        return true;
    }
    auto d = delegate();
    if (d && !d->textFieldShouldEndEditing(*this)) {
        return false;
    }
    Control::resignFirstResponder();
    if (d) {
        d->textFieldDidEndEditing(*this);
    }
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    return true;
}

void TextField::offer(Range range, const std::string& replacement) {
    auto d = delegate();
    if (d && !d->textField(*this, range, replacement)) {
        return;
    }
    m_text = replacingRange(m_text, range, replacement);
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::insertText(const std::string& text) {
    offer(endRange(m_text), text);
}

void TextField::deleteBackward() {
    if (!m_text.empty()) {
        offer(lastCharacterRange(m_text), "");
    }
}

void TextField::insertReturn() {
    auto d = delegate();
    if (!d || d->textFieldShouldReturn(*this)) {
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    }
}

void TextField::clear() {
    auto d = delegate();
    if (!d || d->textFieldShouldClear(*this)) {
        offer({0, utf16Length(m_text)}, "");
    }
}

void TextField::endTracking(const Point& point) {
    if (pointInside(point)) {
        becomeFirstResponder();
    }
}

}  // namespace plat::ui
