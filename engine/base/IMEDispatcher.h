#pragma once
// The one router of keyboard input: typed text and backspaces go to the attached delegate, the
// keyboard's show and hide notifications to every delegate, newest first. It is made on first use
// and lives until the process ends, so a delegate destroyed late at exit still finds it.

#include <cstddef>
#include <list>

namespace lumo2d {

class IMEDelegate;
struct IMEKeyboardNotificationInfo;

class IMEDispatcher {
public:
    static IMEDispatcher* sharedDispatcher();

    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);

    void dispatchInsertText(const char* text, size_t len);
    void dispatchDeleteBackward();
    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

private:
    IMEDispatcher() = default;
    bool contains(IMEDelegate* delegate) const;
    template <typename Notify>
    void notifyAll(const Notify& notify);

    std::list<IMEDelegate*> m_delegates;  // not owned, newest first
    IMEDelegate* m_delegateWithIme = nullptr;
};

}  // namespace lumo2d
