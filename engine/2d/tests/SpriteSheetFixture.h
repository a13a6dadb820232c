#pragma once
// A private bundle holding a copy of tests/data/sprites under "sprites/" (the sheet, its plists in
// every format and the malformed ones; see make_sheet.py), the recording GL with room for the
// sheet, and a director whose texture cache loads from that bundle. The engine is purged at the end.

#include "engine/2d/AnimationCache.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/platform/tests/ResourceFolder.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/tests/RendererFixture.h"
#include "tests/support/graphics/RecordingGL.h"

#include <cstdlib>
#include <filesystem>

namespace lumo2d::testing {

// Copies tests/data/sprites into the bundle folder as "sprites/".
inline void copySpriteSheet(const std::filesystem::path& resources) {
    std::filesystem::copy(std::filesystem::path(std::getenv("LUMORA_TEST_DATA")) / "sprites", resources / "sprites",
                          std::filesystem::copy_options::recursive);
}

class SpriteSheetFixture : public ResourceFolder {
protected:
    void SetUp() override {
        copySpriteSheet(resources());
        gl.setInteger(GL_MAX_TEXTURE_SIZE, 2048);
        GL::invalidateStateCache();
        Configuration::getInstance()->gatherGPUInfo();
        director = Director::getInstance();
    }

    void TearDown() override {
        purgeEngine();
        SpriteFrameCache::destroyInstance();  // a cache made after the director went
        AnimationCache::destroyInstance();
    }

    TextureCache* textures() const { return director->getTextureCache(); }
    // Copies a file inside the bundle, replacing what is there.
    void copyResource(const std::string& from, const std::string& to) const {
        std::filesystem::create_directories((resources() / to).parent_path());
        std::filesystem::copy_file(resources() / from, resources() / to,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    support::RecordingGL gl;
    Director* director = nullptr;
};

}  // namespace lumo2d::testing
