#pragma once
// A private app home whose bundle is a fresh resources folder, with the shared file utilities made
// afresh over it. write() puts a file into the bundle; run() starts a helper program (python3, zip)
// with an argument vector and fails the test when it does not succeed.

#include "engine/platform/FileUtils.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace lumo2d::testing {

class ResourceFolder : public ::testing::Test {
protected:
    ResourceFolder() {
        if (const char* bundle = std::getenv("LUMORA_BUNDLE")) {
            m_previousBundle = bundle;
        }
        std::filesystem::create_directories(m_resources);
        setenv("LUMORA_BUNDLE", m_resources.c_str(), 1);
        plat::Bundle::resetForTesting();
        FileUtils::destroyInstance();
        files = FileUtils::getInstance();
    }

    ~ResourceFolder() override {
        FileUtils::destroyInstance();
        if (m_previousBundle) {
            setenv("LUMORA_BUNDLE", m_previousBundle->c_str(), 1);
        } else {
            unsetenv("LUMORA_BUNDLE");
        }
        plat::Bundle::resetForTesting();
    }

    const std::filesystem::path& resources() const { return m_resources; }
    std::filesystem::path scratch() const { return m_home.path() / "scratch"; }

    // Writes text into the bundle under a relative name and answers the full path.
    std::string write(const std::string& name, const std::string& text = "x") const {
        auto path = m_resources / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    static support::ProcessResult run(const std::vector<std::string>& argv, const std::string& input = {}) {
        auto result = support::runProcess(argv, input);
        EXPECT_EQ(result.exitCode, 0) << argv[0] << ": " << result.err;
        return result;
    }

    FileUtils* files = nullptr;

private:
    TestHome m_home;
    std::filesystem::path m_resources{m_home.path() / "resources"};
    std::optional<std::string> m_previousBundle;
};

}  // namespace lumo2d::testing
