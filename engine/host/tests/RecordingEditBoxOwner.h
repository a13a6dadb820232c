#pragma once
// The engine side of a handset edit box, for tests: it is its own delegate, reads its text from
// the native field it is given, and records every call in order.

#include "engine/host/EditBoxImplIOS.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>
#include <vector>

namespace lumo2d::ui::testing {

class RecordingEditBoxOwner : public EditBoxImplIOS, public EditBoxDelegate {
public:
    explicit RecordingEditBoxOwner(int maxLength = -1) : maxLength(maxLength) {}

    EditBoxDelegate* getDelegate() const override {
        return hasDelegate ? const_cast<RecordingEditBoxOwner*>(this) : nullptr;
    }
    EditBox* getEditBox() const override { return box(); }
    int getMaxLength() const override { return maxLength; }
    const char* getText() const override {
        m_text = field ? field->text() : std::string();
        return m_text.c_str();
    }
    void onEditingWillEnd() override { calls.push_back("willEnd"); }
    void onEditingDidEnd() override { calls.push_back("didEnd"); }

    void editingDidBegin(EditBox* b) override { record("editingDidBegin", b); }
    void editingDidEnd(EditBox* b) override { record("editingDidEnd", b); }
    void textDidChange(EditBox* b, const std::string& text) override { record("textDidChange " + text, b); }
    void editingReturn(EditBox* b) override { record("editingReturn", b); }

    // Never dereferenced: only passed along and compared.
    EditBox* box() const { return reinterpret_cast<EditBox*>(const_cast<int*>(&m_boxTag)); }

    int maxLength;
    bool hasDelegate = true;
    std::shared_ptr<plat::ui::TextField> field;
    std::vector<std::string> calls;
    int wrongBoxes = 0;  // delegate calls that did not carry box()

private:
    void record(const std::string& call, EditBox* b) {
        calls.push_back(call);
        wrongBoxes += b == box() ? 0 : 1;
    }

    mutable std::string m_text;
    int m_boxTag = 0;
};

}  // namespace lumo2d::ui::testing
