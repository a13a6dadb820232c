/*
 * Shows one album's photos as table rows of several thumbnails, opened at the end of the list.
 * Loading copies the album's photos into m_assets, gives the same list to the enclosing
 * RXImagePickerController and announces the album's URL. The scroll to the last row is put off to
 * a later turn of the main queue, and a loading flag shared by all grids tells viewWillAppear
 * whether that is still pending. Row count, cells and footer all derive from m_assets.
 */
#include "app/photos/RXThumbnailGridViewController.h"

#include "app/photos/RXAssetsCell.h"
#include "app/photos/RXCancelButton.h"
#include "app/photos/RXImagePickerController.h"
#include "app/photos/RXImagePickerControllerDelegate.h"
#include "app/photos/RXTableNib.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Create.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace {

const std::string kRXThumbnailGridNibName = "RXThumbnailGridViewController";
const std::string kRXThumbnailGridCellIdentifier = "Cell";
constexpr plat::ui::Size kRXThumbnailGridPreferredSize{320, 480};
constexpr double kRXThumbnailGridButtonFontSize = 18;

// Touched on the main thread only.
bool gRXThumbnailGridLoading = false;

}  // namespace

std::shared_ptr<RXThumbnailGridViewController> RXThumbnailGridViewController::create(
    std::weak_ptr<plat::media::AssetsGroup> assetsGroup) {
    auto grid = std::make_shared<RXThumbnailGridViewController>();
    // The album is stored before init and before the view loads, since viewDidLoad reads its name
    // and photos.
    grid->m_assetsGroup = std::move(assetsGroup);
    grid->init();
    return grid;
}

bool RXThumbnailGridViewController::isLoading() {
    return gRXThumbnailGridLoading;
}

void RXThumbnailGridViewController::init() {
    ViewController::init();
    setPreferredContentSize(kRXThumbnailGridPreferredSize);
}

void RXThumbnailGridViewController::loadView() {
    auto self = std::static_pointer_cast<RXThumbnailGridViewController>(shared_from_this());
    setView(RXTableFromNib(kRXThumbnailGridNibName, this, self, self, kRowHeight));
}

std::shared_ptr<plat::ui::TableView> RXThumbnailGridViewController::tableView() {
    return std::dynamic_pointer_cast<plat::ui::TableView>(view());
}

void RXThumbnailGridViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto table = tableView();
    if (auto group = assetsGroup()) {
        setTitle(group->name());
    }
    // Rows themselves are not selectable; a tap is meant for a single thumbnail inside them.
    table->setAllowsSelection(false);

    // Runs before reloadData below, so the table counts its rows from the photos just loaded.
    loadAssets();

    m_footerLabel = plat::ui::Label::create({0, 0, 320, 57});
    m_footerLabel->setTextAlignment(plat::TextAlignment::Center);
    m_footerLabel->setTextColor(plat::Color{0.5, 0.5, 0.5, 1});
    m_footerLabel->setFont(plat::Font::boldSystemFontOfSize(kRXThumbnailGridButtonFontSize));
    table->setTableFooterView(m_footerLabel);

    std::weak_ptr<RXThumbnailGridViewController> weak =
        std::static_pointer_cast<RXThumbnailGridViewController>(shared_from_this());
    RXAddCancelButtonOnPhones(*this, [weak] {
        if (auto self = weak.lock()) {
            self->dismissViewControllerAnimated(true);
        }
    });
    table->reloadData();
}

