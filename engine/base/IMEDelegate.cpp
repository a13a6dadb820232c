/*
 * Ties each delegate's membership in the shared dispatcher to its lifetime and forwards attach and
 * detach requests there.
 */
#include "engine/base/IMEDelegate.h"

#include "engine/base/IMEDispatcher.h"

namespace lumo2d {

IMEDelegate::IMEDelegate() {
    IMEDispatcher::sharedDispatcher()->addDelegate(this);
}

// Leaving also clears the attached slot if this delegate holds it.
IMEDelegate::~IMEDelegate() {
    IMEDispatcher::sharedDispatcher()->removeDelegate(this);
}

bool IMEDelegate::attachWithIME() {
    return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME() {
    return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

const std::string& IMEDelegate::getContentText() {
    // Static because a reference to it is returned.
    static const std::string empty;
    return empty;
}

}  // namespace lumo2d
