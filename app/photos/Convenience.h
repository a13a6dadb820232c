#pragma once
// Index paths of the grid: from a set of indexes of one section, and of the items a collection
// view's layout places in a rectangle.

#include "platform/ui/CollectionView.h"
#include "platform/ui/IndexPath.h"

#include <set>
#include <vector>

namespace Convenience {

// Every index as an item of `section`, ascending.
inline std::vector<plat::ui::IndexPath> aapl_indexPathsFromIndexesWithSection(const std::set<long>& indexes,
                                                                              long section) {
    std::vector<plat::ui::IndexPath> paths;
    for (long index : indexes) {
        paths.push_back({section, index});
    }
    return paths;
}

// Empty when the layout places nothing there.
inline std::vector<plat::ui::IndexPath> aapl_indexPathsForElementsInRect(plat::ui::CollectionView& collectionView,
                                                                         const plat::ui::Rect& rect) {
    return collectionView.indexPathsForElementsInRect(rect);
}

}  // namespace Convenience
