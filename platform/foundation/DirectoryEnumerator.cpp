/*
 * Walks a tree depth first without recursion, keeping a stack of open folders whose top is the one
 * being read. Each call to nextObject reads on from there until it has an entry to return. A
 * folder is returned first and opened only at the start of the following call. Failures pass
 * through reportError, whose answer either skips the item or ends the walk for good.
 */
#include "platform/foundation/DirectoryEnumerator.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace plat {

// One open folder of the walk.
struct DirectoryEnumerator::Level {
    // Takes over the handle and closes it when destroyed. Copying is barred because two copies
    // would close the same handle twice.
    Level(DIR* handle, std::filesystem::path folder) : dir(handle), path(std::move(folder)) {}
    ~Level() { closedir(dir); }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    DIR* dir;
    std::filesystem::path path;
};

DirectoryEnumerator::DirectoryEnumerator(std::filesystem::path root, unsigned options, ErrorHandler errorHandler)
    : m_root(std::move(root)), m_options(options), m_errorHandler(std::move(errorHandler)) {}

DirectoryEnumerator::~DirectoryEnumerator() = default;

const std::vector<std::string>& DirectoryEnumerator::packageExtensions() {
    static const std::vector<std::string> extensions = {"key", "pages", "numbers", "rtfd", "app", "bundle"};
    return extensions;
}

bool DirectoryEnumerator::isPackageName(const std::string& name) {
    const auto dot = name.rfind('.');
    // A name with no dot, or only a leading one, has no extension: ".app" is no package, while
    // "Notes.APP" is.
    if (dot == std::string::npos || dot == 0) {
        return false;
    }
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto& table = packageExtensions();
    return std::find(table.begin(), table.end(), extension) != table.end();
}

bool DirectoryEnumerator::reportError(const std::filesystem::path& path, int error) {
    if (!m_errorHandler) {
        return true;
    }
    return m_errorHandler(path, std::error_code(error, std::generic_category()));
}

// The root comes with a parentFd of -1 and is opened by its path, where a link is followed; other
// folders are opened by name relative to the parent's descriptor. A true result can also mean the
// folder failed to open but the walk goes on without it.
bool DirectoryEnumerator::enter(const std::filesystem::path& folder, int parentFd, const std::string& name) {
    // A folder is opened beside its parent and never through a link, even one put in its place
    // since it was listed.
    const int fd = parentFd >= 0 ? openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                 : open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir) {
        // Saved before close, which may change errno. After a successful fdopendir the descriptor
        // belongs to the DIR, so it is closed here only on failure.
        const int error = errno;
        if (fd >= 0) {
            close(fd);
        }
        return reportError(folder, error);
    }
    m_levels.push_back(std::make_unique<Level>(dir, folder));
    return true;
}

std::optional<std::filesystem::path> DirectoryEnumerator::nextObject() {
    if (m_finished) {
        return std::nullopt;
    }
    if (!m_started) {
        m_started = true;
        if (!enter(m_root, -1, {})) {
            m_finished = true;
            return std::nullopt;
        }
    }
    // Nothing has been popped since this folder was returned, so its parent is still the top level
    // and lends its descriptor.
    if (m_toEnter) {
        const auto folder = std::move(*m_toEnter);
        m_toEnter.reset();
        if (!enter(folder, dirfd(m_levels.back()->dir), folder.filename().string())) {
            m_finished = true;
            return std::nullopt;
        }
    }
    while (!m_levels.empty()) {
        Level& level = *m_levels.back();
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells the two apart.
        errno = 0;
        const dirent* entry = readdir(level.dir);
        if (!entry) {
            const int error = errno;
            // Copied because popping the level destroys the path it holds.
            const auto folder = level.path;
            m_levels.pop_back();
            if (error != 0 && !reportError(folder, error)) {
                break;
            }
            continue;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if ((m_options & DirectoryEnumerationSkipsHiddenFiles) && name.front() == '.') {
            continue;
        }
        auto path = level.path / name;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems do not give the type in the listing. The link itself is examined, so a
        // link to a folder is not entered.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            if (fstatat(dirfd(level.dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                if (!reportError(path, errno)) {
                    break;
                }
                continue;
            }
            isFolder = S_ISDIR(info.st_mode);
        }
        if (isFolder && !((m_options & DirectoryEnumerationSkipsPackageDescendants) && isPackageName(name))) {
            m_toEnter = path;
        }
        return path;
    }
    // Reached at the end of the tree and when the handler stops the walk; clearing the stack
    // closes the folders still open.
    m_levels.clear();
    m_finished = true;
    return std::nullopt;
}

// Uses lstat, which describes a link and not its target.
std::optional<bool> isRegularFile(const std::filesystem::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return S_ISREG(info.st_mode);
}

}  // namespace plat
