/*
 * Keeps a list of delegates and at most one attached delegate, which has to be in that list.
 * Attaching and detaching ask for consent first, then change the pointer, then tell the delegates.
 * Text goes through the pointer, while keyboard notifications walk the whole list through
 * notifyAll.
 */
#include "engine/base/IMEDispatcher.h"

#include "engine/base/IMEDelegate.h"

#include <algorithm>
#include <mutex>

namespace lumo2d {

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
    static std::once_flag once;
    static IMEDispatcher* instance = nullptr;
    std::call_once(once, [] { instance = new IMEDispatcher(); });
    return instance;
}

bool IMEDispatcher::contains(IMEDelegate* delegate) const {
    return std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    // A second entry for the same delegate would make notifyAll call it twice.
    if (!delegate || contains(delegate)) {
        return;
    }
    m_delegates.push_front(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    if (!delegate || !contains(delegate)) {
        return;
    }
    // The pointer is cleared without canDetachWithIME or didDetachWithIME, as this also runs from
    // the delegate's base destructor, when its derived part is already gone.
    if (m_delegateWithIme == delegate) {
        m_delegateWithIme = nullptr;
    }
    m_delegates.remove(delegate);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || !contains(delegate)) {
        return false;
    }
    if (IMEDelegate* old = m_delegateWithIme) {
        // Both are asked before anything changes, so a refusal from either leaves the old delegate
        // attached. Attaching the delegate that is already attached takes this path too, and it is
        // told of a detach and then an attach.
        if (!old->canDetachWithIME() || !delegate->canAttachWithIME()) {
            return false;
        }
        // Cleared before the call, so text dispatched during didDetachWithIME is dropped instead
        // of reaching the old delegate.
        m_delegateWithIme = nullptr;
        old->didDetachWithIME();
        m_delegateWithIme = delegate;
        delegate->didAttachWithIME();
        return true;
    }
    if (!delegate->canAttachWithIME()) {
        return false;
    }
    m_delegateWithIme = delegate;
    delegate->didAttachWithIME();
    return true;
}

// A delegate that is not the attached one gets false without being asked.
bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || m_delegateWithIme != delegate || !delegate->canDetachWithIME()) {
        return false;
    }
    m_delegateWithIme = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t len) {
    if (!text || len == 0 || !m_delegateWithIme) {
        return;
    }
    m_delegateWithIme->insertText(text, len);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (m_delegateWithIme) {
        m_delegateWithIme->deleteBackward();
    }
}

template <typename Notify>
void IMEDispatcher::notifyAll(const Notify& notify) {
    // The next delegate is taken before the call, so a delegate may leave while it is notified.
    for (auto it = m_delegates.begin(); it != m_delegates.end();) {
        // Removing an element from a std::list leaves iterators to the others valid, so the
        // advanced iterator survives when the called delegate leaves. One added meanwhile goes to
        // the front and is not visited in this round.
        IMEDelegate* delegate = *it++;
        notify(delegate);
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
    notifyAll([&info](IMEDelegate* d) { d->keyboardWillShow(info); });
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
    notifyAll([&info](IMEDelegate* d) { d->keyboardDidShow(info); });
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
    notifyAll([&info](IMEDelegate* d) { d->keyboardWillHide(info); });
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
    notifyAll([&info](IMEDelegate* d) { d->keyboardDidHide(info); });
}

}  // namespace lumo2d