void RXThumbnailGridViewController::loadAssets() {
    gRXThumbnailGridLoading = true;
    m_assets.clear();
    auto group = assetsGroup();
    std::optional<plat::URL> url;
    if (group) {
        // With the album gone, the list stays empty and no URL is announced, and the grid simply
        // shows no rows.
        m_assets = group->assets();
        url = group->url();
    }
    if (auto picker = std::dynamic_pointer_cast<RXImagePickerController>(navigationController())) {
        // The picker needs this exact list: it finds a tapped photo's position by searching it.
        picker->setAssets(m_assets);
    }
    // The pointer refers to the local url and is valid only during the post, so observers must
    // copy the value.
    plat::NotificationCenter::defaultCenter().post(kRXThumbnailGridViewControllerAssetGroupDidChangeNotification,
                                                   url ? &*url : nullptr);
    std::weak_ptr<RXThumbnailGridViewController> weak =
        std::static_pointer_cast<RXThumbnailGridViewController>(shared_from_this());
    // Deferred so that viewDidLoad can finish and the table can reload before the scroll. If the
    // grid appears in the meantime, viewWillAppear sees the flag and puts up the progress HUD that
    // this block removes.
    plat::DispatchQueue::main().async([weak] {
        if (auto self = weak.lock()) {
            self->scrollToEnd();
            plat::ui::ProgressHUD::hideAllHUDsForView(self->view(), true);
        }
        // Stands outside the check on purpose: the flag is shared, and if a grid released early
        // left it set, the next one to appear could wait on a load that is over.
        gRXThumbnailGridLoading = false;
    });
}

void RXThumbnailGridViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (gRXThumbnailGridLoading) {
        plat::ui::ProgressHUD::showHUDAddedTo(view(), true);
    } else {
        // Nothing is pending, as when the grid appears again later, so it scrolls right away.
        scrollToEnd();
    }
}

void RXThumbnailGridViewController::scrollToEnd() {
    long rows = rowCount();
    // An empty album has no last row; without the check the path would point at row -1.
    if (rows > 0) {
        tableView()->scrollToRowAtIndexPath({0, rows - 1}, plat::ui::TableViewScrollPosition::Top, false);
    }
}

long RXThumbnailGridViewController::rowCount() const {
    auto count = static_cast<long>(m_assets.size());
    // Rounds up so that a partly filled row counts: at four per row, 8 photos give 2 rows and 9
    // give 2 + 1 = 3.
    return count / kThumbnailsPerRow + (count % kThumbnailsPerRow ? 1 : 0);
}

long RXThumbnailGridViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, long) {
    long rows = rowCount();
    // The table may ask for its count before viewDidLoad has made the footer. Afterwards each
    // count also refreshes the footer, so a reload keeps its text in step with the photos.
    if (m_footerLabel) {
        m_footerLabel->setHidden(rows < kRowsBeforeFooter);
        if (rows >= kRowsBeforeFooter) {
            std::string text = plat::localized("%lu photos");
            // The localized text carries a printf-style placeholder that is replaced by hand: with
            // 120 photos, "%lu photos" becomes "120 photos". A translation without it is shown as
            // it stands.
            if (auto at = text.find("%lu"); at != std::string::npos) {
                text.replace(at, 3, std::to_string(m_assets.size()));
            }
            m_footerLabel->setText(text);
        }
    }
    return rows;
}

std::shared_ptr<plat::ui::TableViewCell> RXThumbnailGridViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& table, const plat::ui::IndexPath& path) {
    std::vector<plat::media::PhotoAsset> row;
    auto count = static_cast<long>(m_assets.size());
    // The end is capped at the photo count, so the last row may be short: at four per row with 9
    // photos, row 2 runs from 8 up to 9 and takes one photo.
    for (long i = path.row * kThumbnailsPerRow; i < std::min(count, (path.row + 1) * kThumbnailsPerRow); ++i) {
        row.push_back(m_assets[static_cast<size_t>(i)]);
    }
    // The cast gives null when there is no cell to reuse, and the row then gets a new one.
    auto cell = std::dynamic_pointer_cast<RXAssetsCell>(
        table.dequeueReusableCellWithIdentifier(kRXThumbnailGridCellIdentifier));
    if (cell) {
        cell->setAssets(std::move(row));
    } else {
        cell = RXAssetsCell::create(std::move(row), kRXThumbnailGridCellIdentifier);
    }
    return cell;
}
