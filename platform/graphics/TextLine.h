#pragma once
// One line of text laid out once, as drawText draws it, for editing: where a byte offset sits,
// which caret position a point is nearest, and where a caret may stop (pango's cursor positions:
// whole grapheme clusters, so an emoji with its modifier or a letter with its accent is one step).
// The text must be valid UTF-8.

#include "platform/graphics/Font.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class TextLine {
public:
    TextLine(const std::string& text, const Font& font);
    ~TextLine();
    TextLine(const TextLine&) = delete;
    TextLine& operator=(const TextLine&) = delete;

    // Whether pango takes the bytes as they are (well-formed UTF-8 without NUL).
    static bool isValid(std::string_view text);

    double width() const { return m_width; }
    // The x of the caret before the byte offset (at the end: the line's width).
    double xOfOffset(size_t offset) const;
    // The caret position nearest the x.
    size_t offsetAt(double x) const;
    // The caret positions after and before the offset; the ends stay put.
    size_t nextCursor(size_t offset) const;
    size_t previousCursor(size_t offset) const;

private:
    struct Layout;
    std::unique_ptr<Layout> m_layout;
    std::string m_text;
    double m_width = 0;
    std::vector<size_t> m_cursors;  // byte offsets, ascending, 0 and the end among them
};

}  // namespace plat
