/*
 * Shows user defaults in a grouped table whose data source is the controller itself. loadView
 * registers one cell style per row kind, and the row callback fills a dequeued cell and records in
 * m_switchKeys which key its switch stands for. The handler on the switch looks that record up
 * when flipped, so a reused cell writes to the key of the row it shows now.
 */
#include "platform/ui/SettingsViewController.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Create.h"
#include "platform/ui/Label.h"

namespace plat::ui {

namespace {

constexpr int kSwitchTag = 1001;
const std::string kSwitchCell = "SettingsSwitchCell";
const std::string kValueCell = "SettingsValueCell";

}  // namespace

std::shared_ptr<SettingsViewController> SettingsViewController::create(std::vector<SettingsSection> sections) {
    return ui::create<SettingsViewController>(std::move(sections));
}

void SettingsViewController::loadView() {
    ViewController::loadView();
    auto v = ViewController::view();
    m_tableView = TableView::create(v->bounds(), TableViewStyle::Grouped);
    // The controller owns the table, so a strong capture in closures kept there would form a
    // cycle.
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_tableView->registerCellStyle(kSwitchCell, TableViewCellStyle::Default, [weak](TableViewCell& cell) {
        // In a cell 320 wide the switch starts at 259 and ends at 310, 10 points from the right
        // edge.
        auto toggle = Switch::create(Rect(cell.bounds().width() - 61, 6, 51, 31));
        toggle->setTag(kSwitchTag);
        toggle->addTarget(
            [weak](Control& control) {
                auto self = std::static_pointer_cast<SettingsViewController>(weak.lock());
                // With the controller gone the iterator is a mere placeholder; the next test
                // checks self first and never compares it.
                auto key = self ? self->m_switchKeys.find(&control) : decltype(self->m_switchKeys)::iterator{};
                if (self && key != self->m_switchKeys.end()) {
                    UserDefaults::standard().setBool(static_cast<Switch&>(control).isOn(), key->second);
                }
            },
            ControlEventValueChanged);
        cell.addSubview(toggle);
    });
    m_tableView->registerCellStyle(kValueCell, TableViewCellStyle::Value1);
    // shared_from_this() needs the controller to be held by a shared_ptr already, as create()
    // arranges.
    m_tableView->setDataSource(std::static_pointer_cast<SettingsViewController>(shared_from_this()));
    v->addSubview(m_tableView);
}

void SettingsViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    m_tableView->reloadData();
}

long SettingsViewController::numberOfSectionsInTableView(TableView&) {
    return static_cast<long>(m_sections.size());
}

long SettingsViewController::tableViewNumberOfRowsInSection(TableView&, long section) {
    return static_cast<long>(m_sections.at(section).rows.size());
}

std::string SettingsViewController::tableViewTitleForHeaderInSection(TableView&, long section) {
    return m_sections.at(section).title;
}

std::shared_ptr<TableViewCell> SettingsViewController::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                                      const IndexPath& path) {
    const auto& row = m_sections.at(path.section).rows.at(path.row);
    auto& defaults = UserDefaults::standard();
    bool isSwitch = row.kind == SettingsRow::Kind::Switch;
    // The identifier must match the row kind, because only kSwitchCell cells contain the tagged
    // switch fetched below.
    auto cell = tableView.dequeueReusableCellWithIdentifier(isSwitch ? kSwitchCell : kValueCell, path);
    cell->textLabel()->setText(row.title);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    if (!isSwitch) {
        // An absent key sets an empty text, which also clears what a reused cell showed before.
        cell->detailTextLabel()->setText(defaults.stringForKey(row.key).value_or(""));
        return cell;
    }
    auto toggle = std::static_pointer_cast<Switch>(cell->viewWithTag(kSwitchTag));
    // setOn sends no event, so filling a row does not write back to the defaults.
    toggle->setOn(defaults.boolForKey(row.key));
    // Keyed by the switch's address, so reuse for another row replaces the old key instead of
    // adding an entry.
    m_switchKeys[toggle.get()] = row.key;
    return cell;
}

std::shared_ptr<Switch> SettingsViewController::switchForKey(const std::string& key) {
    for (size_t s = 0; s < m_sections.size(); ++s) {
        for (size_t r = 0; r < m_sections[s].rows.size(); ++r) {
            // A value row with the same key is passed over, and the search goes on past a matching
            // switch row that has no cell at present.
            if (m_sections[s].rows[r].key != key || m_sections[s].rows[r].kind != SettingsRow::Kind::Switch) {
                continue;
            }
            IndexPath path{static_cast<long>(s), static_cast<long>(r)};
            if (auto cell = m_tableView ? m_tableView->cellForRowAtIndexPath(path) : nullptr) {
                return std::static_pointer_cast<Switch>(cell->viewWithTag(kSwitchTag));
            }
        }
    }
    return nullptr;
}

}  // namespace plat::ui
