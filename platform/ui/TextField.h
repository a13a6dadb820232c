#pragma once
// A one-line text input. A tap makes it the first responder (when its delegate agrees); keys
// then arrive through insertText, deleteBackward and insertReturn, each change first offered to
// the delegate as a UTF-16 range and its replacement, the caret always at the end. An accepted
// change sends editing-changed. Text is drawn in the text rectangle of the bounds (the editing
// rectangle while editing), which subclasses may move.

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextFieldDelegate.h"

#include <memory>
#include <string>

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
    void setSecureTextEntry(bool secure) { m_secure = secure; }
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
    // The clear button.
    void clear();

    // Where the text goes in these bounds: by default inset 7 points left and right.
    virtual Rect textRectForBounds(const Rect& bounds) const;
    virtual Rect editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }

protected:
    void endTracking(const Point& point) override;

private:
    void offer(Range range, const std::string& replacement);

    std::string m_text;
    std::string m_placeholder;
    bool m_secure = false;
    Color m_textColor = Color::blackColor();
    Font m_font = Font::systemFontOfSize(17);
    TextBorderStyle m_borderStyle = TextBorderStyle::None;
    std::weak_ptr<TextFieldDelegate> m_delegate;
};

}  // namespace plat::ui
