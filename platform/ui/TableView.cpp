/*
 * Lays out a scrolling list of sectioned rows and keeps cells only for the rows that meet the
 * visible bounds. measure() asks the data source and delegate for counts, titles and heights and
 * turns them into absolute tops in content coordinates. tile() then compares those tops with the
 * bounds, returns cells that left to the reuse pool and asks the data source for the missing ones.
 * Setters that affect geometry only clear m_measured and request layout, so the next tile()
 * measures again. Row edits go through remeasure(), which expects the data source to hold the new
 * rows already.
 */
#include "platform/ui/TableView.h"

#include "platform/core/Assert.h"
#include "platform/ui/Create.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>

namespace plat::ui {

namespace {
// Used only when a section has a title and the delegate is absent or answers with a negative
// height.
constexpr double kTitledHeaderHeight = 28;
constexpr double kHeaderTitleInset = 15;
constexpr Color kGroupedBackground{0.94, 0.94, 0.96, 1};

// A grey band with the section's title.
std::shared_ptr<View> makeTableHeaderView(const Rect& frame, const std::string& title) {
    auto band = View::create(frame);
    band->setBackgroundColor(Color{0.97, 0.97, 0.97, 1});
    // The inset applies on both sides, so a band 320 wide gets a label 290 wide. A band 20 wide
    // would give -10, which the max turns into 0.
    auto label =
        Label::create(Rect(kHeaderTitleInset, 0, std::max(0.0, frame.width() - 2 * kHeaderTitleInset), frame.height()));
    label->setFont(Font::boldSystemFontOfSize(15));
    label->setTextColor(Color{0.3, 0.3, 0.3, 1});
    label->setText(title);
    band->addSubview(label);
    return band;
}
}  // namespace

std::shared_ptr<TableView> TableView::create(const Rect& frame, TableViewStyle style) {
    return ui::create<TableView>(frame, style);
}

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), m_style(style) {}

// The recognizer is built here and not in the constructor because shared_from_this() needs a
// shared_ptr that already owns the table.
void TableView::init() {
    ScrollView::init();
    // A plain table is white, a grouped one light grey, until the screen chooses.
    setBackgroundColor(m_style == TableViewStyle::Grouped ? kGroupedBackground : Color::whiteColor());
    setAlwaysBounceVertical(true);
    // The table owns the recognizer and the recognizer owns this closure, so a strong pointer here
    // would form a cycle and the table would never be freed.
    std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
    m_tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& tap) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // Taps on a header band, the footer or empty space give no path and are ignored.
        if (auto path = self->indexPathForRowAtPoint(tap.locationInView(self.get()))) {
            self->tapRow(*path);
        }
    });
    // Touches still reach the views inside a cell, such as buttons, when the tap is recognized.
    m_tap->setCancelsTouchesInView(false);
    addGestureRecognizer(m_tap);
}

// The table holds the source weakly, so the caller must keep it alive. Nothing is read from it
// here; the next tile() measures with it.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    m_dataSource = std::move(dataSource);
    m_measured = false;
    setNeedsLayout();
}

// The same object serves two roles: the table asks it about rows and the base class gets it as the
// scroll delegate.
void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& delegate) {
    m_tableDelegate = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setRowHeight(double height) {
    m_rowHeight = height;
    m_measured = false;
    setNeedsLayout();
}

// The old footer must leave the view tree before the pointer is replaced, since nothing else here
// would remove it. Its height is part of the content height, hence the new measurement.
void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (m_tableFooterView) {
        m_tableFooterView->removeFromSuperview();
    }
    m_tableFooterView = std::move(view);
    if (m_tableFooterView) {
        addSubview(m_tableFooterView);
    }
    m_measured = false;
    setNeedsLayout();
}

// Cells

void TableView::registerCell(const std::string& identifier, ReusePool<TableViewCell>::Factory factory) {
    m_pool.registerFactory(identifier, std::move(factory));
}

