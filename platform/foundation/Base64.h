#pragma once
// Standard Base64 (alphabet A-Z a-z 0-9 + /, "=" padding), without line breaks.
// base64Decode is strict: it accepts exactly what base64Encode produces and fails on anything
// else (white space, foreign characters, missing or misplaced padding, non-zero padding bits).

#include "platform/foundation/Data.h"

#include <optional>
#include <string>
#include <string_view>

namespace plat {

std::string base64Encode(const Data& bytes);
std::optional<Data> base64Decode(std::string_view text);

// The lenient reading of resource and peer text: characters outside the alphabet are skipped and
// "=" ends the text. Each caller decides what an incomplete last group means.
struct LenientBase64 {
    Data whole;          // the bytes of the complete groups of four
    Data tail;           // the bytes an incomplete last group of two or three characters carries
    int tailDigits = 0;  // the characters of that last group, 0 to 3
    bool ended = false;  // stopped at "="
};
LenientBase64 base64DecodeLenient(std::string_view text);

// The URL-safe alphabet ("-" and "_" for "+" and "/") without padding.
std::string base64URLEncode(const Data& bytes);

}  // namespace plat
