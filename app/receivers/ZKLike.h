#pragma once
// Whole-text pattern matching for receiver filters: `*` stands for any run of characters and `?`
// for exactly one; every other character stands for itself. Case folding covers Latin, Greek and
// Cyrillic letters; diacritic folding drops combining marks and the accents of precomposed Latin
// letters. Texts are UTF-8; a byte that is not valid UTF-8 matches only itself.

#include <string_view>

namespace ZKLike {

struct Options {
    bool caseInsensitive = false;
    bool diacriticInsensitive = false;
};

bool matches(std::string_view text, std::string_view pattern, Options options = {});

}  // namespace ZKLike
