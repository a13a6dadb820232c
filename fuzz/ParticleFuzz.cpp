// Particle descriptions (property lists) read from a file into an emitter, inline images (base64,
// gzip) decoded into its texture, then a few steps of the emitter run.

#include "engine/2d/ParticleSystemQuad.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "engine/renderer/TextureCache.h"
#include "fuzz/FuzzFile.h"
#include "fuzz/HeadlessGl.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzgl::makeCurrent();
    if (lumo2d::ParticleSystemQuad* system =
            lumo2d::ParticleSystemQuad::create(fuzzfile::write(data, size, ".plist"))) {
        for (int step = 0; step < 3; ++step) {
            system->update(0.1f);
        }
    }
    lumo2d::PoolManager::getInstance()->getCurrentPool()->clear();
    lumo2d::Director::getInstance()->getTextureCache()->removeAllTextures();
    return 0;
}
