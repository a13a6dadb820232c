/*
 * Gives a browser a temporary folder of its own for profile, home and log, runs it there as a
 * child process, and clears up after it. makeFolder() has to come before start(), as the paths
 * used from then on are built from m_folder. Clearing up has two halves tied by a name suffix:
 * removeFolder() renames the folder, and removeClosedFolders() deletes what carries that suffix on
 * a background queue.
 */
#include "platform/web/BrowserProcess.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/web/BrowserArguments.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace plat::web {

namespace {

constexpr const char* kGoneSuffix = ".gone";  // a closed browser's folder, renamed until it is removed

// The browser keeps its one-instance socket in a folder of its own in the system's temporary
// folder (the profile links to it), which only the browser's own close removes. Empty when unknown.
std::filesystem::path singletonFolderOf(const std::filesystem::path& profile) {
    std::error_code error;
    // Reads where the link points without following it: a target of
    // /tmp/org.chromium.Chromium.Ab12/SingletonSocket gives the folder
    // /tmp/org.chromium.Chromium.Ab12.
    const std::filesystem::path socket = std::filesystem::read_symlink(profile / "SingletonSocket", error);
    const std::filesystem::path folder = socket.parent_path();
    // The result is later deleted with all it holds, so both the socket's name and the folder's
    // prefix must match. A missing link or any other target gives an empty path, and nothing is
    // deleted.
    if (error || socket.filename() != "SingletonSocket" ||
        folder.filename().string().rfind("org.chromium.Chromium.", 0) != 0) {
        return {};
    }
    return folder;
}

}  // namespace

void BrowserProcess::removeClosedFolders() {
    std::error_code error;
    std::vector<std::filesystem::path> gone;
    for (const auto& entry : std::filesystem::directory_iterator(plat::paths::temporary(), error)) {
        const std::string name = entry.path().filename().string();
        // Takes "chromium-ab12cd.gone" but leaves "chromium-ab12cd", which a running browser may
        // be using. The size check keeps the subtraction in the next condition from wrapping below
        // zero.
        if (name.rfind("chromium-", 0) == 0 && name.size() > std::strlen(kGoneSuffix) &&
            name.compare(name.size() - std::strlen(kGoneSuffix), std::string::npos, kGoneSuffix) == 0) {
            gone.push_back(entry.path());
        }
    }
    if (!gone.empty()) {
        DispatchQueue::global(DispatchQueue::Priority::Background).async([gone = std::move(gone)] {
            for (const auto& folder : gone) {
                // Each folder has its own ignored error, so one that cannot be removed does not
                // stop the rest.
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        });
    }
}

bool BrowserProcess::makeFolder(std::string* error) {
    // The lambda reads errno, so it must be called directly after the call that failed.
    auto fail = [&](const std::string& what) {
        if (error) {
            *error = what + ": " + std::strerror(errno);
        }
        return false;
    };
    std::string pattern = (plat::paths::temporary() / "chromium-XXXXXX").string();
    // mkdtemp writes the name it chose over the six X's, so it needs a writable buffer ending in a
    // zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        return fail("cannot make the browser folder");
    }
    // Set before the subfolders are made, so removeFolder() can still clear up when one of them
    // fails.
    m_folder = name.data();
    if (mkdir((m_folder / "profile").c_str(), 0700) != 0) {
        return fail("cannot make the browser profile");
    }
    if (mkdir((m_folder / "home").c_str(), 0700) != 0) {
        return fail("cannot make the browser's home");
    }
    return true;
}

bool BrowserProcess::start(const std::vector<std::pair<int, int>>& fds) {
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        plat::logOnce(kRootLine);
    }
    ChildProcess::Options options;
    options.arguments.push_back(BrowserArguments::program());
    for (auto& argument : BrowserArguments::forProfile(m_folder / "profile", asRoot)) {
        options.arguments.push_back(std::move(argument));
    }
    options.output = ChildProcess::Output::File;
    // sandboxFailure() reads this same file, so the two names must stay equal.
    options.outputFile = m_folder / "chromium.log";
    options.ownProcessGroup = true;  // its renderers and helpers go with it
    options.fds = fds;
    options.environment = BrowserArguments::environment(m_folder / "home");
    m_process = ChildProcess::start(options);
    return m_process != nullptr;
}

std::string BrowserProcess::sandboxFailure() const {
    std::ifstream output(m_folder / "chromium.log");
    for (std::string line; std::getline(output, line);) {
        const size_t said = line.find(kNoSandboxLine);
        if (said != std::string::npos) {
            // Drops whatever the log line has before the known text. A log that is missing or
            // lacks the text gives an empty string.
            return line.substr(said);
        }
    }
    return "";
}

void BrowserProcess::kill() {
    if (m_process) {
        // Only signals: m_process is kept, so release() can still follow.
        m_process->kill(SIGKILL);
    }
}

void BrowserProcess::release() {
    if (m_process) {
        m_process->release();
        m_process.reset();
    }
}

void BrowserProcess::noteAnswered() {
    // Remembered now, so that removeFolder() does not depend on the link still being there later.
    m_singletonFolder = singletonFolderOf(m_folder / "profile");
}

void BrowserProcess::removeFolder() {
    if (m_folder.empty()) {
        return;
    }
    std::error_code ignored;
    // Covers a browser for which nothing was noted. It has to happen before the rename, as the
    // link is looked up under the old path.
    if (m_singletonFolder.empty()) {
        m_singletonFolder = singletonFolderOf(m_folder / "profile");
    }
    if (!m_singletonFolder.empty()) {
        std::filesystem::remove_all(m_singletonFolder, ignored);
    }
    // The profile's many files would hold the caller (the app's quit): the folder is renamed out
    // of the way, and the next launch removes it.
    std::filesystem::path gone = m_folder;
    // Appends to the last name instead of adding a path level: chromium-ab12cd becomes
    // chromium-ab12cd.gone, the form removeClosedFolders() looks for.
    gone += kGoneSuffix;
    std::filesystem::rename(m_folder, gone, ignored);
    // A successful rename clears the error code, so a failure to remove the socket's folder above
    // does not count here. When the rename itself fails, the folder is deleted in place, and the
    // caller waits for it.
    if (ignored) {
        std::filesystem::remove_all(m_folder, ignored);
    }
}

}  // namespace plat::web
