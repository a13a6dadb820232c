/*
 * Defines the two interfaces a collection view calls out to. The data source must supply item
 * counts and cells, while every delegate method declared here has a default, so an implementer
 * overrides just what it needs. The flow layout asks both while it works out frames, passing
 * itself along with the view.
 */
#pragma once
// A collection view's data source, and its delegate (also the scroll view delegate and the flow
// layout's source of sizes and insets: an answer of nothing takes the layout's own value).

#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <memory>
#include <optional>

namespace plat::ui {

// Declared and not included, because CollectionView.h itself includes this header.
class CollectionView;
class CollectionViewCell;
class CollectionViewFlowLayout;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    // The flow layout treats a negative count as zero.
    virtual long collectionViewNumberOfItemsInSection(CollectionView&, long section) = 0;
    virtual std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView&,
                                                                                     const IndexPath&) = 0;
};

class CollectionViewDelegate : public ScrollViewDelegate {
public:
    // The three "should" questions default to yes, so a delegate that overrides none of them
    // permits every highlight, selection and deselection.
    virtual bool collectionViewShouldHighlightItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual void collectionViewDidHighlightItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual void collectionViewDidUnhighlightItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual bool collectionViewShouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual bool collectionViewShouldDeselectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual void collectionViewDidDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {}

    // Asked once per item on each layout pass, so a slow answer costs time in proportion to the
    // item count.
    virtual std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, CollectionViewFlowLayout&,
                                                                           const IndexPath&) {
        return std::nullopt;
    }
    // This and the two spacing questions are asked once per section, before any of its items is
    // measured.
    virtual std::optional<EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(CollectionView&,
                                                                                 CollectionViewFlowLayout&, long) {
        return std::nullopt;
    }
    virtual std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView&,
                                                                                          CollectionViewFlowLayout&,
                                                                                          long) {
        return std::nullopt;
    }
    virtual std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        CollectionView&, CollectionViewFlowLayout&, long) {
        return std::nullopt;
    }
};

}  // namespace plat::ui
