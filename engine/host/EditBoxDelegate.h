#pragma once
// What an engine edit box tells whoever follows its editing.

#include <string>

namespace lumo2d::ui {

class EditBox;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editingDidBegin(EditBox*) {}
    virtual void editingDidEnd(EditBox*) {}
    virtual void textDidChange(EditBox*, const std::string&) {}
    virtual void editingReturn(EditBox*) {}
};

}  // namespace lumo2d::ui
