#pragma once
// A settings screen described in code: sections of switch rows bound to user-default keys (an
// absent key reads off; a flip writes the new value at once) and read-only rows showing a key's
// text. The rows read the defaults again each time the screen appears.

#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

struct SettingsRow {
    enum class Kind { Switch, Value };
    Kind kind = Kind::Switch;
    std::string title;
    std::string key;
};

struct SettingsSection {
    std::string title;
    std::vector<SettingsRow> rows;
};

class SettingsViewController : public ViewController, public TableViewDataSource {
public:
    static std::shared_ptr<SettingsViewController> create(std::vector<SettingsSection> sections);
    explicit SettingsViewController(std::vector<SettingsSection> sections) : m_sections(std::move(sections)) {}

    void loadView() override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<TableView>& tableView() const { return m_tableView; }
    // The switch of a shown switch row, or null.
    std::shared_ptr<Switch> switchForKey(const std::string& key);

    long numberOfSectionsInTableView(TableView& tableView) override;
    long tableViewNumberOfRowsInSection(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tableView, const IndexPath& path) override;
    std::string tableViewTitleForHeaderInSection(TableView& tableView, long section) override;

private:
    std::vector<SettingsSection> m_sections;
    std::shared_ptr<TableView> m_tableView;
    std::map<const Control*, std::string> m_switchKeys;  // the key each switch cell shows now
};

}  // namespace plat::ui
