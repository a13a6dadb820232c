#pragma once
// What a Dropbox download tells the list that asked for it. Every method is optional: the
// downloader asks respondsTo...() first, and a delegate answers true for those it implements.

#include "platform/foundation/Error.h"

class ZKDropboxFileDownloader;

class ZKDropboxFileDownloaderDelegate {
public:
    virtual ~ZKDropboxFileDownloaderDelegate() = default;

    virtual void thumbnailDidLoad(ZKDropboxFileDownloader& /*downloader*/) {}
    virtual bool respondsToThumbnailDidLoad() const { return false; }
    virtual void thumbnailDidNotLoad(ZKDropboxFileDownloader& /*downloader*/, const plat::Error& /*error*/) {}
    virtual bool respondsToThumbnailDidNotLoad() const { return false; }
    virtual void fileDidLoad(ZKDropboxFileDownloader& /*downloader*/) {}
    virtual bool respondsToFileDidLoad() const { return false; }
    virtual void fileDidNotLoad(ZKDropboxFileDownloader& /*downloader*/, const plat::Error& /*error*/) {}
    virtual bool respondsToFileDidNotLoad() const { return false; }
    virtual void fileLoadProgress(double /*progress*/, ZKDropboxFileDownloader& /*downloader*/) {}
    virtual bool respondsToFileLoadProgress() const { return false; }
};
