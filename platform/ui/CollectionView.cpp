/*
 * Shows the items of a data source in a scrolling view, with cells only for those in sight.
 * prepare() runs the layout and records the item counts, and tile() then matches the visible cells
 * to the bounds, returning cells to a reuse pool and asking the data source for new ones.
 * Scrolling, layout passes and most queries go through tile(), so they work on a current layout.
 * Selection is kept by index path apart from the cells, and batched updates carry both over to the
 * new index paths.
 */
#include "platform/ui/CollectionView.h"

#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/Create.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>

namespace plat::ui {

std::shared_ptr<CollectionView> CollectionView::create(const Rect& frame,
                                                       std::shared_ptr<CollectionViewFlowLayout> layout) {
    return ui::create<CollectionView>(frame, std::move(layout));
}

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame), m_layout(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {}

void CollectionView::init() {
    ScrollView::init();
    // shared_from_this() works only once a shared pointer owns the view, so this cannot move into
    // the constructor. The recognizer belongs to the view, and the weak pointer keeps its callback
    // from holding the view in a cycle.
    std::weak_ptr<CollectionView> weak = std::static_pointer_cast<CollectionView>(shared_from_this());
    m_tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& tap) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (auto path = self->indexPathForItemAtPoint(tap.locationInView(self.get()))) {
            self->tapItem(*path);
        }
    });
    // Lets touches still reach the views inside the cells when the tap is recognized.
    m_tap->setCancelsTouchesInView(false);
    addGestureRecognizer(m_tap);
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    m_dataSource = std::move(dataSource);
    m_prepared = false;
    setNeedsLayout();
}

void CollectionView::setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate) {
    m_collectionDelegate = delegate;
    ScrollView::setDelegate(delegate);
    m_prepared = false;
}

void CollectionView::registerClass(const std::string& identifier,
                                   std::function<std::shared_ptr<CollectionViewCell>()> make) {
    m_pool.registerFactory(identifier, [make](const std::string& id) {
        // The factory's result is used at once, so make must not return null.
        auto cell = make();
        cell->setReuseIdentifier(id);
        return cell;
    });
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, const IndexPath&) {
    return m_pool.dequeueRegistered(identifier);
}

// Layout

void CollectionView::prepare() {
    // Marked as prepared before the layout runs, so that a call that comes back to tile()
    // meanwhile does not start a second prepare().
    m_prepared = true;
    m_preparedFor = bounds().size;
    m_layout->prepareLayout(*this);
    m_counts.clear();
    for (const auto& section : m_layout->frames()) {
        m_counts.push_back(static_cast<long>(section.size()));
    }
    setContentSize(m_layout->collectionViewContentSize());
}

long CollectionView::numberOfItemsInSection(long section) const {
    // A section out of range counts as empty, which lets callers check a row without checking its
    // section first.
    return section >= 0 && section < numberOfSections() ? m_counts[section] : 0;
}

void CollectionView::tile() {
    // Besides an explicit reset, a change of size calls for a new layout; a change of the bounds'
    // origin alone, as in scrolling, does not.
    if (!m_prepared || !(m_preparedFor == bounds().size)) {
        prepare();
    }
    const Rect& visible = bounds();
    // Cells out of sight go back to the pool before new ones are requested, so they can be reused
    // in the same pass.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (m_layout->frameForItem(it->first).intersects(visible)) {
            ++it;
        } else {
            m_pool.enqueue(it->second);
            it = m_visible.erase(it);
        }
    }
    auto source = dataSource();
    if (!source) {
        return;
    }
    for (const auto& path : m_layout->indexPathsForElementsInRect(visible)) {
        // Indexing the map creates an empty slot for a path that has no cell yet; a path that
        // already has one keeps it.
        auto& cell = m_visible[path];
        if (!cell) {
            cell = source->collectionViewCellForItemAtIndexPath(*this, path);
            ZK_ASSERT(cell, "the collection view's data source did not return a valid cell");
            // A reused cell may still carry the selection of the item it showed before, so it is
            // set either way.
            cell->setSelected(m_selected.count(path) > 0);
            addSubview(cell);
        }
        Rect frame = m_layout->frameForItem(path);
        if (!(cell->frame() == frame)) {
            cell->setFrame(frame);
        }
    }
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    tile();
}

