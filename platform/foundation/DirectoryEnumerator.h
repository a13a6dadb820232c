#pragma once
// Walks a folder tree one entry at a time, a folder before what it holds, in the order the file
// system lists each folder. Symbolic links are listed but never followed. Hidden entries (a name
// starting with ".") can be left out, hidden folders then not entered; packages (a folder whose
// extension is in packageExtensions()) can be listed without being entered. An entry that cannot
// be read goes to the error handler, which answers whether the walk goes on; without a handler
// it goes on.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace plat {

enum DirectoryEnumerationOptions : unsigned {
    DirectoryEnumerationSkipsPackageDescendants = 1u << 1,
    DirectoryEnumerationSkipsHiddenFiles = 1u << 2,
};

class DirectoryEnumerator {
public:
    using ErrorHandler = std::function<bool(const std::filesystem::path& path, std::error_code error)>;

    DirectoryEnumerator(std::filesystem::path root, unsigned options, ErrorHandler errorHandler = nullptr);
    ~DirectoryEnumerator();
    DirectoryEnumerator(const DirectoryEnumerator&) = delete;
    DirectoryEnumerator& operator=(const DirectoryEnumerator&) = delete;

    // The next entry, or nothing once the walk is over.
    std::optional<std::filesystem::path> nextObject();

    // "key", "pages", "numbers", "rtfd", "app", "bundle".
    static const std::vector<std::string>& packageExtensions();
    // A folder name whose extension (any case) is a package's.
    static bool isPackageName(const std::string& name);

private:
    struct Level;

    // Opens a folder for reading; false when the walk is to stop.
    bool enter(const std::filesystem::path& folder, int parentFd, const std::string& name);
    bool reportError(const std::filesystem::path& path, int error);

    std::filesystem::path m_root;
    unsigned m_options;
    ErrorHandler m_errorHandler;
    std::vector<std::unique_ptr<Level>> m_levels;
    std::optional<std::filesystem::path> m_toEnter;  // the folder last listed, entered on the next call
    bool m_started = false;
    bool m_finished = false;
};

// The entry itself is a regular file (a link is not); nothing when it cannot be read.
std::optional<bool> isRegularFile(const std::filesystem::path& path);

}  // namespace plat
