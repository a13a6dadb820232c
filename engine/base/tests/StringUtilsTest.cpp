/*
 * Runs the string helpers over small tables of input and expected result: number parsing, rounding
 * up to a power of two, printf-style formatting, UTF-16 character classes and trimming. The tests
 * share no state and can run in any order. Many inputs sit right on a limit, such as the last
 * character kept or the first code unit outside a range, so moving a limit in a helper shows up
 * here as a failing row.
 */
#include "engine/base/StringUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace lumo2d;

// The number parser keeps seven characters after the point, so a late exponent is lost.
TEST(StringUtils, AtofKeepsSevenFractionCharacters) {
    struct Case {
        const char* text;
        double expected;
    };
    // In "1.23456789e5" the seven characters kept are 2345678, so the 9 and the exponent are
    // dropped; in "1.5e2" the fraction 5e2 is only three characters long and its exponent still
    // counts.
    const Case cases[] = {
        {"3.14159265", 3.1415926},
        {"12", 12.0},
        {"1.23456789e5", 1.2345678},
        {"1.5e2", 150.0},
        {"  -2.5xyz", -2.5},
        {"abc", 0.0},
        {"", 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(utils::atof(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(utils::atof(nullptr), 0.0);
}

// A text longer than the working copy is read only up to the copy's end.
TEST(StringUtils, AtofOfLongTextStaysInsideItsCopy) {
    // Numbers of 255 and of 300 sevens both fit in a double, so reading past character 255 would
    // give a visibly larger result.
    std::string digits(300, '7');
    EXPECT_DOUBLE_EQ(utils::atof(digits.c_str()), std::atof(digits.substr(0, 255).c_str()));
    std::string fraction = "1." + std::string(298, '5');  // point early, cut applies
    EXPECT_DOUBLE_EQ(utils::atof(fraction.c_str()), 1.5555555);
    std::string latePoint = std::string(250, '1') + ".25";  // point near the end, no cut
    EXPECT_DOUBLE_EQ(utils::atof(latePoint.c_str()), std::atof(latePoint.substr(0, 255).c_str()));
}

TEST(StringUtils, NextPowerOfTwo) {
    // Zero and negative inputs give 0. (1 << 30) + 1 would round up to 2^31, which a 32-bit int
    // can only show as INT32_MIN.
    const std::pair<int, int> cases[] = {{1, 1},
                                         {3, 4},
                                         {1024, 1024},
                                         {1025, 2048},
                                         {0, 0},
                                         {-5, 0},
                                         {1 << 30, 1 << 30},
                                         {INT32_MIN, 0},
                                         {(1 << 30) + 1, INT32_MIN}};
    for (auto [x, expected] : cases) {
        EXPECT_EQ(nextPowerOfTwo(x), expected) << x;
    }
}

// Short texts are exact; long ones are cut at 102399 characters.
TEST(StringUtils, FormatStringCutsLongTexts) {
    EXPECT_EQ(formatString("<Node | Tag = %d", 7), "<Node | Tag = 7");
    EXPECT_EQ(formatString("%s", ""), "");
    const std::string mid(5000, 'x');
    EXPECT_EQ(formatString("%s!", mid.c_str()), mid + "!");
    const std::string huge(200000, 'y');
    const std::string cut = formatString("%s", huge.c_str());
    EXPECT_EQ(cut.size(), 102399u);
    EXPECT_EQ(cut, huge.substr(0, 102399));
}

TEST(StringUtils, CharacterClasses) {
    const char16_t spaces[] = {0x0009, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x2000,
                               0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (char16_t c : spaces) {
        EXPECT_TRUE(isUnicodeSpace(c)) << std::hex << int(c);
    }
    // Several of these touch an accepted range from outside: 0x0008 and 0x000E lie around 0x0009
    // to 0x000D, and 0x1FFF and 0x200B around 0x2000 to 0x200A.
    const char16_t notSpaces[] = {0x0008, 0x000E, 0x0041, 0x200B, 0x1FFF, 0x3001};
    for (char16_t c : notSpaces) {
        EXPECT_FALSE(isUnicodeSpace(c)) << std::hex << int(c);
    }
    const char16_t cjk[] = {0x4E00, 0x9FBF, 0xAC00, 0x3041, 0x3000, 0x2E80, 0x31C0, 0x4DFF, 0xF900, 0xFE30};
    for (char16_t c : cjk) {
        EXPECT_TRUE(isCJKUnicode(c)) << std::hex << int(c);
    }
    const char16_t notCjk[] = {0x0041, 0xFF01, 0x9FC0, 0x2FE0, 0xD7B0, 0xFE50};
    for (char16_t c : notCjk) {
        EXPECT_FALSE(isCJKUnicode(c)) << std::hex << int(c);
    }
}

TEST(StringUtils, TrimTrailingSpaceAndFindLastNot) {
    struct Case {
        std::vector<char16_t> in, out;
    };
    // Only the tail is trimmed, so leading and inner spaces stay, and a text of nothing but spaces
    // becomes empty.
    const Case cases[] = {
        {{u'A', u' ', u' '}, {u'A'}},
        {{u' ', u'A'}, {u' ', u'A'}},
        {{u' ', u'\t', 0x3000}, {}},
        {{}, {}},
        {{u'A', u' ', u'B', 0x2028}, {u'A', u' ', u'B'}},
    };
    for (const Case& c : cases) {
        std::vector<char16_t> v = c.in;
        utf16TrimTrailingSpace(v);
        EXPECT_EQ(v, c.out);
    }
    EXPECT_EQ(utf16FindLastNotChar({u'a', u'b', u'b'}, u'b'), 0u);
    EXPECT_EQ(utf16FindLastNotChar({u'a', u'b'}, u'x'), 1u);
    // With no other character to find, or no characters at all, the result is 0xFFFFFFFF, which a
    // caller must test for before using it as an index.
    EXPECT_EQ(utf16FindLastNotChar({u'b', u'b'}, u'b'), 0xFFFFFFFFu);
    EXPECT_EQ(utf16FindLastNotChar({}, u'b'), 0xFFFFFFFFu);
}