void TableView::registerCellStyle(const std::string& identifier, TableViewCellStyle style,
                                  std::function<void(TableViewCell&)> build) {
    // The closure keeps its own copies of the style and build, as it runs long after this call
    // returns. An empty build is allowed and gives a plain cell of the style.
    m_pool.registerFactory(identifier, [style, build](const std::string& id) {
        auto cell = TableViewCell::create(style, id);
        if (build) {
            build(*cell);
        }
        return cell;
    });
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    return m_pool.dequeue(identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                            const IndexPath&) {
    return m_pool.dequeueRegistered(identifier);
}

// Measuring and placing rows

void TableView::measure() {
    // Set before the data source and delegate are called, so a tile() reached from one of those
    // calls does not start measuring again.
    m_measured = true;
    m_tops.clear();
    m_heights.clear();
    m_headerSpots.clear();
    // tileHeaders() keeps a band whose frame is unchanged and does not compare titles, so old
    // bands are dropped here or they could go on showing an old title.
    for (const auto& [section, header] : m_headerViews) {
        header->removeFromSuperview();
    }
    m_headerViews.clear();
    auto source = dataSource();
    auto delegate = tableDelegate();
    long sections = source ? source->numberOfSectionsInTableView(*this) : 0;
    double y = 0;
    for (long section = 0; section < sections; ++section) {
        auto title = source->tableViewTitleForHeaderInSection(*this, section);
        double header = delegate ? delegate->tableViewHeightForHeaderInSection(*this, section) : -1;
        // A negative height means no opinion: a titled section gets the standard height and an
        // untitled one gets none. A height of zero or more is taken as given, even without a
        // title, and then leaves a gap with no band.
        if (header < 0) {
            header = title.empty() ? 0 : kTitledHeaderHeight;
        }
        // The title is moved away here, so the emptiness test above has to come first.
        m_headerSpots.push_back({y, header, std::move(title)});
        y += header;
        long rows = std::max(0L, source->tableViewNumberOfRowsInSection(*this, section));
        m_tops.emplace_back();
        m_heights.emplace_back();
        for (long row = 0; row < rows; ++row) {
            double height = delegate ? delegate->tableViewHeightForRowAtIndexPath(*this, {section, row}) : -1;
            // As with headers, a negative answer falls back to the table's own row height, while 0
            // is kept and gives a row of no height.
            height = height < 0 ? m_rowHeight : height;
            m_tops.back().push_back(y);
            m_heights.back().push_back(height);
            y += height;
        }
    }
    // The footer keeps its own height; only its position and width are set by the table.
    if (m_tableFooterView) {
        m_tableFooterView->setFrame({0, y, bounds().width(), m_tableFooterView->frame().height()});
        y += m_tableFooterView->frame().height();
    }
    setContentSize({bounds().width(), y});
}

// Counts come from the last measurement, not from the data source, which lets the edit methods
// compare the state before a change with the one after it. The list is empty if nothing was
// measured yet.
std::vector<long> TableView::rowCounts() const {
    std::vector<long> counts;
    for (const auto& tops : m_tops) {
        counts.push_back(static_cast<long>(tops.size()));
    }
    return counts;
}

// A section out of range counts as having no rows, so callers can pass an unchecked section.
long TableView::numberOfRowsInSection(long section) const {
    return section >= 0 && section < numberOfSections() ? static_cast<long>(m_tops[section].size()) : 0;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& path) const {
    // This one test covers a bad section too, because its row count is 0, and it keeps the lookups
    // below within range.
    if (path.row < 0 || path.row >= numberOfRowsInSection(path.section)) {
        return {};
    }
    return Rect(0, m_tops[path.section][path.row], bounds().width(), m_heights[path.section][path.row]);
}

// Tests rows in order and returns the first that contains the point, which is in content
// coordinates like the stored tops.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(const Point& point) const {
    for (long section = 0; section < numberOfSections(); ++section) {
        for (long row = 0; row < numberOfRowsInSection(section); ++row) {
            if (rectForRowAtIndexPath({section, row}).contains(point)) {
                return IndexPath{section, row};
            }
        }
    }
    return std::nullopt;
}

// Has to run before rows are counted again: m_visible is keyed by index path, and after a change
// the same path may mean another row.
void TableView::recycleAll() {
    for (const auto& [path, cell] : m_visible) {
        m_pool.enqueue(cell);
    }
    m_visible.clear();
}

