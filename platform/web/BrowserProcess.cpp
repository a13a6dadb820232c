#include "platform/web/BrowserProcess.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Paths.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iterator>

namespace plat::web {

namespace {

const char* const kFlags[] = {
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    // Updates stay off, yet the browser still asks Google's update server for one component at its
    // start, and while that goes unanswered its network service wakes four times a second: the name
    // resolves to nothing here, so the request fails at once. No page needs that server.
    "--host-resolver-rules=MAP update.googleapis.com ~NOTFOUND",
    "--disable-sync",
    "--remote-debugging-pipe",
    "--hide-scrollbars",
    "--mute-audio",
    // A key scrolls the page at once: a smooth scroll drops the scroll of a key that comes as it
    // ends (End pressed as Space's glide stops did nothing).
    "--disable-smooth-scrolling",
    "--force-color-profile=srgb",
    // No page of its own: each page is one a view asked for, so no idle renderer waits beside them.
    "--no-startup-window",
    // No extensions, and so no checks for their updates.
    "--disable-extensions",
    // Every window would render its (never shown) address bar's popups in a renderer of their own.
    // At rest every process would wake every few seconds: to look for hung threads (HangWatcher,
    // the GPU process's too) and to hand freed memory back (PartitionAllocMemoryReclaimer, done on
    // memory pressure still). Half a minute after its start the browser would fill the databases of
    // its usage models (SegmentationPlatform), a few seconds of work for a browser UI no one sees.
    // In the background it would ask Google for the time (NetworkTimeServiceQuerying) and for its
    // page-load prediction models (OptimizationHints), and retry while unanswered; a web view needs
    // neither (certificates are checked against the system's clock).
    "--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup,EnableHangWatcher,EnableHangWatcherOnGpuProcess,"
    "PartitionAllocMemoryReclaimer,SegmentationPlatform,SegmentationPlatformUkmEngine,NetworkTimeServiceQuerying,"
    "OptimizationHints",
};

constexpr const char* kGoneSuffix = ".gone";  // a closed browser's folder, renamed until it is removed

// The browser keeps its one-instance socket in a folder of its own in the system's temporary
// folder (the profile links to it), which only the browser's own close removes. Empty when unknown.
std::filesystem::path singletonFolderOf(const std::filesystem::path& profile) {
    std::error_code error;
    const std::filesystem::path socket = std::filesystem::read_symlink(profile / "SingletonSocket", error);
    const std::filesystem::path folder = socket.parent_path();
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
        if (name.rfind("chromium-", 0) == 0 && name.size() > std::strlen(kGoneSuffix) &&
            name.compare(name.size() - std::strlen(kGoneSuffix), std::string::npos, kGoneSuffix) == 0) {
            gone.push_back(entry.path());
        }
    }
    if (!gone.empty()) {
        DispatchQueue::global(DispatchQueue::Priority::Background).async([gone = std::move(gone)] {
            for (const auto& folder : gone) {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        });
    }
}

bool BrowserProcess::makeFolder(std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) {
            *error = what + ": " + std::strerror(errno);
        }
        return false;
    };
    std::string pattern = (plat::paths::temporary() / "chromium-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        return fail("cannot make the browser folder");
    }
    m_folder = name.data();
    if (mkdir((m_folder / "profile").c_str(), 0700) != 0) {
        return fail("cannot make the browser profile");
    }
    return true;
}

bool BrowserProcess::start(const std::vector<std::pair<int, int>>& fds) {
    ChildProcess::Options options;
    options.arguments.push_back("chromium");
    options.arguments.insert(options.arguments.end(), std::begin(kFlags), std::end(kFlags));
    options.arguments.push_back("--user-data-dir=" + (m_folder / "profile").string());
    options.output = ChildProcess::Output::File;
    options.outputFile = m_folder / "chromium.log";
    options.ownProcessGroup = true;  // its renderers and helpers go with it
    options.fds = fds;
    m_process = ChildProcess::start(options);
    return m_process != nullptr;
}

void BrowserProcess::kill() {
    if (m_process) {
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
    m_singletonFolder = singletonFolderOf(m_folder / "profile");
}

void BrowserProcess::removeFolder() {
    if (m_folder.empty()) {
        return;
    }
    std::error_code ignored;
    if (m_singletonFolder.empty()) {
        m_singletonFolder = singletonFolderOf(m_folder / "profile");
    }
    if (!m_singletonFolder.empty()) {
        std::filesystem::remove_all(m_singletonFolder, ignored);
    }
    // The profile's many files would hold the caller (the app's quit): the folder is renamed out
    // of the way, and the next launch removes it.
    std::filesystem::path gone = m_folder;
    gone += kGoneSuffix;
    std::filesystem::rename(m_folder, gone, ignored);
    if (ignored) {
        std::filesystem::remove_all(m_folder, ignored);
    }
}

}  // namespace plat::web
