#pragma once
// A row (tables) or an item (collections) in a section; ordered by section, then row.

#include <compare>
#include <ostream>

namespace plat::ui {

struct IndexPath {
    long section = 0;
    long row = 0;

    static IndexPath forRow(long row, long section) { return {section, row}; }
    static IndexPath forItem(long item, long section) { return {section, item}; }
    long item() const { return row; }
    auto operator<=>(const IndexPath&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const IndexPath& path) {
    return out << "[" << path.section << "," << path.row << "]";
}

}  // namespace plat::ui
