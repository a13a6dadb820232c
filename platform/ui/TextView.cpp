/*
 * Turns key input into text edits that the delegate can refuse. Each typed text, return or
 * backspace becomes a range and a replacement for offer, which asks the delegate, edits m_text and
 * reports the change. A finished touch asks for first responder status, and the begin and end
 * callbacks bracket the time it is held.
 */
#include "platform/ui/TextView.h"

#include "platform/ui/Create.h"

namespace plat::ui {

std::shared_ptr<TextView> TextView::create(const Rect& frame) {
    return ui::create<TextView>(frame);
}

void TextView::init() {
    ScrollView::init();
}

void TextView::setText(const std::string& text) {
    m_text = text;
    setNeedsDisplay();
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) {
        return true;
    }
    auto d = textDelegate();
    if ((d && !d->textViewShouldBeginEditing(*this)) || !ScrollView::becomeFirstResponder()) {
        return false;
    }
    if (d) {
        d->textViewDidBeginEditing(*this);
    }
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) {
        return true;
    }
    auto d = textDelegate();
    if (d && !d->textViewShouldEndEditing(*this)) {
        return false;
    }
    ScrollView::resignFirstResponder();
    if (d) {
        d->textViewDidEndEditing(*this);
    }
    return true;
}

void TextView::offer(Range range, const std::string& replacement) {
    auto d = textDelegate();
    // Asked before m_text changes, so a refusal leaves the text as it was. Typing "c" after "ab"
    // offers the range {2, 0} and gives "abc".
    if (d && !d->textView(*this, range, replacement)) {
        return;
    }
    m_text = replacingRange(m_text, range, replacement);
    setNeedsDisplay();
    if (d) {
        d->textViewDidChange(*this);
    }
}

void TextView::insertText(const std::string& text) {
    offer(endRange(m_text), text);
}

void TextView::deleteBackward() {
    if (!m_text.empty()) {
        offer(lastCharacterRange(m_text), "");
    }
}

void TextView::insertReturn() {
    insertText("\n");
}

void TextView::touchesEnded(const Touches&, const Event&) {
    becomeFirstResponder();
}

}  // namespace plat::ui
