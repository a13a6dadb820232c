// One frame of the host's table for the TV, as the game makes it while its host room is open:
// the room drawn into the 1280 x 720 target, read back, its rows flipped, made an opaque picture
// and encoded as JPEG at 0.7. TableFrame gives the mean milliseconds of each step (draw_ms,
// readback_ms, flip_ms, convert_ms, jpeg_ms) and of the whole frame. The game runs headless on
// Mesa in a network namespace of its own (its peers broadcast), as on a handset hosting. With
// TABLE_FRAME_PPM set, the last frame is written there (binary PPM), for the public encoders.
//
//   bench/game_table_frame_vs_tjbench.sh

#include "engine/2d/Scene.h"
#include "engine/platform/LMEAGLView.h"
#include "game/CAppDice.h"
#include "game/CThreadWait.h"
#include "game/CUIRoomHost.h"
#include "game3d/bridge/CAppLumo.h"
#include "game3d/core/ImageBuffer.h"
#include "game3d/render/CRenderEngineGL.h"
#include "platform/gl/Context.h"
#include "platform/gl/GLFunctions.h"
#include "platform/gl/RenderTargetFunctions.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/engine/EngineView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point& start) {
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - start).count();
    start = now;
    return ms;
}

void writePpm(const plat::Image& picture, const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const uint32_t argb = picture.pixel(x, y);
            const unsigned char rgb[3] = {static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 8),
                                          static_cast<unsigned char>(argb)};
            std::fwrite(rgb, 1, 3, file);
        }
    }
    std::fclose(file);
}

void TableFrame(benchmark::State& state) {
    support::NetNamespace space;
    support::NetNamespace::Enter inside(space);
    support::EngineView view(480, 270, {.depthFormat = support::EngineView::kDepth24Stencil8, .manualClock = false});
    lumo2d::Scene* scene = lumo2d::Scene::create();
    scene->addChild(lumo2d::CAppLumo::create());
    CAppDice* app = CAppDice::CreateGameApp(nullptr);
    CThreadWait::Join();
    view.run(scene);
    view.tick();
    std::memcpy(app->m_gameCode, "LD--", 4);
    CThreadWait::StartHostThread();
    CThreadWait::Join();
    for (int i = 0; i < 60; ++i) {
        view.tick();
    }
    CUIRoomHost* room = app->m_pUIRoomHost;
    if (room == nullptr || !room->IsOpen(false)) {
        state.SkipWithError("the host room did not open");
        return;
    }

    auto* engine = static_cast<CRenderEngineGL*>(Hollo3D::CAppEngine::m_pRenderEngine);
    const plat::gl::RenderTargetFunctions& target = view.eaglView()->context()->renderTarget();
    TextureDescription& frame = app->m_texFrame;
    double draw = 0, readBack = 0, flip = 0, convert = 0, jpeg = 0;
    plat::Image last;
    size_t bytes = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        engine->m_pFBO = &CAppDice::GetTableTarget();
        room->ResetLayout();
        room->Draw();
        engine->EndDraw();
        room->OnSize();
        target.glFinish();
        draw += millisSince(start);
        target.glReadPixels(0, 0, CAppDice::kFrameWidth, CAppDice::kFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                            frame.m_pPixels);
        readBack += millisSince(start);
        Hollo3D::FlipImageRows(frame.m_pPixels, frame.m_nWidth, frame.m_nHeight, 4);
        flip += millisSince(start);
        const plat::Image picture =
            plat::Image::fromPixels(frame.m_nWidth, frame.m_nHeight, frame.m_pPixels, size_t(frame.m_nWidth) * 4,
                                    plat::Image::PixelFormat::RGBA, plat::Image::AlphaMode::Ignored);
        convert += millisSince(start);
        const auto encoded = plat::encodeJPEG(picture, 0.7);
        jpeg += millisSince(start);
        bytes = encoded ? encoded->size() : 0;
        last = picture;
        engine->m_pFBO = &engine->m_fboOS;
        benchmark::DoNotOptimize(bytes);
    }
    const double n = double(state.iterations());
    state.counters["draw_ms"] = draw / n;
    state.counters["readback_ms"] = readBack / n;
    state.counters["flip_ms"] = flip / n;
    state.counters["convert_ms"] = convert / n;
    state.counters["jpeg_ms"] = jpeg / n;
    state.counters["frame_ms"] = (draw + readBack + flip + convert + jpeg) / n;
    state.counters["jpeg_bytes"] = double(bytes);

    if (const char* path = std::getenv("TABLE_FRAME_PPM"); path != nullptr && !last.isEmpty()) {
        writePpm(last, path);
    }
    CAppDice::ExitDuvoReve();
    view.tick();
}
BENCHMARK(TableFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
