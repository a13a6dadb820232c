/*
 * Turns inotify events on the library's folders into rescans. start() opens the descriptor, adds
 * the first watches and hands the descriptor to the main run loop, which calls readEvents() when
 * there is something to read. That drains the events without looking at their contents and
 * schedules one delayed block, which looks for new folders and then rescans.
 */
#include "platform/media/PhotoLibraryWatcher.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/media/PhotoLibrary.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>

namespace plat::media {

namespace {

constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB;

}  // namespace

std::shared_ptr<PhotoLibraryWatcher> PhotoLibraryWatcher::start() {
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    auto watcher = std::make_shared<PhotoLibraryWatcher>(fd);
    watcher->watchFolders();
    // The run loop's callback holds a weak pointer, so the source does not keep the watcher alive
    // and the destructor can still run.
    std::weak_ptr<PhotoLibraryWatcher> weak = watcher;
    watcher->m_source = RunLoop::main().addFdSource(fd, POLLIN, [weak](short) {
        if (auto self = weak.lock()) {
            self->readEvents();
        }
    });
    return watcher;
}

PhotoLibraryWatcher::~PhotoLibraryWatcher() {
    if (m_source >= 0) {
        // The source goes before the descriptor is closed; otherwise the loop could poll a closed
        // number, or one the system has reused.
        RunLoop::main().removeFdSource(m_source);
    }
    close(m_fd);
}

void PhotoLibraryWatcher::watchFolders() {
    auto root = PhotoLibrary::sharedPhotoLibrary().root();
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    std::vector<std::filesystem::path> folders{root};
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        if (entry.is_directory(ec) && !entry.is_symlink(ec) &&
            PhotoLibrary::isSafeName(entry.path().filename().string())) {
            folders.push_back(entry.path());
        }
    }
    for (const auto& folder : folders) {
        if (m_watches.count(folder.string()) == 0) {
            int wd = inotify_add_watch(m_fd, folder.c_str(), kEvents);
            if (wd >= 0) {
                m_watches[folder.string()] = wd;
            }
        }
    }
}

void PhotoLibraryWatcher::readEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    bool any = false;
    // The descriptor is non-blocking, so read() fails once the queue is empty and the loop ends.
    while (read(m_fd, buffer, sizeof buffer) > 0) {
        any = true;
    }
    if (!any || m_pending) {
        return;
    }
    m_pending = true;
    std::weak_ptr<PhotoLibraryWatcher> weak = weak_from_this();
    DispatchQueue::main().after(kCoalesceSeconds, [weak] {
        if (auto self = weak.lock()) {
            self->m_pending = false;
            // New folders are watched before the rescan, so a file added in between is either read
            // by it or raises an event.
            self->watchFolders();
            PhotoLibrary::sharedPhotoLibrary().rescan();
        }
    });
}

}  // namespace plat::media
