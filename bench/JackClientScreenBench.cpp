// The Black Jack player's screen built from its layout with its 53 card pictures on the headless
// Mesa context, the texture cache emptied before each round so every picture is read, decoded and
// uploaded; next to stb_image decoding the same 53 PNGs and uploading each as an RGBA texture on
// the same context (bench/compare/jack_screen.sh).

#include "bench/HolloHeadlessEngine.h"
#include "game/CUIJackClient.h"
#include "game3d/core/CacheLists.h"
#include "platform/foundation/Bundle.h"
#include "platform/gl/GLFunctions.h"

#include <benchmark/benchmark.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void BM_JackClientScreenWith53Cards(benchmark::State& state) {
    bench::HolloHeadlessEngine s(1280, 720, SFrameBuffer::FBO_COLOR_TEXTURE);
    int pictures = 0;
    for (auto _ : state) {
        auto* screen = new CUIJackClient();
        s.finish();
        state.PauseTiming();
        pictures = 0;
        for (int code = 0; code < CUIJackClient::kCardPictures; ++code) {
            pictures += screen->CardTexture(code) != nullptr ? 1 : 0;
        }
        delete screen;
        Hollo3D::ReleaseCaches(false);
        state.ResumeTiming();
    }
    state.counters["pictures"] = pictures;
}

void BM_StbImageAndUpload53Cards(benchmark::State& state) {
    bench::HolloHeadlessEngine s(1280, 720, SFrameBuffer::FBO_COLOR_TEXTURE);
    std::vector<std::string> paths;
    const auto folder = plat::Bundle::main().bundlePath() / "res_tavro/data_lumo/ui_bj/bj_image";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".png") {
            paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    std::vector<GLuint> names(paths.size());
    const plat::gl::GLFunctions& gl = plat::gl::api();
    for (auto _ : state) {
        gl.glGenTextures(GLsizei(names.size()), names.data());
        for (size_t i = 0; i < paths.size(); ++i) {
            int width = 0;
            int height = 0;
            int channels = 0;
            stbi_uc* pixels = stbi_load(paths[i].c_str(), &width, &height, &channels, 4);
            gl.glBindTexture(GL_TEXTURE_2D, names[i]);
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            stbi_image_free(pixels);
        }
        s.finish();
        state.PauseTiming();
        gl.glDeleteTextures(GLsizei(names.size()), names.data());
        state.ResumeTiming();
    }
    state.counters["pictures"] = double(paths.size());
}

}  // namespace

BENCHMARK(BM_JackClientScreenWith53Cards)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StbImageAndUpload53Cards)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
