#pragma once
// The sound module in a private app home: the engine's resource manager installed with its log
// recorded, the bundle's "res_tavro/" and the home's "res/" on the 2D engine's search paths, and
// the module, the engine's current directory and the search paths put back when the rig goes.

#include "engine/platform/FileUtils.h"
#include "game/CMsound.h"
#include "game3d/bridge/ResourceLumo.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/io/CDirectory.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/TestHome.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gametest {

class LoggingResource : public ResourceLumo {
public:
    std::vector<std::string> lines;

    __attribute__((format(printf, 2, 3))) void Log(const char* format, ...) override {
        char line[260] = {};
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(line, sizeof line, format, arguments);
        va_end(arguments);
        lines.emplace_back(line);
    }
};

class SoundRig {
public:
    SoundRig() {
        CMsound::ResetForTesting();
        lumo2d::FileUtils* files = lumo2d::FileUtils::getInstance();
        m_searchPaths = files->getSearchPaths();
        files->addSearchPath((plat::Bundle::main().bundlePath() / "res_tavro").string() + "/");
        files->addSearchPath((m_home.path() / "res").string() + "/");
        m_resource = new LoggingResource();
        Hollo3D::CAppEngine::m_pResource = m_resource;
    }
    ~SoundRig() {
        CMsound::ResetForTesting();
        Hollo3D::CAppEngine::m_pResource = nullptr;
        delete m_resource;
        lumo2d::FileUtils::getInstance()->setSearchPaths(m_searchPaths);
        Hollo3D::CDirectory::ResetCurrentForTesting();
    }
    SoundRig(const SoundRig&) = delete;
    SoundRig& operator=(const SoundRig&) = delete;

    // The full path of a name under the home's "res/".
    std::string path(const std::string& name) const { return (m_home.path() / "res" / name).string(); }
    // Writes a file under the home's "res/" and answers its full path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file = path(name);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
    const std::vector<std::string>& log() const { return m_resource->lines; }

private:
    TestHome m_home;
    LoggingResource* m_resource;
    std::vector<std::string> m_searchPaths;
};

}  // namespace gametest
