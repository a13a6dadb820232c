#pragma once
// Watches the photo library's root and its albums with inotify, on the main run loop. Changes
// are coalesced: the first one starts a 0.25 s wait on plat::Clock, after which the library
// rescans once. Albums made meanwhile are watched too.

#include <map>
#include <memory>
#include <string>

namespace plat::media {

class PhotoLibraryWatcher : public std::enable_shared_from_this<PhotoLibraryWatcher> {
public:
    static constexpr double kCoalesceSeconds = 0.25;

    // Null when inotify is not available.
    static std::shared_ptr<PhotoLibraryWatcher> start();
    ~PhotoLibraryWatcher();
    PhotoLibraryWatcher(const PhotoLibraryWatcher&) = delete;
    PhotoLibraryWatcher& operator=(const PhotoLibraryWatcher&) = delete;

    explicit PhotoLibraryWatcher(int fd) : m_fd(fd) {}

private:
    void watchFolders();
    void readEvents();

    int m_fd;
    int m_source = -1;
    bool m_pending = false;                // a rescan is waiting
    std::map<std::string, int> m_watches;  // folder → watch descriptor
};

}  // namespace plat::media
