// Office documents and PDF pages: the time from opening a 30-slide pptx to the picture of its
// first page (with a new LibreOffice profile, and with the profile warm), and the time to draw one
// page 1024 pixels wide, next to `pdftoppm -r 96` drawing every page of the same PDF in the same
// run. The deck is made at start from a flat ODF text with LibreOffice itself.

#include "bench/RunProgram.h"
#include "bench/SlideDeck.h"
#include "platform/documents/OfficeConverter.h"
#include "platform/documents/PdfDocument.h"
#include "platform/foundation/Error.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <utime.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using plat::documents::OfficeConverter;
using plat::documents::PdfDocument;

constexpr int kSlides = 30;
constexpr int kPageWidth = 1024;

struct Deck {
    fs::path folder;
    fs::path pptx;
    fs::path pdf;
};

// A 30-slide deck, its pptx and (through the converter) its PDF, made once.
const Deck& deck() {
    static Deck made = [] {
        Deck d;
        d.folder = fs::temp_directory_path() / ("lumora-documents-bench-" + std::to_string(getpid()));
        d.pptx = makeSlideDeck(d.folder, kSlides);
        return d;
    }();
    return made;
}

void useHome(const fs::path& home) {
    fs::create_directories(home);
    setenv("LUMORA_HOME", home.c_str(), 1);
}

// Opening the deck: conversion (or not), PDF open, first page drawn 1024 wide.
bool firstPicture(const fs::path& pptx, fs::path* pdfOut = nullptr) {
    plat::Error error;
    auto pdf = OfficeConverter::shared().convertNow(pptx, &error);
    if (!pdf) {
        return false;
    }
    auto document = PdfDocument::open(*pdf);
    auto size = document ? document->pageSize(1) : std::nullopt;
    if (!size) {
        return false;
    }
    auto page = document->renderPage(1, kPageWidth, int(kPageWidth * size->height / size->width));
    if (pdfOut) {
        *pdfOut = *pdf;
    }
    return bool(page);
}

void BM_OpenDeckNewProfile(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        useHome(deck().folder / ("new-" + std::to_string(run++)));
        state.ResumeTiming();
        if (!firstPicture(deck().pptx)) {
            state.SkipWithError("conversion failed");
        }
    }
}
BENCHMARK(BM_OpenDeckNewProfile)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

void BM_OpenDeckWarmProfile(benchmark::State& state) {
    useHome(deck().folder / "warm");
    firstPicture(deck().pptx);  // makes the profile
    for (auto _ : state) {
        state.PauseTiming();
        utime(deck().pptx.c_str(), nullptr);  // a changed file is converted again
        state.ResumeTiming();
        if (!firstPicture(deck().pptx)) {
            state.SkipWithError("conversion failed");
        }
    }
}
BENCHMARK(BM_OpenDeckWarmProfile)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

fs::path deckPdf() {
    useHome(deck().folder / "warm");
    fs::path pdf;
    firstPicture(deck().pptx, &pdf);
    return pdf;
}

void BM_DrawPage1024Wide(benchmark::State& state) {
    auto document = PdfDocument::open(deckPdf());
    if (!document) {
        state.SkipWithError("no PDF");
        return;
    }
    int page = 0;
    for (auto _ : state) {
        int number = page++ % document->pageCount() + 1;
        auto size = document->pageSize(number);
        benchmark::DoNotOptimize(
            document->renderPage(number, kPageWidth, int(kPageWidth * size->height / size->width)));
    }
    state.counters["pages"] = double(page);
}
BENCHMARK(BM_DrawPage1024Wide)->Unit(benchmark::kMillisecond)->UseRealTime();

// pdftoppm drawing every page at 96 dpi (720 pt wide pages: 960 pixels); time per page.
void BM_PdftoppmPerPage(benchmark::State& state) {
    fs::path pdf = deckPdf();
    fs::path out = deck().folder / "pdftoppm";
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        runProgram({"pdftoppm", "-r", "96", "-png", pdf.string(), out.string()});
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds / kSlides);
    }
}
BENCHMARK(BM_PdftoppmPerPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
