#pragma once
// The engine side of a handset edit box, as its native half sees it: whom to tell, the limit, the
// text, and the two hooks around the end of an edit. It outlives the native half.

#include "engine/host/EditBoxDelegate.h"

namespace lumo2d::ui {

class EditBoxImplIOS {
public:
    virtual ~EditBoxImplIOS() = default;
    // Either may be null.
    virtual EditBoxDelegate* getDelegate() const = 0;
    virtual EditBox* getEditBox() const = 0;
    // In UTF-16 units; negative: no limit.
    virtual int getMaxLength() const = 0;
    // UTF-8.
    virtual const char* getText() const = 0;
    virtual void onEditingWillEnd() = 0;
    virtual void onEditingDidEnd() = 0;
};

}  // namespace lumo2d::ui
