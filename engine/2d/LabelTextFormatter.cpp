/*
 * Turns a label's UTF-16 text into letter positions in passes that communicate through the label's
 * own string, letter records, line count and kernings. Label::alignText drives them: one layout,
 * then, if the result is too wide, wrapping and a second layout, and finally the alignment shift.
 * Wrapping reads positions from the first layout but replaces the string, so the records do not
 * match the text until the layout has run again. _limitShowCount, reset at the start of a layout,
 * tells the later passes how many records are current.
 */
#include "engine/2d/LabelTextFormatter.h"

#include "engine/2d/Label.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"

#include <algorithm>
#include <vector>

namespace lumo2d {

// Moves a pen along the text, with y measured up from the bottom, so the pen starts at the top of
// the block and drops by one line height per line feed. Three lines of height 20 start at 60, 40
// and 20. Needs the line count, kernings and letter definitions to be up to date.
bool LabelTextFormatter::createStringSprites(Label* theLabel) {
    Label& label = *theLabel;
    // Reset ahead of the empty check, so an empty text leaves no letters counted as shown.
    label._limitShowCount = 0;
    const std::u16string& text = label._currentUTF16String;
    const size_t length = text.length();
    if (length == 0) {
        return false;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    const float lineHeight = label._commonLineHeight;
    auto totalHeight = static_cast<unsigned int>(lineHeight * static_cast<float>(label._currNumLines));

    int nextFontPositionY = static_cast<int>(totalHeight);
    if (label._labelHeight > 0) {
        const float boxHeight = scale * static_cast<float>(label._labelHeight);
        // Cuts the block to the whole lines that fit: three lines of 20 need 60, a box of 50 holds
        // int(2.5) = 2 of them, so totalHeight becomes 40.
        if (static_cast<float>(totalHeight) > boxHeight && lineHeight > 0) {
            totalHeight =
                static_cast<unsigned int>(lineHeight * static_cast<float>(static_cast<int>(boxHeight / lineHeight)));
        }
        // Picks the pen's starting height. With the box of 50 and the block of 40, TOP starts at
        // 50, CENTER at (50 + 40) / 2 = 45 and BOTTOM at 40.
        switch (label._vAlignment) {
            case TextVAlignment::TOP:
                nextFontPositionY = static_cast<int>(boxHeight);
                break;
            case TextVAlignment::CENTER:
                nextFontPositionY = static_cast<int>((boxHeight + static_cast<float>(totalHeight)) * 0.5f);
                break;
            case TextVAlignment::BOTTOM:
                nextFontPositionY = static_cast<int>(totalHeight);
                break;
        }
    }

    int nextFontPositionX = 0;
    int longestLine = 0;
    // The last letter with a glyph decides whether its full width passes its advance.
    bool haveGlyph = false;
    float lastWidth = 0;
    int lastAdvance = 0;
    for (size_t i = 0; i < length; ++i) {
        const char16_t c = text[i];
        FontLetterDefinition def;
        int offsetX = -1;
        int offsetY = -1;
        int advance = -1;
        if (label._fontAtlas->getLetterDefinitionForChar(c, def)) {
            offsetX = static_cast<int>(def.offsetX);
            offsetY = static_cast<int>(def.offsetY);
            advance = def.xAdvance;
        }
        const int index = static_cast<int>(i);
        if (c == u'\n') {
            label.recordPlaceholderInfo(index);
            nextFontPositionY = static_cast<int>(static_cast<float>(nextFontPositionY) - lineHeight);
            // With a box of 50, TOP and a line height of 20, the pen goes 50, 30, 10 and stops at
            // 10, after two lines. The line feed was recorded before the break, so it is still
            // counted.
            if (static_cast<float>(nextFontPositionY) < lineHeight) {
                break;  // the lines below do not fit the box
            }
            nextFontPositionX = 0;
            continue;
        }
        const int kerning = label.kerningAt(i);
        // Dividing by scale turns pixels into points. Kerning moves both this glyph and the pen:
        // with the pen at 30, kerning -2 and offsetX 1, x is 29 pixels, and an advance of 15 takes
        // the pen to 43.
        const Vec2 position(static_cast<float>(offsetX + nextFontPositionX + kerning) / scale,
                            static_cast<float>(nextFontPositionY - offsetY) / scale);
        if (!label.recordLetterInfo(position, def, index)) {
            log("WARNING: can't find letter definition in font file for letter: %c", static_cast<int>(c));
            // A letter without a glyph keeps its record but does not move the pen, so it takes up
            // no width.
            continue;
        }
        nextFontPositionX += kerning + advance;
        longestLine = std::max(longestLine, nextFontPositionX);
        haveGlyph = true;
        lastWidth = def.width;
        lastAdvance = advance;
    }

    float width = static_cast<float>(longestLine);
    // Lets the final glyph's overhang count. At scale 1, with longestLine 100, a last advance of
    // 10 and a last glyph 14 wide, the width becomes 90 + 14 = 104.
    if (haveGlyph && scale * lastWidth > static_cast<float>(lastAdvance)) {
        width = static_cast<float>(longestLine - lastAdvance) + scale * lastWidth;
    }
    float height = static_cast<float>(totalHeight);
    // With a label height set, the content size spans the full box however few lines were laid
    // out.
    if (label._labelHeight > 0) {
        height = scale * static_cast<float>(label._labelHeight);
    }
    label.setContentSize(Size(width / scale, height / scale));
    return true;
}

// Builds the wrapped text in result, holding the current word back in word until it is known which
// line it belongs to. Widths come from the recorded positions times the label's x scale, so
// createStringSprites must have run on this same string. Units without a glyph, apart from line
// feeds, are dropped, as is text beyond _limitShowCount.
bool LabelTextFormatter::multilineText(Label* theLabel) {
    Label& label = *theLabel;
    const std::u16string& text = label._currentUTF16String;
    const std::vector<Label::LetterInfo>& letters = label._lettersInfo;
    const int limit = label._limitShowCount;
    const auto maxWidth = static_cast<float>(label._maxLineWidth);
    const float scale = label.getScaleX();
    const auto leftOf = [&](int k) { return scale * letters[static_cast<size_t>(k)].position.x; };
    const auto rightOf = [&](int k) {
        const Label::LetterInfo& letter = letters[static_cast<size_t>(k)];
        return scale * (letter.position.x + letter.contentSize.width);
    };

    std::vector<char16_t> result;
    std::vector<char16_t> word;
    bool lineStarted = false;
    bool wordStarted = false;
    float lineStart = -1;
    float wordStart = -1;
    int lineFirstLetter = -1;  // the letter that started the line
    const auto commitWord = [&] {
        result.insert(result.end(), word.begin(), word.end());
        word.clear();
    };
    // Clearing both flags makes the next letter with a glyph set the start of the new line and
    // word.
    const auto endLine = [&] {
        utf16TrimTrailingSpace(word);
        word.push_back(u'\n');
        commitWord();
        lineStarted = false;
        wordStarted = false;
    };

    // j counts the handled letters that have a glyph and skip the units that have none; their sum
    // k indexes both text and letters. In "a\nb", the line feed raises skip to 1, so b is read at
    // k = 1 + 1 = 2.
    int j = 0;
    int skip = 0;
    while (j + skip < limit) {
        int k = j + skip;
        while (k < limit && !letters[static_cast<size_t>(k)].def.validDefinition) {
            if (text[static_cast<size_t>(k)] == u'\n') {
                endLine();
            }
            ++skip;
            ++k;
        }
        if (k >= limit) {
            break;
        }
        const char16_t c = text[static_cast<size_t>(k)];
        if (!wordStarted) {
            wordStart = leftOf(k);
            wordStarted = true;
        }
        if (!lineStarted) {
            lineStart = wordStart;
            lineStarted = true;
            lineFirstLetter = k;
        }

        const bool space = isUnicodeSpace(c);
        // A space is stored with the word it ends, while a letter following a CJK character opens
        // the next word. This branch comes before the width test, so a space may run past the edge
        // without causing a break.
        if (space || (!word.empty() && isCJKUnicode(word.back()) && !isCJKUnicode(c))) {
            if (space) {
                word.push_back(c);
            }
            commitWord();
            wordStarted = false;
            wordStart = -1;
            if (!space) {
                word.push_back(c);
            }
        } else if (rightOf(k) - lineStart > maxWidth) {
            if (!isCJKUnicode(c)) {
                word.push_back(c);
                // If nothing but spaces has been committed, result is emptied and gets no line
                // feed, which avoids a blank first line.
                if (utf16FindLastNotChar(result, u' ') != 0xFFFFFFFFu) {
                    utf16TrimTrailingSpace(result);
                } else {
                    result.clear();
                }
                if (!result.empty()) {
                    result.push_back(u'\n');
                }
                // wordStarted stays true, so the next letter measures the new line from the start
                // of the word that moved down. If that word began at 80 and overflowed at a width
                // of 100, a next letter ending at 115 counts as 115 - 80 = 35.
                lineStarted = false;
            } else if (k != lineFirstLetter) {
                // The decrement cancels the ++j below, so the same character is visited again as
                // the first of its line. If it is still too wide, it then takes the branch below,
                // which keeps the loop from repeating forever.
                endLine();
                --j;  // c starts the new line
            } else {
                word.push_back(c);  // a character wider than the line stands alone on it
            }
        } else {
            word.push_back(c);
        }
        ++j;
    }
    // The last word has no space or break after it to commit it.
    commitWord();

    // The line count and kernings belong to the old string, so both are computed again before the
    // caller's second layout.
    label._currentUTF16String.assign(result.begin(), result.end());
    label.computeStringNumLines();
    label.computeHorizontalKernings(label._currentUTF16String);
    return true;
}

// Widens the content size to the label width first, because the shifts are measured against the
// final width. Then it walks the text line by line and moves the letter records, leaving the
// string alone.
bool LabelTextFormatter::alignText(Label* theLabel) {
    Label& label = *theLabel;
    const Size& contentSize = label.Node::getContentSize();
    if (static_cast<float>(label._labelWidth) > contentSize.width) {
        label.setContentSize(Size(static_cast<float>(label._labelWidth), contentSize.height));
    }
    const float width = label.Node::getContentSize().width;
    const std::u16string& text = label._currentUTF16String;
    std::vector<Label::LetterInfo>& letters = label._lettersInfo;
    const int limit = label._limitShowCount;

    int lettersDone = 0;  // units of the lines done, line feeds aside
    int lineNumber = 0;
    int lineLength = 0;
    // Runs one step past the end, where the null character closes a last line that has no line
    // feed.
    for (size_t at = 0; at <= text.length(); ++at) {
        const char16_t c = at < text.length() ? text[at] : u'\0';
        if (c != u'\n' && c != u'\0') {
            ++lineLength;
            continue;
        }
        if (lineLength == 0) {
            ++lineNumber;
            continue;
        }
        // Letters before this line plus one line feed per earlier line give its first index. In
        // "ab\n\ncd" the last line has lettersDone 2 and lineNumber 2, so it starts at 4, the
        // index of c.
        const int first = lettersDone + lineNumber;
        if (first >= limit) {
            break;  // the lines the box dropped were never laid out
        }
        const int last = std::min(first + lineLength, limit) - 1;
        int shown = last;
        // Steps back to the last letter with a glyph, since other records hold no usable right
        // edge. A line without any glyph is not shifted.
        while (shown >= first && !letters[static_cast<size_t>(shown)].def.validDefinition) {
            --shown;
        }
        if (shown >= first) {
            const Label::LetterInfo& lastLetter = letters[static_cast<size_t>(shown)];
            const float lineWidth = lastLetter.position.x + lastLetter.contentSize.width;
            float shift = 0;
            // For a width of 200 and a line of 120, centring shifts by 100 - 60 = 40 and right
            // alignment by 80; left alignment leaves the shift at 0.
            if (label._hAlignment == TextHAlignment::CENTER) {
                shift = width / 2 - lineWidth / 2;
            } else if (label._hAlignment == TextHAlignment::RIGHT) {
                shift = width - lineWidth;
            }
            if (shift != 0) {
                for (int k = first; k <= last; ++k) {
                    letters[static_cast<size_t>(k)].position.x += shift;
                }
            }
        }
        lettersDone += lineLength;
        ++lineNumber;
        lineLength = 0;
    }
    return true;
}

}  // namespace lumo2d
