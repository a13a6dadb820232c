/*
 * Adds a character limit, a password mask and step flags to TextFieldTTF. insertText cuts the
 * input before the base inserts it, and after an insertion or a deletion the mask is drawn over
 * the plain text. The delegate methods raise flags for the owning widget to poll and clear.
 */
#include "engine/ui/UILMTextField.h"

#include "engine/ui/Utf8Characters.h"

#include <algorithm>

namespace lumo2d::ui {

namespace {

constexpr unsigned char kFirstMaskCharacter = 33;  // '!'
constexpr unsigned char kLastMaskCharacter = 126;  // '~'

}  // namespace

UILMTextField* UILMTextField::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    auto* field = new UILMTextField();
    if (!field->initWithPlaceHolder("", fontName, fontSize)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    if (!placeholder.empty()) {
        field->setPlaceHolder(placeholder);
    }
    return field;
}

void UILMTextField::onEnter() {
    setDelegate(this);
}

void UILMTextField::insertText(const char* text, size_t len) {
    std::string input(text, len);
    // A lone line feed skips the limit and goes on to the base even when the field is full.
    if (input != "\n" && m_maxLengthEnabled) {
        const int count = utf8CharacterCount(getString());
        if (count >= m_maxLength) {
            if (m_passwordEnabled) {
                setPasswordText(getString());
            }
            return;
        }
        if (count + utf8CharacterCount(input) > m_maxLength) {
            // Only the room left is filled: with a limit of 5 and "abc" present, typing "defg"
            // inserts "de".
            input = utf8FirstCharacters(input, m_maxLength - count);
        }
    }
    TextFieldTTF::insertText(input.data(), input.size());
    // An empty text is skipped, as its empty mask would replace whatever the base shows then.
    if (m_passwordEnabled && getCharCount() > 0) {
        setPasswordText(getString());
    }
}

void UILMTextField::deleteBackward() {
    TextFieldTTF::deleteBackward();
    if (m_passwordEnabled && getCharCount() > 0) {
        setPasswordText(getString());
    }
}

bool UILMTextField::onTextFieldAttachWithIME(TextFieldTTF*) {
    m_attachWithIME = true;
    return false;
}

bool UILMTextField::onTextFieldDetachWithIME(TextFieldTTF*) {
    m_detachWithIME = true;
    return false;
}

bool UILMTextField::onTextFieldInsertText(TextFieldTTF*, const char* text, size_t length) {
    if (length == 1 && text[0] == '\n') {
        return false;
    }
    m_insertText = true;
    return m_maxLengthEnabled && getCharCount() >= m_maxLength;
}

bool UILMTextField::onTextFieldDeleteBackward(TextFieldTTF*, const char*, size_t) {
    m_deleteBackward = true;
    return false;
}

void UILMTextField::setPasswordStyleText(const std::string& styleText) {
    if (styleText.size() != 1) {
        return;
    }
    const auto character = static_cast<unsigned char>(styleText[0]);
    if (character < kFirstMaskCharacter || character > kLastMaskCharacter) {
        return;
    }
    m_passwordStyleText = styleText;
}

void UILMTextField::setPasswordText(const std::string& text) {
    int shown = utf8CharacterCount(text);
    if (m_maxLengthEnabled) {
        // The outer max turns a negative limit into no mask at all.
        shown = std::max(0, std::min(shown, m_maxLength));
    }
    std::string mask;
    for (int i = 0; i < shown; ++i) {
        mask += m_passwordStyleText;
    }
    // Label's own setString is named so that only the display changes; the plain text must survive
    // for getString and for the next mask.
    Label::setString(mask);
}

}  // namespace lumo2d::ui
