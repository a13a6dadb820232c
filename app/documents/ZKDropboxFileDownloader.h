#pragma once
// One download for the Dropbox list: a file, or a "small" thumbnail of an image, written to
// destPath by a request client of its own on the shared session. Answers go to the delegate on
// the main queue. The list finds the row again by dropboxPath when the answer arrives.

#include "app/documents/ZKDropboxFileDownloaderDelegate.h"
#include "platform/services/DropboxRestClient.h"
#include "platform/ui/IndexPath.h"

#include <memory>
#include <optional>
#include <string>

class ZKDropboxFileDownloader : public plat::services::DropboxRestClientDelegate,
                                public std::enable_shared_from_this<ZKDropboxFileDownloader> {
public:
    inline static const std::string kThumbnailSize = "small";

    static std::shared_ptr<ZKDropboxFileDownloader> create();
    ~ZKDropboxFileDownloader() override;

    const std::string& dropboxPath() const { return m_dropboxPath; }
    void setDropboxPath(std::string path) { m_dropboxPath = std::move(path); }
    const std::string& rev() const { return m_rev; }
    void setRev(std::string rev) { m_rev = std::move(rev); }
    const std::string& destPath() const { return m_destPath; }
    void setDestPath(std::string path) { m_destPath = std::move(path); }
    bool isThumbnail() const { return m_isThumbnail; }
    void setIsThumbnail(bool thumbnail) { m_isThumbnail = thumbnail; }
    const std::optional<plat::ui::IndexPath>& indexPathInTableView() const { return m_indexPath; }
    void setIndexPathInTableView(std::optional<plat::ui::IndexPath> path) { m_indexPath = path; }
    std::shared_ptr<ZKDropboxFileDownloaderDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKDropboxFileDownloaderDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<plat::services::DropboxRestClient>& restClient() const { return m_restClient; }

    // Nothing happens unless the path, the row and the delegate are set.
    void startDownload();
    void cancelDownload();
    std::string description() const;

    void restClientLoadedThumbnail(plat::services::DropboxRestClient&, const std::string& destPath) override;
    void restClientLoadThumbnailFailedWithError(plat::services::DropboxRestClient&, const plat::Error& error) override;
    void restClientLoadedFile(plat::services::DropboxRestClient&, const std::string& destPath) override;
    void restClientLoadProgressForFile(plat::services::DropboxRestClient&, double progress,
                                       const std::string& destPath) override;
    void restClientLoadFileFailedWithError(plat::services::DropboxRestClient&, const plat::Error& error) override;

private:
    ZKDropboxFileDownloader() = default;
    bool ready() const { return !m_dropboxPath.empty() && m_indexPath && m_delegate.lock(); }
    bool loadsThumbnail() const;

    std::string m_dropboxPath;
    std::string m_rev;
    std::string m_destPath;
    bool m_isThumbnail = false;
    std::optional<plat::ui::IndexPath> m_indexPath;
    std::weak_ptr<ZKDropboxFileDownloaderDelegate> m_delegate;
    std::shared_ptr<plat::services::DropboxRestClient> m_restClient;
};
