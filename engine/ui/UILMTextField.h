#pragma once
// The editable label of the text field widget, and its own text-field delegate from the moment it
// enters. It may limit its text to a number of UTF-8 characters, cutting what is typed or set at a
// character boundary, and may show a mask character in place of each character (password mode)
// while its text stays plain. Each keyboard step it hears of (attach, detach, insertion, backward
// delete) raises a flag that its widget reads and clears once a frame. Main thread only.

#include "engine/2d/TextFieldDelegate.h"
#include "engine/2d/TextFieldTTF.h"

#include <cstdint>
#include <string>

namespace lumo2d::ui {

class UILMTextField : public TextFieldTTF, public TextFieldDelegate {
public:
    // Autoreleased, in the system font of that name and size; null when it cannot be made.
    static UILMTextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);

    // Becomes its own delegate; it runs no base enter step.
    void onEnter() override;
    // Cuts the text to the room the limit leaves, then inserts it; a full field takes nothing.
    void insertText(const char* text, size_t len) override;
    void deleteBackward() override;

    bool onTextFieldAttachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(TextFieldTTF* sender) override;
    // Refuses only while the limit is on and the field is full; a line feed raises no flag.
    bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t length) override;
    bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* deletedText, size_t length) override;

    void setMaxLengthEnabled(bool enable) { m_maxLengthEnabled = enable; }
    bool isMaxLengthEnabled() const { return m_maxLengthEnabled; }
    void setMaxLength(int length) { m_maxLength = length; }
    int getMaxLength() const { return m_maxLength; }
    void setPasswordEnabled(bool enable) { m_passwordEnabled = enable; }
    bool isPasswordEnabled() const { return m_passwordEnabled; }
    // Takes only one printable ASCII character other than the space; anything else is ignored.
    void setPasswordStyleText(const std::string& styleText);
    const std::string& getPasswordStyleText() const { return m_passwordStyleText; }
    // Shows the mask once for each character of the text, up to the limit when it is on.
    void setPasswordText(const std::string& text);

    void setAttachWithIME(bool attach) { m_attachWithIME = attach; }
    bool getAttachWithIME() const { return m_attachWithIME; }
    void setDetachWithIME(bool detach) { m_detachWithIME = detach; }
    bool getDetachWithIME() const { return m_detachWithIME; }
    void setInsertText(bool insert) { m_insertText = insert; }
    bool getInsertText() const { return m_insertText; }
    void setDeleteBackward(bool deleteBackward) { m_deleteBackward = deleteBackward; }
    bool getDeleteBackward() const { return m_deleteBackward; }

protected:
    UILMTextField() = default;

    bool m_maxLengthEnabled = false;
    int32_t m_maxLength = 0;
    bool m_passwordEnabled = false;
    std::string m_passwordStyleText = "*";
    bool m_attachWithIME = false;
    bool m_detachWithIME = false;
    bool m_insertText = false;
    bool m_deleteBackward = false;
};

}  // namespace lumo2d::ui