// Cells that left the bounds are given back first, so the data source can dequeue them for rows
// that appear in the same pass. Rows that stay visible keep their cell and are not asked for
// again.
void TableView::tile() {
    if (!m_measured) {
        measure();
    }
    const Rect& visible = bounds();
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (rectForRowAtIndexPath(it->first).intersects(visible)) {
            ++it;
        } else {
            m_pool.enqueue(it->second);
            it = m_visible.erase(it);
        }
    }
    tileHeaders(visible);
    // Without a source no new cells can be made, but cells off screen and header bands have been
    // dealt with by now.
    auto source = dataSource();
    if (!source) {
        return;
    }
    for (long section = 0; section < numberOfSections(); ++section) {
        for (long row = 0; row < numberOfRowsInSection(section); ++row) {
            IndexPath path{section, row};
            Rect rect = rectForRowAtIndexPath(path);
            if (!rect.intersects(visible)) {
                continue;
            }
            // The lookup adds an empty entry for a row without a cell, so a null here means the
            // row has just come into view.
            auto& cell = m_visible[path];
            if (!cell) {
                cell = source->tableViewCellForRowAtIndexPath(*this, path);
                ZK_ASSERT(cell, "UITableView dataSource must return a cell from tableView:cellForRowAtIndexPath:");
                // A reused cell may carry the state of its former row, so selection and editing
                // are set again from the table's own records.
                cell->setSelected(m_selected.count(path) > 0);
                cell->setEditing(m_editing);
                auto delegate = tableDelegate();
                cell->setShouldIndentWhileEditing(
                    !delegate || delegate->tableViewShouldIndentWhileEditingRowAtIndexPath(*this, path));
                // Index 0 puts the cell below the header bands and the footer, which are added on
                // top.
                insertSubview(cell, 0);
                if (m_backgroundView) {
                    insertSubview(m_backgroundView, 0);  // stays behind every row
                }
                if (delegate) {
                    delegate->tableViewWillDisplayCellForRowAtIndexPath(*this, cell, path);
                }
            }
            // Also reached for cells that stayed, so a new row height or table width moves them
            // without asking the data source again.
            if (!(cell->frame() == rect)) {
                cell->setFrame(rect);
            }
        }
    }
}

// Makes bands match the measured spots: a band is removed once it leaves the bounds, kept if its
// frame is still right, and otherwise built anew.
void TableView::tileHeaders(const Rect& visible) {
    for (long section = 0; section < static_cast<long>(m_headerSpots.size()); ++section) {
        const auto& spot = m_headerSpots[static_cast<size_t>(section)];
        const Rect rect(0, spot.top, bounds().width(), spot.height);
        const bool shown = !spot.title.empty() && spot.height > 0 && rect.intersects(visible);
        auto found = m_headerViews.find(section);
        if (!shown) {
            if (found != m_headerViews.end()) {
                found->second->removeFromSuperview();
                m_headerViews.erase(found);
            }
            continue;
        }
        if (found != m_headerViews.end() && found->second->frame() == rect) {
            continue;
        }
        if (found != m_headerViews.end()) {
            found->second->removeFromSuperview();  // the title's width follows the table's
        }
        auto header = makeTableHeaderView(rect, spot.title);
        addSubview(header);
        m_headerViews[section] = header;
    }
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    placeBackgroundView();
    tile();
}

// Scrolling shifts the bounds, so the background has to follow them to appear still, and rows are
// tiled at once without waiting for a layout pass.
void TableView::contentOffsetDidChange() {
    placeBackgroundView();
    tile();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (m_backgroundView) {
        m_backgroundView->removeFromSuperview();
    }
    m_backgroundView = std::move(view);
    if (m_backgroundView) {
        insertSubview(m_backgroundView, 0);
        placeBackgroundView();
    }
}

void TableView::placeBackgroundView() {
    if (m_backgroundView) {
        m_backgroundView->setFrame(bounds());
    }
}

// Giving back each cell forces the data source to be asked for all visible rows. The selection is
// cleared before tile(), which copies it into the new cells; the delegate is not told.
void TableView::reloadData() {
    recycleAll();
    m_selected.clear();
    measure();
    tile();
}

