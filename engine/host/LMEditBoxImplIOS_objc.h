#pragma once
// The native half of an engine edit box: a text field laid over the engine's view while the user
// edits, so the platform's own text input does the typing. It refuses any change that would make
// the text longer than the owner's maximum (in UTF-16 units; a paste is refused whole, not cut)
// and tells the owner's delegate of begin, every change, end and return. However editing ends
// (return key, closeKeyboard, another field taking focus) it reports end and then return.
// Script notifications are not sent: no script engine is registered.

#include "engine/host/EditBoxImplIOS.h"
#include "engine/host/LMCustomUITextField.h"
#include "platform/ui/TextFieldDelegate.h"

#include <memory>

namespace lumo2d::ui {

class LMEditBoxImplIOS_objc : public plat::ui::TextFieldDelegate,
                              public std::enable_shared_from_this<LMEditBoxImplIOS_objc> {
public:
    // The field starts hidden and outside any view; the owner is not owned.
    static std::shared_ptr<LMEditBoxImplIOS_objc> create(const plat::ui::Rect& frame, EditBoxImplIOS* editBox);
    // Takes the field off the screen: it resigns (an open edit reports its end) and leaves its
    // superview.
    ~LMEditBoxImplIOS_objc() override;
    LMEditBoxImplIOS_objc(const LMEditBoxImplIOS_objc&) = delete;
    LMEditBoxImplIOS_objc& operator=(const LMEditBoxImplIOS_objc&) = delete;

    void setPosition(const plat::ui::Point& position);
    void setContentSize(const plat::ui::Size& size);
    void visit() {}
    // Puts the field on the engine view's host view and gives it the keyboard.
    void openKeyboard();
    void closeKeyboard();
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    void animationSelector();
    // Target of the field's editing-changed event.
    void textChanged();

    bool textFieldShouldBeginEditing(plat::ui::TextField& field) override;
    bool textFieldShouldEndEditing(plat::ui::TextField& field) override;
    bool textFieldShouldReturn(plat::ui::TextField& field) override;
    bool textField(plat::ui::TextField& field, plat::ui::Range range, const std::string& replacement) override;

    const std::shared_ptr<LMCustomUITextField>& textField() const { return m_textField; }
    void setTextField(std::shared_ptr<LMCustomUITextField> field) { m_textField = std::move(field); }
    bool isEditState() const { return m_editState; }
    EditBoxImplIOS* editBox() const { return m_editBox; }
    void setEditBox(EditBoxImplIOS* editBox) { m_editBox = editBox; }

private:
    LMEditBoxImplIOS_objc() = default;
    bool initWithFrame(const plat::ui::Rect& frame, EditBoxImplIOS* editBox);
    EditBoxDelegate* ownerDelegate() const { return m_editBox ? m_editBox->getDelegate() : nullptr; }
    EditBox* ownerEditBox() const { return m_editBox ? m_editBox->getEditBox() : nullptr; }

    std::shared_ptr<LMCustomUITextField> m_textField;
    bool m_editState = false;
    EditBoxImplIOS* m_editBox = nullptr;  // the owner, which outlives this object
};

}  // namespace lumo2d::ui
