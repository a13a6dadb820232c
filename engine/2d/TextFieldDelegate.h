#pragma once
// What the owner of a text field hears, and may veto, at each step of its editing. Every answer
// true stops the step: the field stays as it was. The defaults let everything through.

#include "engine/base/Mat4.h"

#include <cstddef>
#include <cstdint>

namespace lumo2d {

class Renderer;
class TextFieldTTF;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    // True refuses to attach to the keyboard.
    virtual bool onTextFieldAttachWithIME(TextFieldTTF* /*sender*/) { return false; }
    // True refuses to detach from the keyboard.
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* /*sender*/) { return false; }
    // True drops the typed text; a line feed is asked about alone, as "\n".
    virtual bool onTextFieldInsertText(TextFieldTTF* /*sender*/, const char* /*text*/, size_t /*length*/) {
        return false;
    }
    // True keeps the last character, whose bytes are given.
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* /*sender*/, const char* /*deletedText*/, size_t /*length*/) {
        return false;
    }
    // True means the delegate drew the field itself.
    virtual bool onVisit(TextFieldTTF* /*sender*/, Renderer* /*renderer*/, const Mat4& /*transform*/,
                         uint32_t /*flags*/) {
        return false;
    }
};

}  // namespace lumo2d
