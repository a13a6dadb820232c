/*
 * Turns the data source's counts and the delegate's sizes into one rectangle per item, stored by
 * section and then by item. prepareLayout does all the work in a single pass, with one running
 * position along the scrolling axis that carries over from section to section. The two lookups
 * only read what that pass stored, so they answer for the data as it was then.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include "platform/ui/CollectionView.h"

#include <algorithm>

namespace plat::ui {

namespace {

// Axis-free geometry: "along" is the scrolling axis, "across" the line's.
struct Placed {
    double across;
    double along;
    double acrossSize;
    double alongSize;
};

}  // namespace

void CollectionViewFlowLayout::prepareLayout(CollectionView& view) {
    m_frames.clear();
    bool vertical = scrollDirection == CollectionViewScrollDirection::Vertical;
    auto source = view.dataSource();
    auto delegate = view.collectionDelegate();
    // Without a data source there are no sections, so source is not touched inside the loop.
    long sections = source ? source->numberOfSectionsInCollectionView(view) : 0;
    double extent = vertical ? view.bounds().width() : view.bounds().height();
    double along = 0;
    for (long section = 0; section < sections; ++section) {
        EdgeInsets inset = sectionInset;
        double lineSpacing = minimumLineSpacing;
        double itemSpacing = minimumInteritemSpacing;
        if (delegate) {
            inset = delegate->collectionViewLayoutInsetForSectionAtIndex(view, *this, section).value_or(inset);
            lineSpacing = delegate->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(view, *this, section)
                              .value_or(lineSpacing);
            itemSpacing = delegate->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(view, *this, section)
                              .value_or(itemSpacing);
        }
        double before = vertical ? inset.left : inset.top;
        double after = vertical ? inset.right : inset.bottom;
        double available = extent - before - after;
        along += vertical ? inset.top : inset.left;

        long count = std::max(0L, source->collectionViewNumberOfItemsInSection(view, section));
        std::vector<Placed> placed;
        std::vector<long> line;  // indices of the current line
        double lineLength = 0;
        double lineThickness = 0;
        // Places the items gathered in line, moves along past the line and empties it for the next
        // one.
        auto finishLine = [&](bool last) {
            double spacing = itemSpacing;
            // A line that is not the last shares out its spare room. With 320 available, items 50
            // wide and spacing 10, five items fit (290) and a sixth would need 350, so the gaps
            // become (320 - 250) / 4 = 17.5. A lone item skips this, which also avoids dividing by
            // zero.
            if (!last && line.size() > 1) {
                double used = 0;
                for (long i : line) {
                    used += placed[i].acrossSize;
                }
                spacing = (available - used) / (line.size() - 1);
            }
            double across = before;
            for (long i : line) {
                placed[i].across = across;
                // Items thinner than the line are centred in it: one of 30 in a line of 50 starts
                // 10 further along.
                placed[i].along = along + (lineThickness - placed[i].alongSize) / 2;
                across += placed[i].acrossSize + spacing;
            }
            along += lineThickness;
            line.clear();
            lineLength = 0;
            lineThickness = 0;
        };
        for (long item = 0; item < count; ++item) {
            Size size = itemSize;
            if (delegate) {
                size =
                    delegate->collectionViewLayoutSizeForItemAtIndexPath(view, *this, {section, item}).value_or(size);
            }
            double acrossSize = vertical ? size.width : size.height;
            double alongSize = vertical ? size.height : size.width;
            double needed = line.empty() ? acrossSize : lineLength + itemSpacing + acrossSize;
            // An empty line takes its item whatever the size, so one wider than the view gets a
            // line to itself.
            if (!line.empty() && needed > available) {
                finishLine(false);
                // Added only between lines, so none follows the section's last one.
                along += lineSpacing;
                needed = acrossSize;
            }
            placed.push_back({0, 0, acrossSize, alongSize});
            line.push_back(item);
            lineLength = needed;
            lineThickness = std::max(lineThickness, alongSize);
        }
        if (!line.empty()) {
            finishLine(true);
        }
        along += vertical ? inset.bottom : inset.right;
        // An empty section still gets its entry, which keeps section numbers and indices into
        // m_frames in step.
        m_frames.emplace_back();
        for (const auto& p : placed) {
            m_frames.back().push_back(vertical ? Rect(p.across, p.along, p.acrossSize, p.alongSize)
                                               : Rect(p.along, p.across, p.alongSize, p.acrossSize));
        }
    }
    m_contentSize = vertical ? Size{extent, along} : Size{along, extent};
}

Rect CollectionViewFlowLayout::frameForItem(const IndexPath& path) const {
    // A path outside the last prepared layout gives an empty rectangle.
    if (path.section < 0 || path.section >= static_cast<long>(m_frames.size()) || path.row < 0 ||
        path.row >= static_cast<long>(m_frames[path.section].size())) {
        return {};
    }
    return m_frames[path.section][path.row];
}

std::vector<IndexPath> CollectionViewFlowLayout::indexPathsForElementsInRect(const Rect& rect) const {
    std::vector<IndexPath> paths;
    for (long section = 0; section < static_cast<long>(m_frames.size()); ++section) {
        for (long item = 0; item < static_cast<long>(m_frames[section].size()); ++item) {
            if (m_frames[section][item].intersects(rect)) {
                paths.push_back({section, item});
            }
        }
    }
    return paths;
}

}  // namespace plat::ui
