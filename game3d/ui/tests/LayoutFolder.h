/*
 * Gives a test its own directory on disk. The process id in the path keeps test processes that run
 * at the same time apart, while two objects alive in one process would share the directory.
 */
#pragma once
// Layout files for window tests: a fresh temporary folder, removed afterwards, holding a copy of
// the test picture (128 x 128) as "pic.png".

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace Hollo3D::testing {

class LayoutFolder {
public:
    LayoutFolder() : m_path(std::filesystem::temp_directory_path() / ("hollo-layout-" + std::to_string(::getpid()))) {
        // Clears what an earlier process with the same id may have left; copy_file below throws if
        // pic.png already exists.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
        const char* bundle = std::getenv("LUMORA_BUNDLE");
        std::filesystem::copy_file(std::filesystem::path(bundle != nullptr ? bundle : "resources") /
                                       "res_tavro/data_test/test/Grasshopper.png",
                                   m_path / "pic.png");
    }
    ~LayoutFolder() { std::filesystem::remove_all(m_path); }
    LayoutFolder(const LayoutFolder&) = delete;
    LayoutFolder& operator=(const LayoutFolder&) = delete;

    std::string write(const std::string& name, const std::string& text) const {
        // The temporary stream is closed at the end of this statement, so the text is written out
        // before the path is returned. Folders within name must already exist.
        std::ofstream(m_path / name, std::ios::binary) << text;
        return (m_path / name).string();
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace Hollo3D::testing