void CollectionView::contentOffsetDidChange() {
    // Tiles at once instead of waiting for a layout pass, so cells are in place as the content
    // moves.
    tile();
}

void CollectionView::reloadData() {
    // With all cells returned, tile() has to ask the data source for each one again. The selection
    // is dropped too, as the old index paths may now mean other items.
    for (const auto& [path, cell] : m_visible) {
        m_pool.enqueue(cell);
    }
    m_visible.clear();
    m_selected.clear();
    // Called directly, because tile() would skip it when the size has not changed.
    prepare();
    tile();
}

std::vector<IndexPath> CollectionView::indexPathsForElementsInRect(const Rect& rect) {
    tile();
    return m_layout->indexPathsForElementsInRect(rect);
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(const Point& point) {
    for (const auto& path : indexPathsForElementsInRect(Rect(point.x, point.y, 1, 1))) {
        // The one-point rectangle only gathers candidates. For a point at x = 9.5 it reaches to
        // 10.5 and meets an item starting at 10, which this exact test rules out.
        if (m_layout->frameForItem(path).contains(point)) {
            return path;
        }
    }
    return std::nullopt;
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& path) {
    tile();
    return m_layout->frameForItem(path);
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& path) {
    tile();
    auto found = m_visible.find(path);
    return found == m_visible.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    tile();
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    for (const auto& [path, cell] : m_visible) {
        cells.push_back(cell);
    }
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    tile();
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : m_visible) {
        paths.push_back(path);
    }
    return paths;
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& path, bool animated) {
    scrollRectToVisible(frameForItemAtIndexPath(path), animated);
}

// Selection

void CollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& path, bool animated) {
    // Without multiple selection, or with no path, the old selection is cleared first, even if the
    // new path then turns out to be out of range. The delegate is not told; tapItem() does that
    // for taps.
    if (!m_allowsMultipleSelection || !path) {
        // Iterates over a copy because deselectItemAtIndexPath() erases from m_selected.
        for (const auto& old : std::set<IndexPath>(m_selected)) {
            deselectItemAtIndexPath(old, animated);
        }
    }
    if (!path || path->row < 0 || path->row >= numberOfItemsInSection(path->section)) {
        return;
    }
    m_selected.insert(*path);
    if (auto found = m_visible.find(*path); found != m_visible.end()) {
        found->second->setSelected(true);
    }
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& path, bool) {
    m_selected.erase(path);
    if (auto found = m_visible.find(path); found != m_visible.end()) {
        found->second->setSelected(false);
    }
}

// Runs a tap through the delegate in a fixed order: highlight, unhighlight, then either deselect
// or select. A refusal to highlight ends the tap. With multiple selection, a tap on a selected
// item toggles it off; otherwise that item stays selected and the delegate hears of the selection
// again.
void CollectionView::tapItem(const IndexPath& path) {
    if (!m_allowsSelection) {
        return;
    }
    auto delegate = collectionDelegate();
    if (delegate && !delegate->collectionViewShouldHighlightItemAtIndexPath(*this, path)) {
        return;
    }
    auto cell = cellForItemAtIndexPath(path);
    if (cell) {
        cell->setHighlighted(true);
    }
    if (delegate) {
        delegate->collectionViewDidHighlightItemAtIndexPath(*this, path);
    }
    if (cell) {
        cell->setHighlighted(false);
    }
    if (delegate) {
        delegate->collectionViewDidUnhighlightItemAtIndexPath(*this, path);
    }
    if (m_allowsMultipleSelection && m_selected.count(path)) {
        if (!delegate || delegate->collectionViewShouldDeselectItemAtIndexPath(*this, path)) {
            deselectItemAtIndexPath(path, false);
            if (delegate) {
                delegate->collectionViewDidDeselectItemAtIndexPath(*this, path);
            }
        }
        return;
    }
    if (delegate && !delegate->collectionViewShouldSelectItemAtIndexPath(*this, path)) {
        return;
    }
    if (!m_allowsMultipleSelection) {
        // Done here, before selectItemAtIndexPath() would clear the same items silently, so that
        // the delegate learns of each one.
        for (const auto& old : std::set<IndexPath>(m_selected)) {
            if (old != path) {
                deselectItemAtIndexPath(old, false);
                if (delegate) {
                    delegate->collectionViewDidDeselectItemAtIndexPath(*this, old);
                }
            }
        }
    }
    selectItemAtIndexPath(path, false);
    if (delegate) {
        delegate->collectionViewDidSelectItemAtIndexPath(*this, path);
    }
}

