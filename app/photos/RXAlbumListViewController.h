#pragma once
// The picker's first screen: the albums of the assets library that hold at least one asset, each
// with its photo count and poster, or one unselectable "No Photos" row. Refused access to the
// photos or to the location service shows an alert instead of the albums. On phones a Cancel
// button closes the picker and posts kRXAlbumListDidCancelNotification.

#include "platform/media/AssetsLibrary.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

class RXAlbumListViewController : public plat::ui::ViewController,
                                  public plat::ui::TableViewDataSource,
                                  public plat::ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 57;

    static std::shared_ptr<RXAlbumListViewController> create();

    void init() override;
    // The table from the nib "RXAlbumListViewController".
    void loadView() override;
    void viewDidLoad() override;
    std::shared_ptr<plat::ui::TableView> tableView();

    const std::vector<std::shared_ptr<plat::media::AssetsGroup>>& assetsGroups() const { return m_assetsGroups; }
    void cancel();

    long tableViewNumberOfRowsInSection(plat::ui::TableView&, long section) override;
    std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& table,
                                                                            const plat::ui::IndexPath& path) override;
    std::optional<plat::ui::IndexPath> tableViewWillSelectRowAtIndexPath(plat::ui::TableView&,
                                                                         const plat::ui::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& table, const plat::ui::IndexPath& path) override;

private:
    // Whether the photos and the location service may be read; shows the refusal when not.
    bool checkAccess();
    void showError(const std::string& title, const std::string& message);
    void enumerateGroups();

    std::vector<std::shared_ptr<plat::media::AssetsGroup>> m_assetsGroups;
};
