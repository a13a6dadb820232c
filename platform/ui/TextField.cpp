#include "platform/ui/TextField.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Create.h"

#include <algorithm>
#include <cmath>

namespace plat::ui {

std::shared_ptr<TextField> TextField::create(const Rect& frame) {
    return ui::create<TextField>(frame);
}

void TextField::setText(const std::string& text) {
    m_text = text;
    select(m_text.size(), m_text.size());
}

void TextField::select(size_t from, size_t to) {
    m_selectionStart = std::min({from, to, m_text.size()});
    m_selectionEnd = std::min(std::max(from, to), m_text.size());
    setNeedsDisplay();
}

Range TextField::selectedRange() const {
    return utf16Range(m_text, m_selectionStart, m_selectionEnd);
}

std::string TextField::shownText() const {
    if (!m_secure) {
        return m_text;
    }
    std::string dots;
    for (size_t at = 0; at < m_text.size(); at = nextBoundary(m_text, at)) {
        dots += "\u2022";
    }
    return dots;
}

double TextField::xOfOffset(size_t offset) const {
    offset = std::min(offset, m_text.size());
    if (offset == 0) {
        return 0;
    }
    std::string prefix = m_text.substr(0, offset);
    if (m_secure) {
        prefix.clear();
        for (size_t at = 0; at < offset; at = nextBoundary(m_text, at)) {
            prefix += "\u2022";
        }
    }
    return GraphicsContext::sizeOfText(prefix, m_font, 0).width;
}

double TextField::textScroll() const {
    if (!isEditing()) {
        return 0;
    }
    constexpr double kCaretRoom = 2;
    const double visible = std::max(0.0, editingRectForBounds(bounds()).width() - kCaretRoom);
    const double caret = xOfOffset(m_selectionEnd);
    const double whole = xOfOffset(m_text.size());
    // No empty room after the text's end while some of it is hidden at the start.
    m_scroll = std::clamp(m_scroll, 0.0, std::max(0.0, whole - visible));
    if (caret - m_scroll > visible) {
        m_scroll = caret - visible;
    } else if (caret < m_scroll) {
        m_scroll = caret;
    }
    return m_scroll;
}

size_t TextField::offsetNearest(double x) const {
    size_t best = 0;
    double bestDistance = std::abs(x);
    for (size_t at = 0; at < m_text.size();) {
        at = nextBoundary(m_text, at);
        if (const double distance = std::abs(xOfOffset(at) - x); distance < bestDistance) {
            best = at;
            bestDistance = distance;
        }
    }
    return best;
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
    m_scroll = 0;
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

void TextField::offer(size_t from, size_t to, const std::string& replacement) {
    auto d = delegate();
    if (d && !d->textField(*this, utf16Range(m_text, from, to), replacement)) {
        return;
    }
    m_text.replace(from, to - from, replacement);
    select(from + replacement.size(), from + replacement.size());
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::insertText(const std::string& text) {
    offer(m_selectionStart, m_selectionEnd, text);
}

void TextField::deleteBackward() {
    if (m_selectionStart != m_selectionEnd) {
        offer(m_selectionStart, m_selectionEnd, "");
    } else if (m_selectionStart > 0) {
        offer(previousBoundary(m_text, m_selectionStart), m_selectionStart, "");
    }
}

void TextField::editKey(EditKey key) {
    const bool selection = m_selectionStart != m_selectionEnd;
    switch (key) {
        case EditKey::deleteForward:
            if (selection) {
                offer(m_selectionStart, m_selectionEnd, "");
            } else if (m_selectionEnd < m_text.size()) {
                offer(m_selectionEnd, nextBoundary(m_text, m_selectionEnd), "");
            }
            break;
        case EditKey::left: {
            const size_t to = selection ? m_selectionStart : previousBoundary(m_text, m_selectionStart);
            select(to, to);
            break;
        }
        case EditKey::right: {
            const size_t to = selection ? m_selectionEnd : nextBoundary(m_text, m_selectionEnd);
            select(to, to);
            break;
        }
        case EditKey::home:
            select(0, 0);
            break;
        case EditKey::end:
            select(m_text.size(), m_text.size());
            break;
        case EditKey::selectAll:
            select(0, m_text.size());
            break;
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
        offer(0, m_text.size(), "");
    }
}

void TextField::endTracking(const Point& point) {
    // Where the text was shown when the finger came down.
    const double scroll = textScroll();
    if (pointInside(point) && becomeFirstResponder()) {
        const Rect rect = editingRectForBounds(bounds());
        const size_t at = offsetNearest(point.x - rect.x() + scroll);
        m_scroll = scroll;
        select(at, at);
    }
}

}  // namespace plat::ui
