#pragma once
// The "Dropbox" screen: links the user's account, walks every folder of it into nine lists by kind
// (root files first, the full path as detail text), keeps a mirror of the files the user opened
// under Application Support (with the revision of each copy in a property list beside the mirror)
// and thumbnails of the images under Caches, and opens a tapped file in the screen that sends it:
// the document viewer, the photo viewer, or the media player streaming a video. Paths from the
// service are used locally only when they name a place under their root; other entries are not
// listed. Without the app's key the service is off: the screen says so and links nothing. Main
// thread throughout.

#include "app/documents/ZKDocListViewController.h"
#include "app/documents/ZKDropboxFileDownloaderDelegate.h"
#include "app/media/ZKMediaPlayerViewControllerDelegate.h"
#include "app/shell/ZKBaseTableViewControllerInTabbarController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/services/DropboxRestClient.h"
#include "platform/ui/BarButtonItem.h"

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class ZKDropboxFileDownloader;

class ZKDropboxDocListViewController : public ZKBaseTableViewControllerInTabbarController,
                                       public plat::services::DropboxRestClientDelegate,
                                       public ZKDropboxFileDownloaderDelegate,
                                       public ZKMediaPlayerViewControllerDelegate {
public:
    using Metadata = plat::services::DropboxMetadata;
    using EntryList = std::vector<Metadata>;

    inline static const std::string kStoryboardIdentifier = "dropboxDocListViewController";
    inline static const std::string kMirrorFolderName = "RootMirror";
    inline static const std::string kTabImageName = "TabDropbox";
    static constexpr long kSectionCount = 9;
    static constexpr long kImageSection = 7;
    static constexpr long kVideoSection = 8;

    using SectionLook = ZKDocListViewController::SectionLook;
    static const std::array<SectionLook, kSectionCount>& sectionLooks();

    // Registers the storyboard "dropboxDocListViewController" once.
    static void registerStoryboard();

    ~ZKDropboxDocListViewController() override;
    void init() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didEnterBackground() override;
    bool conformsToViewControllerBaseCapability() const override { return true; }
    Items rightItems() override;

    // Requests through the shared session.
    std::shared_ptr<plat::services::DropboxRestClient> restClient();
    const std::optional<plat::services::DropboxAccountInfo>& accountInfo() const { return m_accountInfo; }
    const std::optional<plat::Value>& localRevDict() const { return m_localRevDict; }
    const std::optional<std::string>& filesHash() const { return m_filesHash; }
    const std::set<std::string>& directorySet() const { return m_directorySet; }
    const std::map<std::string, std::shared_ptr<ZKDropboxFileDownloader>>& downloadsInProgress() const {
        return m_downloadsInProgress;
    }
    const EntryList& listForSection(long section) const;
    const std::shared_ptr<plat::ui::BarButtonItem>& settingButtonItem() const { return m_settingButtonItem; }

    // Whether the service has its key; without it the screen says it is not set up and starts
    // nothing.
    static bool isSetUp();
    void toggleSettingView();
    void linkDropbox();
    void unlinkDropbox();
    void reloadMetaData();
    void clearAll();
    void cancelAllDropboxDownload();
    void loadImagesForOnscreenRows();

    // Local places; nothing for a path that would not stay under its root.
    static std::optional<std::filesystem::path> mirrorDirectoryPath(
        const std::optional<plat::services::DropboxAccountInfo>& account);
    static std::optional<std::filesystem::path> thumbnailTempDirectory(
        const std::optional<plat::services::DropboxAccountInfo>& account);
    static std::optional<std::filesystem::path> revisionFilePath(
        const std::optional<plat::services::DropboxAccountInfo>& account);
    std::optional<std::filesystem::path> localFilePath(const Metadata& entry) const;
    std::optional<std::filesystem::path> localThumbnailPath(const Metadata& entry) const;
    bool isFileDownloaded(const Metadata& entry) const;
    bool isThumbnailDownloaded(const Metadata& entry) const;

    // The table.
    // None while the service is not set up.
    long numberOfSectionsInTableView(plat::ui::TableView&) override;
    long tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, long section) override;
    std::string tableViewTitleForHeaderInSection(plat::ui::TableView& tableView, long section) override;
    std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                            const plat::ui::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& path) override;
    void scrollViewDidEndDragging(plat::ui::ScrollView& scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) override;

    // The client's answers.
    void restClientLoadedAccountInfo(plat::services::DropboxRestClient&,
                                     const plat::services::DropboxAccountInfo& info) override;
    void restClientLoadedMetadata(plat::services::DropboxRestClient&, const Metadata& metadata) override;
    void restClientMetadataUnchangedAtPath(plat::services::DropboxRestClient&, const std::string& path) override;
    void restClientLoadMetadataFailedWithError(plat::services::DropboxRestClient&, const plat::Error& error) override;
    void restClientLoadedStreamableURLForFile(plat::services::DropboxRestClient&, const plat::URL& url,
                                              const std::string& path) override;
    void restClientLoadStreamableURLFailedWithError(plat::services::DropboxRestClient&,
                                                    const plat::Error& error) override;

    // The downloaders' answers.
    void thumbnailDidLoad(ZKDropboxFileDownloader& downloader) override;
    bool respondsToThumbnailDidLoad() const override { return true; }
    void thumbnailDidNotLoad(ZKDropboxFileDownloader& downloader, const plat::Error& error) override;
    bool respondsToThumbnailDidNotLoad() const override { return true; }
    void fileDidLoad(ZKDropboxFileDownloader& downloader) override;
    bool respondsToFileDidLoad() const override { return true; }
    void fileDidNotLoad(ZKDropboxFileDownloader& downloader, const plat::Error& error) override;
    bool respondsToFileDidNotLoad() const override { return true; }
    void fileLoadProgress(double progress, ZKDropboxFileDownloader& downloader) override;
    bool respondsToFileLoadProgress() const override { return true; }

    void mediaPlayerViewControllerDidEnd(ZKMediaPlayerViewController& player) override;

private:
    void dropboxUpdated();
    void sessionDidExpire();
    void handleFile(const Metadata& entry);
    void handleDirectory(const Metadata& entry);
    void clearMirrorDirectory();
    void startDownloadDropboxFile(const Metadata& entry, const plat::ui::IndexPath& path, bool thumbnail);
    void openLocalCopy(const std::filesystem::path& path);
    void endRefreshing();
    void beginRefreshing();
    void writeRevisions();
    // The row now showing the entry of this Dropbox path in the section of its kind.
    std::optional<plat::ui::IndexPath> indexPathOfEntry(const std::string& dropboxPath) const;
    const Metadata* entryAt(const plat::ui::IndexPath& path) const;
    std::shared_ptr<plat::ui::View> navigationView();

    std::shared_ptr<plat::services::DropboxRestClient> m_restClient;
    std::shared_ptr<plat::services::DropboxSession> m_restClientSession;  // the session it was made on
    std::optional<plat::services::DropboxAccountInfo> m_accountInfo;
    std::optional<std::string> m_revisionsUserId;  // whose revision file m_localRevDict was read from
    std::optional<plat::Value> m_localRevDict;
    std::map<std::string, std::shared_ptr<ZKDropboxFileDownloader>> m_downloadsInProgress;  // by Dropbox path
    std::array<EntryList, kSectionCount> m_lists;
    std::optional<std::string> m_filesHash;
    std::set<std::string> m_directorySet;
    bool m_appeared = false;
    std::shared_ptr<plat::ui::BarButtonItem> m_settingButtonItem;
    std::vector<plat::NotificationCenter::ObserverToken> m_observers;
};
