// Every page of a PDF (LUMORA_BENCH_PDF) drawn at LUMORA_BENCH_DPI (default 96), the document
// opened anew each pass, as a viewer opening it would: pages a second, for bench/compare/pdf.sh.

#include "platform/documents/PdfDocument.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

void PdfPagesAtDpi(benchmark::State& state) {
    const char* path = std::getenv("LUMORA_BENCH_PDF");
    const char* dpiText = std::getenv("LUMORA_BENCH_DPI");
    const double dpi = dpiText ? std::atof(dpiText) : 96.0;
    if (!path || !plat::documents::PdfDocument::open(path)) {
        state.SkipWithError("LUMORA_BENCH_PDF names no PDF");
        return;
    }
    int64_t pages = 0;
    for (auto _ : state) {
        auto document = plat::documents::PdfDocument::open(path);
        for (int number = 1; number <= document->pageCount(); ++number) {
            auto page = document->renderPage(number, dpi);
            benchmark::DoNotOptimize(page);
            ++pages;
        }
    }
    state.SetItemsProcessed(pages);
}
BENCHMARK(PdfPagesAtDpi)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
