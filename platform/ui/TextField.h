#pragma once
// A one-line text input. A tap makes it the first responder (when its delegate agrees) and puts
// the caret at the caret position nearest the tap; keys then arrive through insertText,
// deleteBackward, insertReturn and editKey (Delete, the arrows, Home, End, select-all). The caret
// moves, and Delete and BackSpace remove, whole grapheme clusters (pango's cursor positions).
// Typing replaces the selection, or inserts at the caret; each change is first offered to the
// delegate as a UTF-16 range and its replacement, and an accepted one sends editing-changed; a
// delegate that sets the text while it is asked has the last word (the change is dropped). Setting
// the text puts the caret at its end. Text is drawn in the text rectangle of the bounds (the
// editing rectangle while editing), which subclasses may move; while editing it shows the caret
// and the selection and scrolls sideways to keep the caret in view. Malformed UTF-8 is shown as
// U+FFFD, one per malformed character.

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextFieldDelegate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

class TextField : public Control {
public:
    static std::shared_ptr<TextField> create(const Rect& frame = {});

    using Control::Control;
    std::string className() const override { return "UITextField"; }

    const std::string& text() const { return m_text; }
    // Set by code: no delegate question, no event.
    void setText(const std::string& text);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(const std::string& placeholder) { m_placeholder = placeholder; }
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color);
    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle style) { m_borderStyle = style; }
    std::shared_ptr<TextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }
    bool isEditing() const { return isFirstResponder(); }

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void insertReturn() override;
    void editKey(EditKey key) override;
    // The selection in UTF-16 units; an empty one is the caret.
    Range selectedRange() const;
    // The clear button.
    void clear();

    // Where the text goes in these bounds: by default inset 7 points left and right.
    virtual Rect textRectForBounds(const Rect& bounds) const;
    virtual Rect editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }

    // For drawing: the text as shown (dots for secure entry), the x of a byte offset of text()
    // within it (laid out once per text), the selection as byte offsets of text(), and how far the text is scrolled
    // left (0 unless editing).
    const std::string& shownText() const;
    double xOfOffset(size_t offset) const;
    size_t selectionStart() const { return m_selectionStart; }
    size_t selectionEnd() const { return m_selectionEnd; }
    double textScroll() const;

protected:
    void endTracking(const Point& point) override;

private:
    // The text as laid out: what is shown, with the byte offsets in it and in m_text of the start
    // of each character (and of the end).
    struct Layout;
    const Layout& textLayout() const;
    size_t shownOffset(size_t offset) const;
    size_t textOffset(size_t shownOffset) const;
    void textDidChange();
    // Offers the bytes [from, to) for replacement; accepted, the caret follows the replacement.
    void offer(size_t from, size_t to, const std::string& replacement);
    void select(size_t from, size_t to);
    size_t offsetNearest(double x) const;
    // The caret positions after and before a byte offset of m_text.
    size_t nextCaret(size_t offset) const;
    size_t previousCaret(size_t offset) const;

    std::string m_text;
    uint64_t m_textChanges = 0;                      // counts every change of m_text
    mutable std::shared_ptr<const Layout> m_layout;  // made on first use after a change
    size_t m_selectionStart = 0;                     // byte offsets of m_text, start <= end
    size_t m_selectionEnd = 0;
    mutable double m_scroll = 0;  // how far the text is scrolled left, in points
    std::string m_placeholder;
    bool m_secure = false;
    Color m_textColor = Color::blackColor();
    Font m_font = Font::systemFontOfSize(17);
    TextBorderStyle m_borderStyle = TextBorderStyle::None;
    std::weak_ptr<TextFieldDelegate> m_delegate;
};

}  // namespace plat::ui
