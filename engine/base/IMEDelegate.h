#pragma once
// An object that can take keyboard text. Every delegate hears the keyboard's show and hide
// notifications; the one attached delegate also gets the typed text. A delegate joins the router
// when it is constructed and leaves it when destroyed. The base answers no to attaching and
// detaching, so a delegate takes part only if it overrides those questions.

#include "engine/base/Rect.h"

#include <string>

namespace lumo2d {

struct IMEKeyboardNotificationInfo {
    Rect begin;  // the keyboard's frame before its animation
    Rect end;    // and after it
    float duration = 0;
};

class IMEDelegate {
public:
    virtual ~IMEDelegate();

    virtual bool attachWithIME();
    virtual bool detachWithIME();

protected:
    friend class IMEDispatcher;

    IMEDelegate();
    IMEDelegate(const IMEDelegate&) = delete;
    IMEDelegate& operator=(const IMEDelegate&) = delete;

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    virtual void insertText(const char* /*text*/, size_t /*len*/) {}
    virtual void deleteBackward() {}
    virtual const std::string& getContentText();
    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& /*info*/) {}
};

}  // namespace lumo2d
