#pragma once
// The picker's first screen: one row per offered asset, named by its place in the library; the
// library's folders are read again each time the screen appears. A tap on a row picks that asset.

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

class ImagePickerController;

class ImagePickerAssetList : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit ImagePickerAssetList(std::weak_ptr<ImagePickerController> picker) : m_picker(std::move(picker)) {}

    void loadView() override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<TableView>& tableView() const { return m_tableView; }

    long tableViewNumberOfRowsInSection(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tableView, const IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& path) override;

private:
    std::weak_ptr<ImagePickerController> m_picker;
    std::shared_ptr<TableView> m_tableView;
    std::vector<std::string> m_identifiers;
};

}  // namespace plat::ui
