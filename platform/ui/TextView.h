#pragma once
// Multi-line text, scrollable, editable by default. A tap makes it the first responder (when its
// delegate agrees); each key is offered to the delegate as a UTF-16 range and its replacement,
// the caret at the end, and return inserts a line break. An accepted change tells did-change.

#include "platform/graphics/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextViewDelegate.h"

#include <memory>
#include <string>

namespace plat::ui {

class TextView : public ScrollView {
public:
    static std::shared_ptr<TextView> create(const Rect& frame = {});

    using ScrollView::ScrollView;
    void init() override;
    std::string className() const override { return "UITextView"; }

    const std::string& text() const { return m_text; }
    // Set by code: no delegate question.
    void setText(const std::string& text);
    const Font& font() const { return m_font; }
    void setFont(const Font& font) { m_font = font; }
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color) { m_textColor = color; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    std::shared_ptr<TextViewDelegate> textDelegate() const { return m_textDelegate.lock(); }
    void setTextDelegate(std::weak_ptr<TextViewDelegate> delegate) { m_textDelegate = std::move(delegate); }

    bool canBecomeFirstResponder() const override { return m_editable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void insertReturn() override;
    void touchesEnded(const Touches& touches, const Event& event) override;

private:
    void offer(Range range, const std::string& replacement);

    std::string m_text;
    Font m_font = Font::systemFontOfSize(12);
    Color m_textColor{0, 0, 0, 1};
    bool m_editable = true;
    std::weak_ptr<TextViewDelegate> m_textDelegate;
};

}  // namespace plat::ui