// Tiles first so the answer fits the current offset and data. The map's order makes the paths
// ascend, and visibleCells() follows the same order.
std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    tile();
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : m_visible) {
        paths.push_back(path);
    }
    return paths;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    tile();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [path, cell] : m_visible) {
        cells.push_back(cell);
    }
    return cells;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& path) {
    tile();
    auto found = m_visible.find(path);
    return found == m_visible.end() ? nullptr : found->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const std::shared_ptr<TableViewCell>& cell) const {
    for (const auto& [path, shown] : m_visible) {
        if (shown == cell) {
            return path;
        }
    }
    return std::nullopt;
}

// Computes the wanted offset from the measured row, then keeps it within the scrollable range.
// None scrolls through scrollRectToVisible() instead of picking an edge.
void TableView::scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated) {
    Rect rect = rectForRowAtIndexPath(path);
    double height = bounds().height();
    double y = contentOffset().y;
    switch (position) {
        case TableViewScrollPosition::Top:
            y = rect.y();
            break;
        case TableViewScrollPosition::Middle:
            y = rect.midY() - height / 2;
            break;
        case TableViewScrollPosition::Bottom:
            y = rect.maxY() - height;
            break;
        case TableViewScrollPosition::None:
            scrollRectToVisible(rect, animated);
            return;
    }
    double top = -contentInset().top;
    // With content 1000 high, a table of 400 and no insets, the last offset is 600, so a row at
    // 900 asked to the top stops at 600. The max handles content shorter than the table, as
    // std::clamp needs its lower bound not to exceed the upper.
    double bottom = std::max(top, contentSize().height + contentInset().bottom - height);
    setContentOffset({contentOffset().x, std::clamp(y, top, bottom)}, animated);
}

// Selection

bool TableView::multipleSelection() const {
    return m_editing ? m_allowsMultipleSelectionDuringEditing : m_allowsMultipleSelection;
}

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated,
                                     TableViewScrollPosition position) {
    // Loops over a copy because deselecting erases from m_selected. A null path clears the
    // selection even when several rows may be selected.
    if (!multipleSelection() || !path) {
        for (const auto& old : std::set<IndexPath>(m_selected)) {
            deselectRowAtIndexPath(old, animated);
        }
    }
    if (!path || path->row < 0 || path->row >= numberOfRowsInSection(path->section)) {
        return;
    }
    m_selected.insert(*path);
    if (auto found = m_visible.find(*path); found != m_visible.end()) {
        found->second->setSelected(true, animated);
    }
    if (position != TableViewScrollPosition::None) {
        scrollToRowAtIndexPath(*path, position, animated);
    }
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated) {
    m_selected.erase(path);
    if (auto found = m_visible.find(path); found != m_visible.end()) {
        found->second->setSelected(false, animated);
    }
}

// With several rows selected this is the lowest path, not the latest one chosen.
std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    return m_selected.empty() ? std::nullopt : std::optional<IndexPath>(*m_selected.begin());
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
    return {m_selected.begin(), m_selected.end()};
}

void TableView::tapRow(const IndexPath& path) {
    // While editing, taps select only if multiple selection during editing is allowed;
    // m_allowsSelection is not looked at then.
    if (!(m_editing ? m_allowsMultipleSelectionDuringEditing : m_allowsSelection)) {
        return;
    }
    auto delegate = tableDelegate();
    if (multipleSelection() && m_selected.count(path)) {
        deselectRowAtIndexPath(path, false);
        if (delegate) {
            delegate->tableViewDidDeselectRowAtIndexPath(*this, path);
        }
        return;
    }
    // The delegate may let the row through, name another row to select in its place, or return
    // nothing to cancel. Without a delegate the tapped row is used.
    auto target = delegate ? delegate->tableViewWillSelectRowAtIndexPath(*this, path) : std::optional(path);
    if (!target) {
        return;
    }
    if (!multipleSelection()) {
        // Done here although selectRowAtIndexPath() clears old rows too, because that method sends
        // no delegate messages. The target is skipped, so tapping the selected row again reports
        // no deselection.
        for (const auto& old : std::set<IndexPath>(m_selected)) {
            if (old != *target) {
                deselectRowAtIndexPath(old, false);
                if (delegate) {
                    delegate->tableViewDidDeselectRowAtIndexPath(*this, old);
                }
            }
        }
    }
    selectRowAtIndexPath(*target, false, TableViewScrollPosition::None);
    if (delegate) {
        delegate->tableViewDidSelectRowAtIndexPath(*this, *target);
    }
}

