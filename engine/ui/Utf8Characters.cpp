/*
 * Finds character starts by a byte's top two bits alone, without checking that the text is valid.
 */
#include "engine/ui/Utf8Characters.h"

namespace lumo2d::ui {

namespace {

bool startsUtf8Character(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

}  // namespace

int utf8CharacterCount(const std::string& text) {
    int count = 0;
    for (char byte : text) {
        if (startsUtf8Character(byte)) {
            ++count;
        }
    }
    return count;
}

std::string utf8FirstCharacters(const std::string& text, int count) {
    if (count <= 0) {
        return {};
    }
    int started = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Cuts where one character too many starts: in "aéb" with a count of 2 that is byte 3,
        // leaving "aé".
        if (startsUtf8Character(text[i]) && ++started > count) {
            return text.substr(0, i);
        }
    }
    return text;
}

}  // namespace lumo2d::ui
