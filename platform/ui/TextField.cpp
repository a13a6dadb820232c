/*
 * Edits one line of UTF-8 text and maps between three kinds of position: byte offsets of m_text,
 * byte offsets of the text as shown, and x coordinates. Keys and the clear button go through
 * offer, which asks the delegate, changes the text, moves the caret and sends the event; setText
 * skips the question and the event. The layout is a cache built on demand, so whatever alters the
 * text, the font or the secure flag must reset it.
 */
#include "platform/ui/TextField.h"

#include "platform/graphics/TextLine.h"
#include "platform/ui/Create.h"
#include "platform/ui/TextRange.h"

#include <algorithm>

namespace plat::ui {

// For "aé" in secure entry textStarts is 0, 1, 3 and shownStarts is 0, 3, 6, since a bullet takes
// three bytes. Equal indexes in the two lists name the same character.
struct TextField::Layout {
    std::string shown;
    std::vector<size_t> textStarts;
    std::vector<size_t> shownStarts;
    std::unique_ptr<TextLine> line;
};

std::shared_ptr<TextField> TextField::create(const Rect& frame) {
    return ui::create<TextField>(frame);
}

void TextField::setText(const std::string& text) {
    m_text = text;
    textDidChange();
    select(m_text.size(), m_text.size());
}

// Must follow every change of m_text: it drops the stale layout and lets offer notice that the
// delegate changed the text.
void TextField::textDidChange() {
    ++m_textChanges;
    m_layout.reset();
}

// Takes the ends in either order and clamps them to the text: 5 and 2 in a four-byte text select
// bytes 2 to 4.
void TextField::select(size_t from, size_t to) {
    m_selectionStart = std::min({from, to, m_text.size()});
    m_selectionEnd = std::min(std::max(from, to), m_text.size());
    setNeedsDisplay();
}

Range TextField::selectedRange() const {
    return utf16Range(m_text, m_selectionStart, m_selectionEnd);
}

const TextField::Layout& TextField::textLayout() const {
    if (!m_layout) {
        auto made = std::make_shared<Layout>();
        for (size_t at = 0; at < m_text.size();) {
            const size_t end = nextBoundary(m_text, at);
            const std::string_view character(m_text.data() + at, end - at);
            made->textStarts.push_back(at);
            made->shownStarts.push_back(made->shown.size());
            made->shown += m_secure ? "\u2022" : TextLine::isValid(character) ? character : "\uFFFD";
            at = end;
        }
        // The closing entry lets the end of the text be looked up like any character start, and
        // keeps both lists non-empty for an empty text.
        made->textStarts.push_back(m_text.size());
        made->shownStarts.push_back(made->shown.size());
        made->line = std::make_unique<TextLine>(made->shown, m_font);
        m_layout = std::move(made);
    }
    return *m_layout;
}

// An offset inside a character moves up to the start of the next one. Clamping keeps the search
// from running past the closing entry.
size_t TextField::shownOffset(size_t offset) const {
    const Layout& l = textLayout();
    const auto at = std::lower_bound(l.textStarts.begin(), l.textStarts.end(), std::min(offset, m_text.size()));
    return l.shownStarts[static_cast<size_t>(at - l.textStarts.begin())];
}

size_t TextField::textOffset(size_t offset) const {
    const Layout& l = textLayout();
    const auto at = std::lower_bound(l.shownStarts.begin(), l.shownStarts.end(), std::min(offset, l.shown.size()));
    return l.textStarts[static_cast<size_t>(at - l.shownStarts.begin())];
}

const std::string& TextField::shownText() const {
    return textLayout().shown;
}

double TextField::xOfOffset(size_t offset) const {
    return textLayout().line->xOfOffset(shownOffset(offset));
}

// Moves the stored scroll only as far as the caret requires. With 100 points visible, a 250-point
// text and the caret at 180, scroll goes from 0 to 80; moving the caret back to 60 then makes it
// 60.
double TextField::textScroll() const {
    if (!isEditing()) {
        return 0;
    }
    constexpr double kCaretRoom = 2;
    const double visible = std::max(0.0, editingRectForBounds(bounds()).width() - kCaretRoom);
    const double caret = xOfOffset(m_selectionEnd);
    const double whole = textLayout().line->width();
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
    return textOffset(textLayout().line->offsetAt(x));
}

// The line knows only the shown bytes, so the offset is converted there and back around the cursor
// step.
size_t TextField::nextCaret(size_t offset) const {
    return textOffset(textLayout().line->nextCursor(shownOffset(offset)));
}

size_t TextField::previousCaret(size_t offset) const {
    return textOffset(textLayout().line->previousCursor(shownOffset(offset)));
}

void TextField::setSecureTextEntry(bool secure) {
    m_secure = secure;
    m_layout.reset();
    setNeedsDisplay();
}

// Color does not affect the measurements, so the layout is kept.
void TextField::setTextColor(const Color& color) {
    m_textColor = color;
    setNeedsDisplay();
}

void TextField::setFont(const Font& font) {
    m_font = font;
    m_layout.reset();
    setNeedsDisplay();
}

Rect TextField::textRectForBounds(const Rect& bounds) const {
    return Rect(bounds.x() + 7, bounds.y(), std::max(0.0, bounds.width() - 14), bounds.height());
}

// The delegate is asked before the responder changes and told after; a field that is already
// editing returns true without asking or sending anything again.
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
    if (auto d = delegate()) {
        // A counter rather than a comparison of strings, so a delegate that sets an identical text
        // also counts as having changed it.
        const uint64_t changes = m_textChanges;
        // A delegate that set the text meanwhile has the last word: the range it was asked about
        // belongs to a text that is gone.
        if (!d->textField(*this, utf16Range(m_text, from, to), replacement) || m_textChanges != changes) {
            return;
        }
    }
    m_text.replace(from, to - from, replacement);
    textDidChange();
    select(from + replacement.size(), from + replacement.size());
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::insertText(const std::string& text) {
    offer(m_selectionStart, m_selectionEnd, text);
}

// With no selection and the caret at 0, nothing is offered and no event is sent.
void TextField::deleteBackward() {
    if (m_selectionStart != m_selectionEnd) {
        offer(m_selectionStart, m_selectionEnd, "");
    } else if (m_selectionStart > 0) {
        offer(previousCaret(m_selectionStart), m_selectionStart, "");
    }
}

void TextField::editKey(EditKey key) {
    const bool selection = m_selectionStart != m_selectionEnd;
    switch (key) {
        case EditKey::deleteForward:
            if (selection) {
                offer(m_selectionStart, m_selectionEnd, "");
            } else if (m_selectionEnd < m_text.size()) {
                offer(m_selectionEnd, nextCaret(m_selectionEnd), "");
            }
            break;
        case EditKey::left: {
            // A selection collapses to its edge without a further step: with bytes 2 to 5
            // selected, left goes to 2 and right to 5.
            const size_t to = selection ? m_selectionStart : previousCaret(m_selectionStart);
            select(to, to);
            break;
        }
        case EditKey::right: {
            const size_t to = selection ? m_selectionEnd : nextCaret(m_selectionEnd);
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

// Return puts nothing into the text and does not resign first responder here; it only sends the
// event if the delegate agrees.
void TextField::insertReturn() {
    auto d = delegate();
    if (!d || d->textFieldShouldReturn(*this)) {
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    }
}

// The delegate is asked twice, first whether to clear and then about the replacement in offer. An
// empty field still goes through both and sends editing-changed.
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
        // Converts the tap to an x along the whole line: a tap at 57 with the rectangle at 7 and a
        // scroll of 30 gives 80.
        const size_t at = offsetNearest(point.x - rect.x() + scroll);
        // Becoming first responder resets the scroll, so the earlier value is put back to keep the
        // text from jumping under the finger.
        m_scroll = scroll;
        select(at, at);
    }
}

}  // namespace plat::ui
