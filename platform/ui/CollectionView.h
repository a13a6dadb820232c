#pragma once
// A scroll view of items placed by a flow layout. Like a table, it keeps cells only for items on
// screen, from classes registered by reuse identifier. A tap asks should-highlight (a refusal ends
// it: no highlight, no selection), highlights and unhighlights, then asks should-select (or
// should-deselect for a selected item under multiple selection). Batch updates move the cells of
// surviving items to their new index paths, so only inserted and reloaded items are asked for;
// their completion runs after ScrollView::kAnimationDuration.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace plat::ui {

class TapGestureRecognizer;

class CollectionView : public ScrollView {
public:
    static std::shared_ptr<CollectionView> create(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout);

    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout);
    void init() override;
    std::string className() const override { return "UICollectionView"; }

    const std::shared_ptr<CollectionViewFlowLayout>& collectionViewLayout() const { return m_layout; }
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { return m_collectionDelegate.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate);

    void registerClass(const std::string& identifier, std::function<std::shared_ptr<CollectionViewCell>()> make);
    // An unregistered identifier is a ProgrammingError.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                               const IndexPath& path);

    void reloadData();
    long numberOfSections() const { return static_cast<long>(m_counts.size()); }
    long numberOfItemsInSection(long section) const;
    std::vector<IndexPath> indexPathsForElementsInRect(const Rect& rect);
    std::optional<IndexPath> indexPathForItemAtPoint(const Point& point);
    Rect frameForItemAtIndexPath(const IndexPath& path);
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& path);
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    void scrollToItemAtIndexPath(const IndexPath& path, bool animated);

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    // By code: no delegate messages.
    void selectItemAtIndexPath(const std::optional<IndexPath>& path, bool animated);
    void deselectItemAtIndexPath(const IndexPath& path, bool animated);
    std::vector<IndexPath> indexPathsForSelectedItems() const { return {m_selected.begin(), m_selected.end()}; }

    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths);

    // What a finger's tap on an item does.
    void tapItem(const IndexPath& path);

    void layoutSubviews() override;

protected:
    void contentOffsetDidChange() override;

private:
    void prepare();
    void tile();
    void applyUpdates();

    std::shared_ptr<CollectionViewFlowLayout> m_layout;
    std::weak_ptr<CollectionViewDataSource> m_dataSource;
    std::weak_ptr<CollectionViewDelegate> m_collectionDelegate;
    ReusePool<CollectionViewCell> m_pool;
    std::vector<long> m_counts;  // items per section, as last read
    bool m_prepared = false;
    Size m_preparedFor;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> m_visible;
    std::set<IndexPath> m_selected;
    bool m_allowsSelection = true;
    bool m_allowsMultipleSelection = false;
    int m_batchDepth = 0;
    std::set<IndexPath> m_inserted;
    std::set<IndexPath> m_deleted;
    std::set<IndexPath> m_reloaded;
    std::shared_ptr<TapGestureRecognizer> m_tap;
};

}  // namespace plat::ui