// Editing

void TableView::setEditing(bool editing, bool animated) {
    if (editing == m_editing) {
        return;
    }
    m_editing = editing;
    m_selected.clear();
    for (const auto& [path, cell] : m_visible) {
        cell->setSelected(false);
        cell->setEditing(editing, animated);
    }
}

// Reads the rows again after an edit and checks each section against the count the edit should
// have produced. Only sections present both before and after are compared.
void TableView::remeasure(const std::vector<long>& expectedCounts) {
    recycleAll();
    measure();
    auto counts = rowCounts();
    for (size_t section = 0; section < counts.size() && section < expectedCounts.size(); ++section) {
        ZK_ASSERT(counts[section] == expectedCounts[section],
                  "Invalid update: invalid number of rows in section " + std::to_string(section));
    }
    tile();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    auto expected = rowCounts();
    // A set, so a path listed twice lowers the expected count only once.
    std::set<IndexPath> gone(paths.begin(), paths.end());
    std::set<IndexPath> kept;
    for (const auto& path : m_selected) {
        if (gone.count(path)) {
            continue;
        }
        // A selected row moves up by the number of deleted rows above it in its section: with rows
        // 1 and 3 gone, row 5 becomes row 3.
        long shift = std::count_if(gone.begin(), gone.end(),
                                   [&](const IndexPath& g) { return g.section == path.section && g.row < path.row; });
        kept.insert({path.section, path.row - shift});
    }
    for (const auto& path : gone) {
        if (path.section >= 0 && path.section < static_cast<long>(expected.size())) {
            --expected[path.section];
        }
    }
    // Must be in place before remeasure(), whose tile() reads it to mark the new cells.
    m_selected = kept;
    remeasure(expected);
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    auto expected = rowCounts();
    std::set<IndexPath> added(paths.begin(), paths.end());
    std::set<IndexPath> kept;
    for (auto path : m_selected) {
        // Inserted paths are final positions, and the set yields them in ascending order, so each
        // test sees the row as already shifted. Selected row 2 with inserts at 0, 2 and 3 goes to
        // 3, 4 and then 5.
        for (const auto& a : added) {
            if (a.section == path.section && a.row <= path.row) {
                ++path.row;
            }
        }
        kept.insert(path);
    }
    for (const auto& path : added) {
        if (path.section >= 0 && path.section < static_cast<long>(expected.size())) {
            ++expected[path.section];
        }
    }
    m_selected = kept;
    remeasure(expected);
}

// Dropping the entry is enough to make tile() ask for a new cell. Rows off screen have no cell and
// need no work.
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    for (const auto& path : paths) {
        if (auto found = m_visible.find(path); found != m_visible.end()) {
            m_pool.enqueue(found->second);
            m_visible.erase(found);
        }
    }
    tile();
}

void TableView::moveRowAtIndexPath(const IndexPath& from, const IndexPath& to) {
    bool wasSelected = m_selected.erase(from) > 0;
    deleteRowsAtIndexPaths({}, TableViewRowAnimation::None);  // re-reads the rows
    if (wasSelected) {
        m_selected.insert(to);
    }
}

// Only passes the request on; the table removes no row by itself, so the source changes its data
// and then calls the matching update method.
void TableView::commitEditingStyle(TableViewCellEditingStyle style, const IndexPath& path) {
    auto source = dataSource();
    if (source && source->tableViewCanEditRowAtIndexPath(*this, path)) {
        source->tableViewCommitEditingStyleForRowAtIndexPath(*this, style, path);
    }
}

void TableView::moveRowByUser(const IndexPath& from, const IndexPath& to) {
    auto source = dataSource();
    if (source && source->tableViewCanMoveRowAtIndexPath(*this, from)) {
        // The source moves its data first because the next call reads the rows from it again.
        source->tableViewMoveRowAtIndexPathToIndexPath(*this, from, to);
        moveRowAtIndexPath(from, to);
    }
}

}  // namespace plat::ui
