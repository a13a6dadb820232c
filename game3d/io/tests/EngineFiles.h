#pragma once
// A private folder for one test's engine files, with the engine-wide reader state (log, current
// directory, number scratch, animation set) reset on the way in and out.

#include "game3d/core/CAnimSet2D.h"
#include "game3d/io/CDirectory.h"
#include "game3d/io/CIOfile.h"
#include "game3d/io/CIOmemory.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Hollo3D::testing {

class EngineFiles : public ::testing::Test {
protected:
    EngineFiles() { resetEngine(); }
    ~EngineFiles() override { resetEngine(); }

    std::filesystem::path folder() const { return m_home.path() / "files"; }

    // Writes bytes under a relative name and answers the full path.
    std::string write(const std::string& name, const std::string& bytes) const {
        auto path = folder() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    static void resetEngine() {
        CIOfile::ResetLogForTesting();
        CDirectory::ResetCurrentForTesting();
        CIOmemory::ResetNumberScratchForTesting();
        CAnimSet2D::ResetGlobal();
    }

private:
    TestHome m_home;
};

// A memory reader over text.
inline void fill(CIOmemory& io, const std::string& text) {
    io.SetBuffer(text.data(), static_cast<int>(text.size()));
}

}  // namespace Hollo3D::testing