// Updates

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    // Counts nested batches: inserts, deletes and reloads are only collected while it is above
    // zero, and the outermost batch applies them together.
    ++m_batchDepth;
    try {
        if (updates) {
            updates();
        }
    } catch (...) {
        // Without this, a throwing block would leave the depth above zero and later updates would
        // never be applied.
        --m_batchDepth;
        throw;
    }
    if (--m_batchDepth == 0) {
        applyUpdates();
    }
    if (completion) {
        // The completion runs later on the main queue, not before this method returns, and is
        // given true.
        DispatchQueue::main().after(kAnimationDuration, [completion = std::move(completion)] { completion(true); });
    }
}

void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    m_inserted.insert(paths.begin(), paths.end());
    if (m_batchDepth == 0) {
        applyUpdates();
    }
}

void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    m_deleted.insert(paths.begin(), paths.end());
    if (m_batchDepth == 0) {
        applyUpdates();
    }
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    m_reloaded.insert(paths.begin(), paths.end());
    if (m_batchDepth == 0) {
        applyUpdates();
    }
}

void CollectionView::applyUpdates() {
    auto inserted = std::exchange(m_inserted, {});
    auto deleted = std::exchange(m_deleted, {});
    auto reloaded = std::exchange(m_reloaded, {});
    // Taken before prepare(), which overwrites m_counts. Deleted and reloaded paths refer to these
    // old positions, inserted paths to the new ones.
    auto oldCounts = m_counts;
    prepare();
    // Survivors keep their order: the k-th kept old item is the k-th new item not inserted.
    std::map<IndexPath, IndexPath> moved;
    // With 4 old items, a delete at 1 and an insert at 0, the kept items are 0, 2, 3 and the new
    // places not inserted are 1, 2, 3, so 0 moves to 1 while 2 and 3 stay.
    for (long section = 0; section < static_cast<long>(oldCounts.size()); ++section) {
        std::vector<long> kept;
        for (long item = 0; item < oldCounts[section]; ++item) {
            if (!deleted.count({section, item})) {
                kept.push_back(item);
            }
        }
        std::vector<long> fresh;
        for (long item = 0; item < numberOfItemsInSection(section); ++item) {
            if (!inserted.count({section, item})) {
                fresh.push_back(item);
            }
        }
        // The data source must already reflect the change: one more item than the updates explain
        // makes the two lists differ. A section that no longer exists is exempt, and its items are
        // not mapped.
        ZK_ASSERT(section >= numberOfSections() || kept.size() == fresh.size(),
                  "Invalid update: invalid number of items in section " + std::to_string(section));
        for (size_t i = 0; i < kept.size() && i < fresh.size(); ++i) {
            moved[{section, kept[i]}] = {section, fresh[i]};
        }
    }
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible;
    for (const auto& [path, cell] : m_visible) {
        auto to = moved.find(path);
        // Cells of deleted and reloaded items go to the pool, and tile() requests fresh ones where
        // needed.
        if (to == moved.end() || reloaded.count(path)) {
            m_pool.enqueue(cell);
        } else {
            visible[to->second] = cell;
        }
    }
    m_visible = std::move(visible);
    std::set<IndexPath> selected;
    // Reloaded items are still in the map, so they stay selected, while deleted ones drop out.
    for (const auto& path : m_selected) {
        if (auto to = moved.find(path); to != moved.end()) {
            selected.insert(to->second);
        }
    }
    m_selected = std::move(selected);
    // Moves the surviving cells to their new frames and fills the gaps.
    tile();
}

}  // namespace plat::ui
