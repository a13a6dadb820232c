/*
 * Runs a native text field on behalf of an engine edit box. The field's delegate calls and its
 * editing-changed event arrive here and are passed to the owner and its delegate, which are looked
 * up at each call because either may be missing. openKeyboard and closeKeyboard move the field on
 * and off the host view, and the focus changes they cause lead to the begin and end reports.
 * Instances must be held by shared_ptr, since the field and queued work refer back through weak
 * pointers.
 */
#include "engine/host/LMEditBoxImplIOS_objc.h"

#include "engine/host/EngineViews.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/TextRange.h"

namespace lumo2d::ui {

std::shared_ptr<LMEditBoxImplIOS_objc> LMEditBoxImplIOS_objc::create(const plat::ui::Rect& frame,
                                                                     EditBoxImplIOS* editBox) {
    // Construction takes two steps because weak_from_this, used in initWithFrame, yields an empty
    // pointer until a shared_ptr owns the object.
    std::shared_ptr<LMEditBoxImplIOS_objc> made(new LMEditBoxImplIOS_objc());
    if (!made->initWithFrame(frame, editBox)) {
        return nullptr;
    }
    return made;
}

bool LMEditBoxImplIOS_objc::initWithFrame(const plat::ui::Rect& frame, EditBoxImplIOS* editBox) {
    m_editState = false;
    auto field = LMCustomUITextField::create(frame);
    field->setTextColor(plat::Color::whiteColor());
    // Two thirds of the frame's height: a field 30 high gets a 20 point font. setContentSize does
    // not work it out again.
    field->setFont(plat::Font::systemFontOfSize(frame.height() * 2 / 3));
    field->setContentVerticalAlignment(plat::ui::ControlContentVerticalAlignment::Center);
    field->setBackgroundColor(plat::Color::clearColor());
    field->setBorderStyle(plat::ui::TextBorderStyle::None);
    field->setDelegate(weak_from_this());
    field->setHidden(true);
    // This object owns the field, so a strong capture in the field's target would keep both alive
    // for good.
    std::weak_ptr<LMEditBoxImplIOS_objc> weak = weak_from_this();
    field->addTarget(
        [weak](plat::ui::Control&) {
            if (auto self = weak.lock()) {
                self->textChanged();
            }
        },
        plat::ui::ControlEventEditingChanged);
    setTextField(field);
    m_editBox = editBox;
    return true;
}

LMEditBoxImplIOS_objc::~LMEditBoxImplIOS_objc() {
    if (m_textField) {
        if (m_textField->isFirstResponder()) {
            // The field can no longer reach its delegate: the end is reported from here.
            textFieldShouldEndEditing(*m_textField);
        }
        m_textField->resignFirstResponder();
        // Others may share the field, its superview among them, so dropping the pointer alone
        // would not take it off screen.
        m_textField->removeFromSuperview();
        setTextField(nullptr);
    }
}

void LMEditBoxImplIOS_objc::setPosition(const plat::ui::Point& position) {
    plat::ui::Rect frame = m_textField->frame();
    frame.origin = position;
    m_textField->setFrame(frame);
}

void LMEditBoxImplIOS_objc::setContentSize(const plat::ui::Size& size) {
    plat::ui::Rect frame = m_textField->frame();
    frame.size = size;
    m_textField->setFrame(frame);
}

void LMEditBoxImplIOS_objc::openKeyboard() {
    if (LMEAGLView* eaglView = engineEAGLView()) {
        engineHostView(*eaglView)->addSubview(m_textField);
    }
    // Asked for even when there is no engine view to put the field on.
    m_textField->becomeFirstResponder();
}

void LMEditBoxImplIOS_objc::closeKeyboard() {
    // Resigning sets off textFieldShouldEndEditing, so the end is reported before the field leaves
    // its superview.
    m_textField->resignFirstResponder();
    m_textField->removeFromSuperview();
}

void LMEditBoxImplIOS_objc::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance) {
    if (LMEAGLView* eaglView = engineEAGLView()) {
        eaglView->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
    }
}

void LMEditBoxImplIOS_objc::animationSelector() {
    if (LMEAGLView* eaglView = engineEAGLView()) {
        eaglView->doAnimationWhenAnotherEditBeClicked();
    }
}

bool LMEditBoxImplIOS_objc::textFieldShouldBeginEditing(plat::ui::TextField&) {
    m_editState = true;
    LMEAGLView* eaglView = engineEAGLView();
    if (eaglView && eaglView->isKeyboardShown()) {
        // The keyboard stays up for this field: the view shifts for it on the next pass.
        std::weak_ptr<LMEditBoxImplIOS_objc> weak = weak_from_this();
        plat::DispatchQueue::main().async([weak] {
            if (auto self = weak.lock()) {
                self->animationSelector();
            }
        });
    }
    if (EditBoxDelegate* delegate = ownerDelegate()) {
        delegate->editingDidBegin(ownerEditBox());
    }
    return true;
}

// The order is fixed: will-end hook, end, return, did-end hook. The edit state is cleared first,
// so all of them already see isEditState as false, and the delegate is fetched after the first
// hook, so one replaced there is the one told.
bool LMEditBoxImplIOS_objc::textFieldShouldEndEditing(plat::ui::TextField&) {
    m_editState = false;
    if (m_editBox) {
        m_editBox->onEditingWillEnd();
    }
    if (EditBoxDelegate* delegate = ownerDelegate()) {
        delegate->editingDidEnd(ownerEditBox());
        delegate->editingReturn(ownerEditBox());
    }
    if (m_editBox) {
        m_editBox->onEditingDidEnd();
    }
    return true;
}

bool LMEditBoxImplIOS_objc::textFieldShouldReturn(plat::ui::TextField& field) {
    if (&field == m_textField.get()) {
        // Nothing is reported here: resigning leads to textFieldShouldEndEditing, which sends both
        // end and return.
        field.resignFirstResponder();
    }
    return false;
}

bool LMEditBoxImplIOS_objc::textField(plat::ui::TextField& field, plat::ui::Range range,
                                      const std::string& replacement) {
    const int maxLength = m_editBox ? m_editBox->getMaxLength() : -1;
    if (maxLength < 0) {
        return true;
    }
    // The length after the change: 8 units with 2 of them replaced by 5 gives 11, refused at a
    // maximum of 10; exactly 10 is accepted. A character outside the basic plane counts as 2.
    const long newLength = plat::ui::utf16Length(field.text()) - range.length + plat::ui::utf16Length(replacement);
    return newLength <= maxLength;
}

void LMEditBoxImplIOS_objc::textChanged() {
    if (EditBoxDelegate* delegate = ownerDelegate()) {
        // A non-null delegate implies m_editBox is set, as ownerDelegate gives null without an
        // owner. The text is the owner's, and a null one is sent as an empty string.
        const char* text = m_editBox->getText();
        delegate->textDidChange(ownerEditBox(), text ? std::string(text) : std::string());
    }
}

}  // namespace lumo2d::ui
