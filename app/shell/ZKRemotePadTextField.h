#pragma once
// The remote pad's hidden field. What a person types goes to the TV key by key, so the field keeps
// its caret at the end of its text: the caret and selection keys (the arrows, Home, End,
// select-all) do nothing, and Delete deletes as BackSpace does. Each key that edits thus reaches
// the delegate as one change at the end.

#include "platform/ui/TextField.h"

class ZKRemotePadTextField : public plat::ui::TextField {
public:
    using TextField::TextField;

    void editKey(EditKey key) override;
};
