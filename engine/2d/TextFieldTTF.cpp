/*
 * Keeps the typed text in _inputText apart from what the label draws, which may be bullets or the
 * place-holder. Typing and deleting ask the delegate first, then mostly go through setString,
 * which updates text, display, colour and character count together. Attaching and detaching are
 * decided by the IMEDelegate base, and the platform keyboard follows only when that succeeds.
 */
#include "engine/2d/TextFieldTTF.h"

#include "engine/2d/TextFieldDelegate.h"
#include "engine/base/Director.h"
#include "engine/platform/GLView.h"

namespace lumo2d {

namespace {

constexpr const char* kTextFieldBullet = "\xE2\x80\xA2";

// UTF-8 continuation bytes have the form 10xxxxxx, so the top two bits decide.
bool isUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Counts the bytes that start a character: "é" is C3 A9 and counts as 1. Stray continuation bytes
// add nothing.
int utf8CharacterCount(const std::string& text) {
    int count = 0;
    for (char byte : text) {
        if (!isUtf8Continuation(byte)) {
            ++count;
        }
    }
    return count;
}

// Does nothing while the director has no view.
void showKeyboard(bool open) {
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        view->setIMEKeyboardState(open);
    }
}

}  // namespace

TextFieldTTF* TextFieldTTF::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    auto* field = new TextFieldTTF();
    field->initWithPlaceHolder(placeholder, fontName, fontSize);
    field->autorelease();
    return field;
}

TextFieldTTF::TextFieldTTF() = default;

TextFieldTTF::~TextFieldTTF() = default;

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize) {
    _placeHolder = placeholder;
    setSystemFontName(fontName);
    setSystemFontSize(fontSize);
    showPlaceHolder();
    return true;
}

void TextFieldTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (_delegate != nullptr && _delegate->onVisit(this, renderer, parentTransform, parentFlags)) {
        return;
    }
    Label::visit(renderer, parentTransform, parentFlags);
}

// Only the label gets the bullets; _inputText keeps the real text, so getString and later edits
// work on what was typed.
void TextFieldTTF::setString(const std::string& text) {
    std::string display;
    if (!text.empty()) {
        _inputText = text;
        if (_secureTextEntry) {
            for (size_t i = 0; i < text.size(); ++i) {
                display += kTextFieldBullet;
            }
        } else {
            display = text;
        }
    } else {
        _inputText.clear();
    }
    if (_inputText.empty()) {
        showPlaceHolder();
    } else {
        // Showing the place-holder changed the label's colour, so the text colour has to be set
        // again before text is shown.
        Label::setTextColor(_colorText);
        Label::setString(display);
    }
    _charCount = utf8CharacterCount(_inputText);
}

void TextFieldTTF::setTextColor(const Color4B& color) {
    _colorText = color;
    Label::setTextColor(color);
}

bool TextFieldTTF::attachWithIME() {
    const bool attached = IMEDelegate::attachWithIME();
    if (attached) {
        showKeyboard(true);
    }
    return attached;
}

bool TextFieldTTF::detachWithIME() {
    const bool detached = IMEDelegate::detachWithIME();
    if (detached) {
        showKeyboard(false);
    }
    return detached;
}

void TextFieldTTF::setColorSpaceHolder(const Color3B& color) {
    _colorSpaceHolder = Color4B(color.r, color.g, color.b, 255);
}

void TextFieldTTF::setColorSpaceHolder(const Color4B& color) {
    _colorSpaceHolder = color;
}

void TextFieldTTF::setPlaceHolder(const std::string& text) {
    _placeHolder = text;
    if (_inputText.empty()) {
        showPlaceHolder();
    }
}

void TextFieldTTF::setSecureTextEntry(bool value) {
    if (_secureTextEntry != value) {
        _secureTextEntry = value;
        // Setting the same text again rebuilds the display, as bullets or in clear; an empty field
        // shows its place-holder again.
        setString(_inputText);
    }
}

bool TextFieldTTF::canAttachWithIME() {
    return _delegate == nullptr || !_delegate->onTextFieldAttachWithIME(this);
}

bool TextFieldTTF::canDetachWithIME() {
    return _delegate == nullptr || !_delegate->onTextFieldDetachWithIME(this);
}

// Handles at most one line feed: for "ab\ncd" the delegate is asked about "ab", then about "\n",
// and "cd" is dropped. Refusing "ab" returns before the line feed is handled, so the keyboard
// stays open.
void TextFieldTTF::insertText(const char* text, size_t len) {
    std::string inserted(text, len);
    const size_t lineFeed = inserted.find('\n');
    if (lineFeed != std::string::npos) {
        inserted.resize(lineFeed);
        len = lineFeed;
    }
    if (len > 0) {
        if (_delegate != nullptr && _delegate->onTextFieldInsertText(this, inserted.c_str(), len)) {
            return;
        }
        _charCount += utf8CharacterCount(inserted);
        setString(_inputText + inserted);
    }
    if (lineFeed == std::string::npos) {
        return;
    }
    if (_delegate != nullptr && _delegate->onTextFieldInsertText(this, "\n", 1)) {
        return;
    }
    detachWithIME();
}

// Removes one whole character, not one byte. For "a€", bytes 61 E2 82 AC, the loop steps back over
// AC and 82 and stops at E2, so three bytes go and "a" stays. Empty text returns before the
// delegate is asked.
void TextFieldTTF::deleteBackward() {
    const size_t length = _inputText.size();
    if (length == 0) {
        return;
    }
    // The last character's first byte; typed bytes may be stray continuations, so never past the
    // start of the text.
    size_t deleted = 1;
    while (deleted < length && isUtf8Continuation(_inputText[length - deleted])) {
        ++deleted;
    }
    // Asked while the text is still whole, because the pointer passed points into _inputText and
    // the bytes must still be there.
    if (_delegate != nullptr &&
        _delegate->onTextFieldDeleteBackward(this, _inputText.c_str() + length - deleted, deleted)) {
        return;
    }
    if (length <= deleted) {
        _inputText.clear();
        _charCount = 0;
        showPlaceHolder();
        return;
    }
    setString(_inputText.substr(0, length - deleted));
}

// Writes through Label directly: this class's setString would store the place-holder as typed
// text, and its setTextColor would overwrite _colorText.
void TextFieldTTF::showPlaceHolder() {
    Label::setTextColor(_colorSpaceHolder);
    Label::setString(_placeHolder);
}

}  // namespace lumo2d
