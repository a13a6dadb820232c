// One SetText on a 400 x 52 text widget (the 2D engine draws the line, it is cut into the
// widget's buffer and uploaded) on the headless Mesa context. pango-view drawing the same line at
// the same size to a PNG is timed next to it with hyperfine:
//   hyperfine -N --warmup 3 "pango-view -q --font='Helvetica 24' --width=400 --height=52
//     --text='Start Host... 12345' -o /tmp/lumora-hollo-text.png"

#include "bench/HeadlessDirector.h"
#include "game3d/bridge/ResourceLumo.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/ui/CWidgetText.h"
#include "game3d/ui/CWinUI.h"

#include <benchmark/benchmark.h>

namespace {

void BM_HolloSetText400x52(benchmark::State& state) {
    bench::HeadlessDirector s(640, 480);
    Hollo3D::CAppEngine::m_pResource = new ResourceLumo();
    {
        Hollo3D::CWinUI window;
        Hollo3D::CWidgetText* label = window.AddWidgetText(Hollo3D::MakeUID("name"), 400, 52, nullptr);
        label->m_pTextDC->m_textRequest.m_fFontSize = 24.0f;
        for (auto _ : state) {
            label->SetText("Start Host... 12345");
            s.finish();
        }
        // The pixels the line covers: 0 would mean nothing was drawn.
        const TextureDescription& drawn = label->m_pTextDC->m_texDesc;
        int inked = 0;
        for (int i = 0; i < 400 * 52; ++i) {
            inked += drawn.m_pPixels[i * 4 + 3] != 0 ? 1 : 0;
        }
        state.counters["inked"] = inked;
    }
    delete Hollo3D::CAppEngine::m_pResource;
    Hollo3D::CAppEngine::m_pResource = nullptr;
}

}  // namespace

BENCHMARK(BM_HolloSetText400x52)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
