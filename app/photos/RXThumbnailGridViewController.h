#pragma once
// One album's photos in rows of four thumbnails. Opening it reads the whole album (photos only),
// hands the list to the picker and posts the album's URL, then scrolls to the newest row. A
// process-wide flag tells whether an album is still being read; while it is set the grid shows a
// progress display. A footer counts the photos once there are five rows or more. On phones a
// Cancel button closes the picker without telling anyone.

#include "platform/media/AssetsLibrary.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

class RXThumbnailGridViewController : public plat::ui::ViewController,
                                      public plat::ui::TableViewDataSource,
                                      public plat::ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 79;
    static constexpr long kThumbnailsPerRow = 4;
    static constexpr long kRowsBeforeFooter = 5;

    static std::shared_ptr<RXThumbnailGridViewController> create(std::weak_ptr<plat::media::AssetsGroup> assetsGroup);

    void init() override;
    // The table from the nib "RXThumbnailGridViewController".
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::shared_ptr<plat::ui::TableView> tableView();

    std::shared_ptr<plat::media::AssetsGroup> assetsGroup() const { return m_assetsGroup.lock(); }
    void setAssetsGroup(std::weak_ptr<plat::media::AssetsGroup> group) { m_assetsGroup = std::move(group); }
    const std::vector<plat::media::PhotoAsset>& assets() const { return m_assets; }
    const std::shared_ptr<plat::ui::Label>& footerLabel() const { return m_footerLabel; }
    // Set while an album is being read, in any grid.
    static bool isLoading();

    long tableViewNumberOfRowsInSection(plat::ui::TableView&, long section) override;
    std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& table,
                                                                            const plat::ui::IndexPath& path) override;

private:
    void loadAssets();
    void scrollToEnd();
    long rowCount() const;

    std::weak_ptr<plat::media::AssetsGroup> m_assetsGroup;
    std::vector<plat::media::PhotoAsset> m_assets;
    std::shared_ptr<plat::ui::Label> m_footerLabel;
};
