#pragma once
// A one-line text that takes the keyboard's typing: a system-font label that is also a keyboard
// receiver. Empty, it shows its place-holder in the place-holder colour; in secure mode it shows
// one bullet per byte typed. A line feed typed closes the keyboard and is not kept. A delegate,
// not owned, may refuse each step; a refused step leaves text, count, display and keyboard as
// they were. Main thread only.

#include "engine/2d/Label.h"
#include "engine/base/IMEDelegate.h"

#include <string>

namespace lumo2d {

class TextFieldDelegate;

class TextFieldTTF : public Label, public IMEDelegate {
public:
    // Autoreleased, showing the place-holder.
    static TextFieldTTF* create(const std::string& placeholder, const std::string& fontName, float fontSize);

    TextFieldTTF();
    ~TextFieldTTF() override;

    bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);

    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }
    TextFieldDelegate* getDelegate() const { return _delegate; }
    // UTF-8 characters in the text typed.
    int getCharCount() const { return _charCount; }

    // Skipped when the delegate's onVisit draws the field.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // The text typed; an empty one brings the place-holder back.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _inputText; }
    // The colour of the text typed; also shown at once, even on the place-holder.
    void setTextColor(const Color4B& color) override;

    // Shows the keyboard when the dispatcher makes this field its receiver.
    bool attachWithIME() override;
    // Hides the keyboard when the dispatcher lets this field go.
    bool detachWithIME() override;
    virtual const Color4B& getColorSpaceHolder() const { return _colorSpaceHolder; }
    // Neither form redraws a place-holder already shown.
    virtual void setColorSpaceHolder(const Color3B& color);
    virtual void setColorSpaceHolder(const Color4B& color);
    virtual void setPlaceHolder(const std::string& text);
    virtual const std::string& getPlaceHolder() const { return _placeHolder; }
    virtual void setSecureTextEntry(bool value);
    virtual bool isSecureTextEntry() const { return _secureTextEntry; }

    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void insertText(const char* text, size_t len) override;
    void deleteBackward() override;
    const std::string& getContentText() override { return _inputText; }

protected:
    TextFieldDelegate* _delegate = nullptr;
    int _charCount = 0;
    std::string _inputText;
    std::string _placeHolder;
    Color4B _colorSpaceHolder = Color4B(127, 127, 127, 255);
    Color4B _colorText = Color4B(255, 255, 255, 255);
    bool _secureTextEntry = false;

private:
    void showPlaceHolder();
};

}  // namespace lumo2d
