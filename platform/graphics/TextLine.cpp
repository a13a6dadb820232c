/*
 * Lays a line out once with pango and answers caret questions from the result. The constructor
 * stores the width and the sorted list of byte offsets where a caret may stop; the lookups then
 * combine that list with queries to the kept layout.
 */
#include "platform/graphics/TextLine.h"

#include "platform/graphics/PangoText.h"

#include <algorithm>

namespace plat {

// Pango needs a cairo context even for measuring, so a 1 x 1 surface stands behind it.
struct TextLine::Layout {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = nullptr;

    ~Layout() {
        if (layout) {
            g_object_unref(layout);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

TextLine::TextLine(const std::string& text, const Font& font) : m_layout(std::make_unique<Layout>()), m_text(text) {
    m_layout->layout = makePangoLayout(m_layout->cr, m_text, font, 0, false, TextAlignment::Left);
    int width = 0;
    pango_layout_get_size(m_layout->layout, &width, nullptr);
    m_width = double(width) / PANGO_SCALE;
    int count = 0;
    // There is one entry per character plus one for the end: "ab" has three, at offsets 0, 1 and
    // 2.
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(m_layout->layout, &count);
    const char* start = m_text.c_str();
    const char* end = start + m_text.size();
    const char* at = start;
    for (int i = 0; i < count && at <= end; ++i) {
        if (attrs[i].is_cursor_position || at == start || at == end) {
            m_cursors.push_back(static_cast<size_t>(at - start));
        }
        if (at == end) {
            break;
        }
        at = g_utf8_next_char(at);
    }
    // offsetAt dereferences its search result, which is valid only because the last stop is the
    // text's size.
    if (m_cursors.empty() || m_cursors.back() != m_text.size()) {
        m_cursors.push_back(m_text.size());
    }
}

TextLine::~TextLine() = default;

bool TextLine::isValid(std::string_view text) {
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

double TextLine::xOfOffset(size_t offset) const {
    offset = std::min(offset, m_text.size());
    if (offset == m_text.size()) {
        return m_width;
    }
    PangoRectangle position;
    pango_layout_index_to_pos(m_layout->layout, static_cast<int>(offset), &position);
    // For right-to-left characters pango gives the right edge and a negative width: x 5120 with
    // width -2048 has its left edge at 3072, which is 3.0.
    return double(std::min(position.x, position.x + position.width)) / PANGO_SCALE;
}

size_t TextLine::offsetAt(double x) const {
    if (x <= 0) {
        return 0;
    }
    if (x >= m_width) {
        return m_text.size();
    }
    int index = 0;
    int trailing = 0;
    // trailing counts the characters to step over when the point lies in the far half of a
    // cluster, and is 0 in the near half.
    pango_layout_xy_to_index(m_layout->layout, static_cast<int>(x * PANGO_SCALE), 0, &index, &trailing);
    const char* at = m_text.c_str() + std::clamp(index, 0, static_cast<int>(m_text.size()));
    const size_t offset = static_cast<size_t>(g_utf8_offset_to_pointer(at, trailing) - m_text.c_str());
    // On a cursor position already; the nearest one should pango ever answer inside a cluster.
    const auto after = std::lower_bound(m_cursors.begin(), m_cursors.end(), std::min(offset, m_text.size()));
    return after == m_cursors.begin() || *after == offset ? *after : *std::prev(after);
}

// With stops 0, 1 and 5, offsets 1 and 3 both lead to 5, and 5 stays.
size_t TextLine::nextCursor(size_t offset) const {
    const auto after = std::upper_bound(m_cursors.begin(), m_cursors.end(), offset);
    return after == m_cursors.end() ? m_text.size() : *after;
}

// With the same stops, offsets 5 and 3 both lead to 1, and 0 stays.
size_t TextLine::previousCursor(size_t offset) const {
    const auto before = std::lower_bound(m_cursors.begin(), m_cursors.end(), offset);
    return before == m_cursors.begin() ? 0 : *std::prev(before);
}

}  // namespace plat
