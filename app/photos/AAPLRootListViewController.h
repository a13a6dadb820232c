#pragma once
// The Photos-framework picker's first screen: "All Photos" and the user's albums. Choosing one
// opens the grid with the list it remembers as fetchResults; a tap in the grid closes the picker
// and reports that list and the tapped position. It keeps its album list up to date with library
// changes (read on the main queue). On phones a Cancel button closes the picker and reports the
// cancel; "New Album" asks for a name and makes the album. Its fields are used on the main queue
// only.

#include "app/photos/RXImagePickerControllerDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AAPLRootListViewController : public plat::ui::ViewController,
                                   public plat::ui::TableViewDataSource,
                                   public plat::ui::TableViewDelegate,
                                   public plat::media::PhotoLibraryChangeObserver {
public:
    using Collections = plat::media::FetchResult<plat::media::AssetCollection>;
    using Assets = plat::media::FetchResult<plat::media::PhotoAsset>;

    static std::shared_ptr<AAPLRootListViewController> create();
    ~AAPLRootListViewController() override;

    // The table, with the "AllPhotosCell" and "CollectionCell" prototypes.
    void loadView() override;
    // Fetches the albums, observes the library and the picker's notifications, adds Cancel on phones.
    void awakeFromNib() override;
    std::shared_ptr<plat::ui::TableView> tableView();

    std::shared_ptr<RXImagePickerControllerDelegate> pickerDelegate() const { return m_pickerDelegate.lock(); }
    void setPickerDelegate(std::weak_ptr<RXImagePickerControllerDelegate> delegate) {
        m_pickerDelegate = std::move(delegate);
    }
    const std::vector<Collections>& collectionsFetchResults() const { return m_collectionsFetchResults; }
    void setCollectionsFetchResults(std::vector<Collections> results) {
        m_collectionsFetchResults = std::move(results);
    }
    const std::vector<std::string>& collectionsLocalizedTitles() const { return m_collectionsLocalizedTitles; }
    const Assets& fetchResults() const { return m_fetchResults; }
    void setFetchResults(Assets results) { m_fetchResults = std::move(results); }

    void cancel();
    // Asks for the name of a new album.
    void handleAddButtonItem();

    long numberOfSectionsInTableView(plat::ui::TableView&) override;
    std::string tableViewTitleForHeaderInSection(plat::ui::TableView&, long section) override;
    long tableViewNumberOfRowsInSection(plat::ui::TableView&, long section) override;
    std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& table,
                                                                            const plat::ui::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& table, const plat::ui::IndexPath& path) override;
    // The sender is the chosen row's IndexPath.
    void prepareForSegue(plat::ui::StoryboardSegue& segue, const std::shared_ptr<void>& sender) override;

    void photoLibraryDidChange(const plat::media::PhotoLibraryChange& change) override;

private:
    void imageDidSelected(const plat::Notification& notification);
    void albumDidCancel();
    void applyChange(const plat::media::PhotoLibraryChange& change);

    std::weak_ptr<RXImagePickerControllerDelegate> m_pickerDelegate;
    std::vector<Collections> m_collectionsFetchResults;
    std::vector<std::string> m_collectionsLocalizedTitles;
    Assets m_fetchResults;
    std::function<Assets()> m_fetchAgain;  // the last segue's fetch
};
