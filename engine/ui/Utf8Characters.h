#pragma once
// Counting and cutting text by UTF-8 characters: every byte that is not of the form 10xxxxxx
// starts one. A cut never splits a character, so a valid text stays valid.

#include <string>

namespace lumo2d::ui {

int utf8CharacterCount(const std::string& text);

// The first `count` characters of the text, whole; empty for a count of 0 or less.
std::string utf8FirstCharacters(const std::string& text, int count);

}  // namespace lumo2d::ui
