#pragma once
// The browser's process and its private folder under the app's temporary folder (mode 0700), which
// holds its profile, its home and its output. Its pages run in the browser's sandbox unless the app runs as
// root, which is said once on the terminal. The process runs in a group of its own, so that its
// renderers and helpers go with it. A closed browser's folder is renamed out of the way, for the
// next launch to remove off the caller's thread.

#include "platform/core/ChildProcess.h"

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plat::web {

class BrowserProcess {
public:
    // Said once a run on the terminal: the browser runs without its page sandbox.
    static constexpr const char* kRootLine =
        "chromium: run as root, the browser runs without its page sandbox (--no-sandbox)";
    // How the browser says, as it ends at its start, that it cannot sandbox its pages here.
    static constexpr const char* kNoSandboxLine = "No usable sandbox!";

    // Folders of browsers closed before (by this run or one that ended first) go, off this thread.
    static void removeClosedFolders();

    // Makes the folder, its profile and its home; false and why (with the system's reason) when it cannot.
    bool makeFolder(std::string* error);
    // Starts the browser on the profile with `fds` ({ours, the browser's number}) as its pipe;
    // false (errno set) when it cannot be started.
    bool start(const std::vector<std::pair<int, int>>& fds);
    // Kills the browser with its whole group; nothing once it has been let go.
    void kill();
    // Lets the killed browser die on its own (the reaper collects it); nobody waits for it.
    void release();
    // The browser has answered: it holds its one instance by now, and its profile (which a test's
    // home may take away before the browser is closed) links to that instance's folder.
    void noteAnswered();
    // The browser's own words, once it has ended, when it could not start its sandbox ("" otherwise).
    std::string sandboxFailure() const;
    // Removes the instance's folder and moves the profile's folder out of the way.
    void removeFolder();

    pid_t pid() const { return m_process ? m_process->pid() : -1; }
    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::unique_ptr<ChildProcess> m_process;
    std::filesystem::path m_folder;
    // Where the browser keeps its one-instance socket (known once it has answered).
    std::filesystem::path m_singletonFolder;
};

}  // namespace plat::web
