#pragma once
// A scroll view of rows in sections. Cells exist only for rows on screen: rows that scroll away
// give their cells back for reuse, and cellForRowAtIndexPath is null for them. Cells come from
// prototypes registered by reuse identifier. A tap on a row asks will-select, then selects it
// (single selection deselects the old row first, telling the delegate) and tells did-select; with
// multiple selection a tap on a selected row deselects it. Selected rows read in ascending order.
// A section with a header title shows it in a grey band above its rows.
// The table is white (grouped: light grey) until its screen gives it another background.

#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace plat::ui {

enum class TableViewStyle { Plain, Grouped };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

class RefreshControl;
class TapGestureRecognizer;

class TableView : public ScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;
    static std::shared_ptr<TableView> create(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);

    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    void init() override;
    std::string className() const override { return "UITableView"; }

    TableViewStyle style() const { return m_style; }
    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return m_tableDelegate.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const std::shared_ptr<TableViewDelegate>& delegate);
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    // A view below the last row, as wide as the table and as high as its own frame; hidden or not,
    // it adds its height to the content.
    const std::shared_ptr<View>& tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<View> view);

    // Prototypes: a factory, or a plain cell of a style (its tagged subviews added by `build`).
    void registerCell(const std::string& identifier, ReusePool<TableViewCell>::Factory factory);
    void registerCellStyle(const std::string& identifier, TableViewCellStyle style,
                           std::function<void(TableViewCell&)> build = {});
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // An unregistered identifier is a ProgrammingError.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                     const IndexPath& path);

    void reloadData();
    long numberOfSections() const { return static_cast<long>(m_tops.size()); }
    long numberOfRowsInSection(long section) const;
    Rect rectForRowAtIndexPath(const IndexPath& path) const;
    std::optional<IndexPath> indexPathForRowAtPoint(const Point& point) const;
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& path);
    std::optional<IndexPath> indexPathForCell(const std::shared_ptr<TableViewCell>& cell) const;
    void scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated);

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    bool allowsMultipleSelectionDuringEditing() const { return m_allowsMultipleSelectionDuringEditing; }
    void setAllowsMultipleSelectionDuringEditing(bool allows) { m_allowsMultipleSelectionDuringEditing = allows; }
    // By code: no delegate messages.
    void selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;

    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated = false);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void moveRowAtIndexPath(const IndexPath& from, const IndexPath& to);
    void beginUpdates() {}
    void endUpdates() {}

    // What a finger does: tap a row; confirm a row's delete button; drag a row's reorder handle.
    void tapRow(const IndexPath& path);
    void commitEditingStyle(TableViewCellEditingStyle style, const IndexPath& path);
    void moveRowByUser(const IndexPath& from, const IndexPath& to);

    void layoutSubviews() override;

    // Fills the visible area behind every row and stays put while the rows scroll; null for none.
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);

protected:
    void contentOffsetDidChange() override;

private:
    void placeBackgroundView();
    void measure();
    void tile();
    void tileHeaders(const Rect& visible);
    bool multipleSelection() const;
    void recycleAll();
    void remeasure(const std::vector<long>& expectedCounts);
    std::vector<long> rowCounts() const;

    TableViewStyle m_style;
    std::shared_ptr<View> m_backgroundView;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_tableDelegate;
    double m_rowHeight = kDefaultRowHeight;
    ReusePool<TableViewCell> m_pool;
    std::vector<std::vector<double>> m_tops;     // per section, each row's top
    std::vector<std::vector<double>> m_heights;  // per section, each row's height
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visible;
    struct HeaderSpot {
        double top = 0, height = 0;
        std::string title;
    };
    std::vector<HeaderSpot> m_headerSpots;                // per section
    std::map<long, std::shared_ptr<View>> m_headerViews;  // the titled headers on screen, by section
    std::set<IndexPath> m_selected;
    bool m_measured = false;
    bool m_allowsSelection = true;
    bool m_allowsMultipleSelection = false;
    bool m_allowsMultipleSelectionDuringEditing = false;
    bool m_editing = false;
    std::shared_ptr<TapGestureRecognizer> m_tap;
    std::shared_ptr<View> m_tableFooterView;
};

}  // namespace plat::ui
