// Shows the engine in the window host: a scene that paints a slowly changing colour in a GL-backed
// view of a plat::ui window, the mouse as one finger and the keyboard as text. Runs for the given
// number of seconds (default 3), then prints the frames shown and exits.

#include "apps/lumora/DemoHost.h"
#include "platform/gl/GLFunctions.h"

#include <cstdlib>

namespace {

class PaintedScene : public lumo2d::Scene {
public:
    static PaintedScene* create() {
        auto* scene = new PaintedScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    void visit(lumo2d::Renderer* renderer, const lumo2d::Mat4& transform, uint32_t flags) override {
        ++m_frames;
        const auto& gl = plat::gl::api();
        gl.glClearColor(0.1f, 0.4f + 0.002f * static_cast<float>(m_frames % 100), 0.8f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        Scene::visit(renderer, transform, flags);
    }

private:
    int m_frames = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    return demo::runEngineDemo("Lumora engine", "engine demo", seconds, [] { return PaintedScene::create(); });
}
