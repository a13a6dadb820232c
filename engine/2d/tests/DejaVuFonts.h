#pragma once
// DejaVu Sans and DejaVu Sans Mono copied from the system's fonts into a fresh resource folder,
// with a director over the recording GL driver for the atlases.

#include "engine/base/Configuration.h"
#include "engine/platform/tests/ResourceFolder.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <filesystem>
#include <string>

namespace lumo2d::testing {

class DejaVuFonts : public ResourceFolder {
protected:
    static constexpr const char* kSans = "fonts/DejaVuSans.ttf";
    static constexpr const char* kMono = "fonts/DejaVuSansMono.ttf";
    static constexpr const char* kSystemFonts = "/usr/share/fonts/truetype/dejavu/";
    static constexpr const char* kPython = "/usr/bin/python3";  // the one with the system's numpy and scipy

    DejaVuFonts() {
        purgeEngine();
        gl.setInteger(GL_MAX_TEXTURE_SIZE, 1024);
        Configuration::getInstance()->gatherGPUInfo();
        Director::getInstance();
        std::filesystem::create_directories(resources() / "fonts");
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSansMono.ttf"}) {
            std::filesystem::copy_file(std::string(kSystemFonts) + name, resources() / "fonts" / name);
        }
    }
    ~DejaVuFonts() override { purgeEngine(); }

    std::string path(const std::string& name) const { return (resources() / name).string(); }
    static std::string script(const std::string& name) {
        return std::string(std::getenv("LUMORA_TEST_DATA")) + "/fonts/" + name;
    }

    support::RecordingGL gl;
};

}  // namespace lumo2d::testing
