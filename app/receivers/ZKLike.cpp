/*
 * Compares a text with a wildcard pattern, character by character instead of byte by byte. Both
 * sides go through the same fold, which decodes UTF-8 to code points and then applies the chosen
 * options, so the matcher itself only tests for equality. The wildcards are looked for after
 * folding, which leaves them unchanged.
 */
#include "app/receivers/ZKLike.h"

#include <vector>

namespace {

// Invalid bytes become code points above U+10FFFF, so they equal only the same byte.
constexpr char32_t kInvalidByteBase = 0x110000;

std::vector<char32_t> decode(std::string_view text) {
    std::vector<char32_t> points;
    points.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one, such as a stray continuation byte.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t point = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        // Rejects overlong forms, surrogates and values past U+10FFFF. C0 80 decodes to 0, below
        // the 0x80 minimum for two bytes, so it yields two entries, 0x1100C0 and 0x110080.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && point >= kSmallest[length] && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
        if (valid) {
            points.push_back(point);
            i += length;
        } else {
            points.push_back(kInvalidByteBase + lead);
            // Only one byte is skipped, so a valid character right after a broken sequence is
            // still found.
            ++i;
        }
    }
    return points;
}

bool isCombiningMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// The base letter of a precomposed Latin letter from U+00C0 to U+017F; '-' keeps the letter (it
// has no canonical decomposition).
constexpr std::string_view kLatinBases =
    "AAAAAA-CEEEEIIII"
    "-NOOOOO--UUUUY--"
    "aaaaaa-ceeeeiiii"
    "-nooooo--uuuuy-y"
    "AaAaAaCcCcCcCcDd"
    "--EeEeEeEeEeGgGg"
    "GgGgHh--IiIiIiIi"
    "I---JjKk-LlLlLl-"
    "---NnNnNn---OoOo"
    "Oo--RrRrRrSsSsSs"
    "SsTtTt--UuUuUuUu"
    "UuUuWwYyYZzZzZz-";

// The table has one entry per code point from U+00C0: U+00E9 is entry 41, 'e'.
char32_t withoutDiacritic(char32_t c) {
    if (c >= 0xC0 && c <= 0x17F) {
        const char base = kLatinBases[c - 0xC0];
        return base == '-' ? c : static_cast<char32_t>(base);
    }
    return c;
}

char32_t lowercase(char32_t c) {
    // These ranges keep small letters 0x20 above capitals. U+00D7 is the multiplication sign and
    // U+03A2 is unassigned, so both are left out.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F)) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    // The small form of U+0178 lies outside the paired block, at U+00FF.
    if (c == 0x178) {
        return 0xFF;
    }
    if (c == 0x130) {
        return 'i';
    }
    // Latin Extended-A pairs capital and small letters side by side, the capital first; the
    // stretches U+0139..U+0148 and U+0179..U+017E start on an odd code point.
    const bool oddStart = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // U+0100 is even and becomes U+0101; U+0139 is odd and becomes U+013A. Small letters have the
    // other parity and stay as they are.
    const bool evenStart = (c >= 0x100 && c <= 0x137 && c != 0x130) || (c >= 0x14A && c <= 0x177);
    if ((evenStart && c % 2 == 0) || (oddStart && c % 2 == 1)) {
        return c + 1;
    }
    return c;
}

std::vector<char32_t> fold(std::string_view text, ZKLike::Options options) {
    std::vector<char32_t> folded;
    for (char32_t c : decode(text)) {
        if (options.diacriticInsensitive) {
            // Dropping marks makes "e" followed by U+0301 equal to U+00E9, which loses its accent
            // below. Without this option the two spellings stay different.
            if (isCombiningMark(c)) {
                continue;
            }
            c = withoutDiacritic(c);
        }
        folded.push_back(options.caseInsensitive ? lowercase(c) : c);
    }
    return folded;
}

}  // namespace

namespace ZKLike {

bool matches(std::string_view text, std::string_view pattern, Options options) {
    const auto t = fold(text, options);
    const auto p = fold(pattern, options);
    size_t ti = 0, pi = 0;
    size_t star = std::string_view::npos, resume = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == U'*') {
            // A star first stands for nothing, and its place is remembered. On a mismatch the
            // latest star takes one more character and matching resumes behind it. With "abcbd"
            // and "a*bd", the first b matches but c is not d; the star grows to "bc" and "bd" then
            // fits. Earlier stars need no second try, since a longer run there could only leave
            // less text for the rest.
            star = pi++;
            resume = ti;
        } else if (pi < p.size() && (p[pi] == U'?' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ti = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match the empty run, so "abc" fits "abc*"; a leftover "?" or letter makes
    // the match fail.
    while (pi < p.size() && p[pi] == U'*') {
        ++pi;
    }
    return pi == p.size();
}

}  // namespace ZKLike
