/*
 * Carries out one Dropbox transfer and passes its outcome on. The owner takes a downloader from
 * create(), sets the path, row, destination and delegate, then calls startDownload. The request
 * client answers here, and the answer goes on only if the delegate still lives and says it wants
 * that kind. Thumbnails and whole files use separate requests, and the choice between them is
 * worked out again from the path and the thumbnail flag at start and at cancel.
 */
#include "app/documents/ZKDropboxFileDownloader.h"

#include "app/receivers/ZKStringUtility.h"
#include "platform/services/DropboxSession.h"

#include <cstdio>

std::shared_ptr<ZKDropboxFileDownloader> ZKDropboxFileDownloader::create() {
    // The constructor is private, so make_shared cannot reach it. The client's delegate is set
    // here and not in the constructor because it needs the finished shared_ptr, which
    // shared_from_this in the answers relies on too.
    std::shared_ptr<ZKDropboxFileDownloader> downloader(new ZKDropboxFileDownloader());
    downloader->m_restClient =
        plat::services::DropboxRestClient::create(plat::services::DropboxSession::sharedSession());
    downloader->m_restClient->setDelegate(downloader);
    return downloader;
}

ZKDropboxFileDownloader::~ZKDropboxFileDownloader() {
    if (m_restClient) {
        m_restClient->setDelegate({});
    }
}

bool ZKDropboxFileDownloader::loadsThumbnail() const {
    // A thumbnail asked for on a path whose extension is not an image's becomes a load of the
    // whole file, so its outcome reaches the delegate as a file answer, not a thumbnail answer.
    return m_isThumbnail && ZKStringUtility::isExtImageFile(m_dropboxPath);
}

void ZKDropboxFileDownloader::startDownload() {
    if (!ready()) {
        return;
    }
    if (loadsThumbnail()) {
        m_restClient->loadThumbnail(m_dropboxPath, kThumbnailSize, m_destPath);
    } else {
        m_restClient->loadFile(m_dropboxPath, m_destPath);
    }
}

void ZKDropboxFileDownloader::cancelDownload() {
    if (!ready()) {
        return;
    }
    // The request is named again by path and size, so neither the path nor the thumbnail flag may
    // change between start and cancel.
    if (loadsThumbnail()) {
        m_restClient->cancelThumbnailLoad(m_dropboxPath, kThumbnailSize);
    } else {
        m_restClient->cancelFileLoad(m_dropboxPath);
    }
}

std::string ZKDropboxFileDownloader::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<ZKDropboxFileDownloader: " + std::string(address) + ">, self.metadata.path:" + m_dropboxPath;
}

void ZKDropboxFileDownloader::restClientLoadedThumbnail(plat::services::DropboxRestClient&, const std::string&) {
    // Keeps the downloader alive to the end of the call, since the delegate may drop its last
    // reference to it while handling the answer. The other answers do the same.
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock(); delegate && delegate->respondsToThumbnailDidLoad()) {
        delegate->thumbnailDidLoad(*this);
    }
}

void ZKDropboxFileDownloader::restClientLoadThumbnailFailedWithError(plat::services::DropboxRestClient&,
                                                                     const plat::Error& error) {
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock(); delegate && delegate->respondsToThumbnailDidNotLoad()) {
        delegate->thumbnailDidNotLoad(*this, error);
    }
}

void ZKDropboxFileDownloader::restClientLoadedFile(plat::services::DropboxRestClient&, const std::string&) {
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock(); delegate && delegate->respondsToFileDidLoad()) {
        delegate->fileDidLoad(*this);
    }
}

void ZKDropboxFileDownloader::restClientLoadProgressForFile(plat::services::DropboxRestClient&, double progress,
                                                            const std::string&) {
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock(); delegate && delegate->respondsToFileLoadProgress()) {
        delegate->fileLoadProgress(progress, *this);
    }
}

void ZKDropboxFileDownloader::restClientLoadFileFailedWithError(plat::services::DropboxRestClient&,
                                                                const plat::Error& error) {
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock(); delegate && delegate->respondsToFileDidNotLoad()) {
        delegate->fileDidNotLoad(*this, error);
    }
}
