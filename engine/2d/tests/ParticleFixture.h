#pragma once
// Particle systems over the recording GL: a private bundle holding tests/data/particles at its root
// (descriptions, textures/ and the inline-image ones; see make_particles.py), a 480x320 view for the
// renderer, and a probe that shows a system's pool and quads. describe() writes a description and
// loads it. Every test seeds rand() so births are repeatable.

#include "engine/2d/ParticleSystemQuad.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/tests/ResourceFolder.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/tests/RendererFixture.h"
#include "tests/support/graphics/RecordingGL.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace lumo2d::testing {

// A system whose pool and quads a test can read.
class ParticleProbe : public ParticleSystemQuad {
public:
    static ParticleProbe* create(const std::string& filename) {
        auto* probe = new ParticleProbe();
        if (!probe->initWithFile(filename)) {
            delete probe;
            return nullptr;
        }
        probe->autorelease();
        return probe;
    }

    Particle& particle(int index) { return m_particles[index]; }
    const V3F_C4B_T2F_Quad& quad(int index) const { return m_quads[index]; }
    int quadsWritten() const { return m_particleIdx; }
    int allocatedParticles() const { return m_allocatedParticles; }
    GLuint vertexBuffer() const { return m_buffersVBO[0]; }
    GLuint vao() const { return m_VAOname; }
};

// Copies tests/data/particles into the bundle folder's root.
inline void copyParticleFixtures(const std::filesystem::path& resources) {
    std::filesystem::copy(std::filesystem::path(std::getenv("LUMORA_TEST_DATA")) / "particles", resources,
                          std::filesystem::copy_options::recursive);
}

// A description in which nothing varies: one white particle of size 10 living 100 s, in gravity
// mode without gravity or speed, emitted forever at total / life a second.
inline ValueMap plainParticleDescription(int total = 10) {
    return ValueMap{
        {"maxParticles", Value(total)},     {"duration", Value(-1.0)},
        {"particleLifespan", Value(100.0)}, {"emitterType", Value(0)},
        {"startParticleSize", Value(10.0)}, {"finishParticleSize", Value(-1.0)},
        {"startColorRed", Value(1.0)},      {"startColorGreen", Value(1.0)},
        {"startColorBlue", Value(1.0)},     {"startColorAlpha", Value(1.0)},
        {"finishColorRed", Value(1.0)},     {"finishColorGreen", Value(1.0)},
        {"finishColorBlue", Value(1.0)},    {"finishColorAlpha", Value(1.0)},
        {"blendFuncSource", Value(GL_ONE)}, {"blendFuncDestination", Value(GL_ONE_MINUS_SRC_ALPHA)},
    };
}

class ParticleFixture : public ResourceFolder {
protected:
    void SetUp() override {
        copyParticleFixtures(resources());
        gl.setInteger(GL_MAX_TEXTURE_SIZE, 2048);
        GL::invalidateStateCache();
        Configuration::getInstance()->gatherGPUInfo();
        director = Director::getInstance();
        view = new GLView();
        view->setFrameSize(480, 320);
        director->setOpenGLView(view);
        renderer()->initGLView();
        std::srand(1);
    }

    void TearDown() override {
        purgeEngine();
        view->release();
    }

    Renderer* renderer() const { return director->getRenderer(); }
    TextureCache* textures() const { return director->getTextureCache(); }

    // Writes the description into the bundle under `name` and loads it from there.
    ParticleProbe* describe(ValueMap description, const std::string& name = "described.plist") {
        const std::filesystem::path path = resources() / name;
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(files->writeToFile(description, path.string())) << name;
        files->purgeCachedEntries();
        return ParticleProbe::create(name);
    }

    // Copies a file inside the bundle, replacing what is there.
    void copyResource(const std::string& from, const std::string& to) const {
        std::filesystem::create_directories((resources() / to).parent_path());
        std::filesystem::copy_file(resources() / from, resources() / to,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // What the node's visit submits, rendered on its own: {draw calls, indices}.
    std::pair<int64_t, int64_t> drawnBy(Node* node) const {
        node->visit(renderer(), Mat4::IDENTITY, 0);
        renderer()->render();
        return {renderer()->getDrawnBatches(), renderer()->getDrawnVertices()};
    }

    support::RecordingGL gl;
    Director* director = nullptr;
    GLView* view = nullptr;
};

}  // namespace lumo2d::testing
