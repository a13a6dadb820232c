#include "platform/ui/ImagePickerAssetList.h"

#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"

namespace plat::ui {

namespace {

const std::string kAssetCell = "ImagePickerAssetCell";

}  // namespace

void ImagePickerAssetList::loadView() {
    ViewController::loadView();
    auto v = ViewController::view();
    m_tableView = TableView::create(v->bounds());
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // The list fills the navigation controller's view: its rows start below the bar.
    m_tableView->setContentInset({NavigationBar::kHeight, 0, 0, 0});
    m_tableView->setContentOffset({0, -NavigationBar::kHeight});
    m_tableView->registerCellStyle(kAssetCell, TableViewCellStyle::Default);
    auto self = std::static_pointer_cast<ImagePickerAssetList>(shared_from_this());
    m_tableView->setDataSource(self);
    m_tableView->setDelegate(self);
    v->addSubview(m_tableView);
}

void ImagePickerAssetList::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // What was added to the library since it was last read is offered too.
    media::PhotoLibrary::sharedPhotoLibrary().rescan();
    m_identifiers.clear();
    if (auto picker = m_picker.lock()) {
        for (const auto& asset : picker->offeredAssets()) {
            m_identifiers.push_back(asset->localIdentifier);
        }
    }
    m_tableView->reloadData();
}

long ImagePickerAssetList::tableViewNumberOfRowsInSection(TableView&, long) {
    return static_cast<long>(m_identifiers.size());
}

std::shared_ptr<TableViewCell> ImagePickerAssetList::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                                    const IndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kAssetCell, path);
    cell->textLabel()->setText(m_identifiers.at(static_cast<size_t>(path.row)));
    return cell;
}

void ImagePickerAssetList::tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    // The list is the one shown: an asset gone since is not offered and nothing happens.
    const auto identifier = m_identifiers.at(static_cast<size_t>(path.row));
    if (auto picker = m_picker.lock()) {
        picker->pickAssetWithIdentifier(identifier);
    }
}

}  // namespace plat::ui
