/*
 * Writes the key window's renders out as PNG files, driven by a repeating timer. The constructor
 * picks up the numbered pictures already in the folder, and each tick then runs look(), which
 * skips an unchanged window, encodes the render and writes it twice. The list of kept files and
 * the last number move on together, only after both writes succeed.
 */
#include "app/shell/WindowPictureFolder.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>

WindowPictureFolder::WindowPictureFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    if (ec) {
        plat::log("lumora: cannot make " + m_folder.string() + ": " + ec.message());
    }
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        if (numberOf(entry.path().filename()) != 0) {
            m_kept.push_back(entry.path());
        }
    }
    // Sorts by number, not name: past six digits, "1000000.png" would sort before "999999.png" as
    // text.
    std::sort(m_kept.begin(), m_kept.end(),
              [](const auto& a, const auto& b) { return numberOf(a.filename()) < numberOf(b.filename()); });
    m_lastNumber = m_kept.empty() ? 0 : numberOf(m_kept.back().filename());
    m_timer = plat::Timer::scheduledTimer(kInterval, true, [this](plat::Timer&) { look(); });
}

WindowPictureFolder::~WindowPictureFolder() {
    // The timer's callback holds a bare this, so it must not fire after destruction.
    m_timer->invalidate();
}

uint64_t WindowPictureFolder::numberOf(const std::filesystem::path& file) {
    if (file.extension() != ".png") {
        return 0;
    }
    const std::string stem = file.stem().string();
    uint64_t number = 0;
    const auto [end, error] = std::from_chars(stem.data(), stem.data() + stem.size(), number);
    // The whole stem must be digits: "000123" gives 123, while "12a" and "latest" give 0.
    return error == std::errc() && end == stem.data() + stem.size() ? number : 0;
}

void WindowPictureFolder::look() {
    auto window = plat::ui::Application::shared().keyWindow();
    if (!window || window->renderCount() == 0) {
        return;
    }
    // Both are compared because another window may happen to have the same render count.
    if (window == m_window.lock() && window->renderCount() == m_renderCount) {
        return;
    }
    m_window = window;
    m_renderCount = window->renderCount();
    const auto png = plat::encodePNG(window->lastRender());
    if (!png) {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%06llu.png", static_cast<unsigned long long>(m_lastNumber + 1));
    if (!plat::files::writeFileAtomically(m_folder / name, *png) || !plat::files::writeFileAtomically(latest(), *png)) {
        plat::log("lumora: cannot write a picture into " + m_folder.string());
        return;
    }
    ++m_written;
    ++m_lastNumber;
    m_kept.push_back(m_folder / name);
    while (m_kept.size() > kKept) {
        std::error_code ec;
        std::filesystem::remove(m_kept.front(), ec);
        m_kept.pop_front();
    }
}
