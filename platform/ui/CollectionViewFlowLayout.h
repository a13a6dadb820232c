#pragma once
// Lays items out in lines: across the view for vertical scrolling, down it for horizontal. A line
// takes items while they fit between the section insets with the minimum spacing; a full line
// spreads its items to both edges, the section's last line keeps the minimum spacing. Sizes,
// insets and spacings come from the delegate when it answers, else from the layout.

#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"

#include <vector>

namespace plat::ui {

class CollectionView;

enum class CollectionViewScrollDirection { Vertical, Horizontal };

class CollectionViewFlowLayout {
public:
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    CollectionViewScrollDirection scrollDirection = CollectionViewScrollDirection::Vertical;

    // Works out every item's frame for the view's current data.
    void prepareLayout(CollectionView& view);
    const std::vector<std::vector<Rect>>& frames() const { return m_frames; }
    Size collectionViewContentSize() const { return m_contentSize; }
    Rect frameForItem(const IndexPath& path) const;
    // Every item whose frame meets the rectangle, in index order.
    std::vector<IndexPath> indexPathsForElementsInRect(const Rect& rect) const;

private:
    std::vector<std::vector<Rect>> m_frames;  // per section, per item
    Size m_contentSize;
};

}  // namespace plat::ui
