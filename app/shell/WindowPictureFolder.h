#pragma once
// Pictures of the key window in a folder, so a person without a display can follow the app: every
// second of clock the window's last render, when it changed since the last picture, replaces
// latest.png (atomically) and is kept as a numbered PNG; only the newest kKept numbered ones stay.
// Numbering goes on after the pictures an earlier run left.

#include "platform/core/Timer.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>

namespace plat::ui {
class Window;
}

class WindowPictureFolder {
public:
    static constexpr double kInterval = 1.0;
    static constexpr size_t kKept = 100;

    // Makes the folder; the first look is kInterval from now.
    explicit WindowPictureFolder(std::filesystem::path folder);
    ~WindowPictureFolder();
    WindowPictureFolder(const WindowPictureFolder&) = delete;
    WindowPictureFolder& operator=(const WindowPictureFolder&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }
    std::filesystem::path latest() const { return m_folder / "latest.png"; }
    uint64_t picturesWritten() const { return m_written; }

    // "<number>.png" for a numbered picture, 0 for any other name.
    static uint64_t numberOf(const std::filesystem::path& file);

private:
    void look();

    std::filesystem::path m_folder;
    std::shared_ptr<plat::Timer> m_timer;
    std::weak_ptr<plat::ui::Window> m_window;
    unsigned long m_renderCount = 0;
    std::deque<std::filesystem::path> m_kept;  // oldest first
    uint64_t m_lastNumber = 0;
    uint64_t m_written = 0;
};
