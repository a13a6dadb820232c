#pragma once
// The widget fixture (director at 480 x 320) with the UI file fixtures on the file utilities' search
// paths: tests/data/studio/ui (the JSON files under ui/, the sheets ui/ui.plist and ui.plist) and
// its build twin (the ".uib" and ".z.uib" of each JSON file). Textures load through the recording
// GL. A private folder takes files written by a test. The sheets are dropped at the end.

#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Configuration.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/ui/tests/WidgetFixture.h"
#include "tests/support/BuildData.h"
#include "tests/support/TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lumostudio::testing {

class UiFileFixture : public lumo2d::ui::testing::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        gl.setInteger(GL_MAX_TEXTURE_SIZE, 2048);
        lumo2d::GL::invalidateStateCache();
        lumo2d::Configuration::getInstance()->gatherGPUInfo();
        files = lumo2d::FileUtils::getInstance();
        ASSERT_NE(files, nullptr);
        m_searchPaths = files->getSearchPaths();
        files->addSearchPath(sourceFolder());
        files->addSearchPath(buildFolder());
    }

    void TearDown() override {
        files->setSearchPaths(m_searchPaths);
        files->purgeCachedEntries();
        lumo2d::SpriteFrameCache::destroyInstance();
        WidgetFixture::TearDown();
    }

    static std::string sourceFolder() { return std::string(std::getenv("LUMORA_TEST_DATA")) + "/studio/ui"; }
    static std::string buildFolder() { return support::buildDataPath("studio/ui").string(); }

    // Writes bytes into the private folder and answers the full path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path path = m_home.path() / "files" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    lumo2d::FileUtils* files = nullptr;

private:
    TestHome m_home;
    std::vector<std::string> m_searchPaths;
};

}  // namespace lumostudio::testing
