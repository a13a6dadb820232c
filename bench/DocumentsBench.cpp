// Office documents and PDF pages: the time from opening a 30-slide pptx to the picture of its
// first page (with a new LibreOffice profile, and with the profile warm), and the time to draw one
// page 1024 pixels wide, next to `pdftoppm -r 96` drawing every page of the same PDF in the same
// run. The deck is made at start from a flat ODF text with LibreOffice itself.
//
// Then the document viewer's page change on a 100-page PDF of 4:3 pages (text and shapes) on a
// 1024 x 768 pad, without its 0.5 s display (virtual time): the page drawn, its picture taken and
// encoded as the JPEG cast (to a transmitter that only keeps it); next to it, in the same run,
// `pdftoppm -f n -l n -scale-to 1024 -png` drawing the same page (program start and PNG included).
//
//   cmake --preset bench && cmake --build build/bench --target bench_DocumentsBench
//   LUMORA_BUNDLE=resources build/bench/bench/bench_DocumentsBench --benchmark_filter='PageChange|ScaleTo'

#include "app/documents/ZKDocumentViewController.h"
#include "app/receivers/ZKDeviceController.h"
#include "bench/RunProgram.h"
#include "bench/SlideDeck.h"
#include "platform/core/ManualClock.h"
#include "platform/documents/OfficeConverter.h"
#include "platform/documents/PdfDocument.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Error.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/app/ScriptedTransmitter.h"
#include "tests/support/app/SelectedReceiver.h"
#include "tests/support/graphics/PdfFixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <utime.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>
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

constexpr int kBookPages = 100;

// A 100-page PDF of 800 x 600 pt pages: a heading, 30 lines of text, a box and a disc per page.
const fs::path& bookPdf() {
    static const fs::path made = [] {
        const fs::path folder = fs::temp_directory_path() / ("lumora-viewer-bench-" + std::to_string(getpid()));
        std::vector<pdffixture::Page> pages;
        for (int n = 1; n <= kBookPages; ++n) {
            std::ostringstream drawing;
            drawing << "0.1 0.3 0.7 rg 40 500 720 70 re f\n"
                    << "BT /F1 32 Tf 1 1 1 rg 60 522 Td (Chapter " << n << ") Tj ET\n"
                    << "BT /F1 11 Tf 0 0 0 rg 14 TL 60 470 Td";
            for (int line = 0; line < 30; ++line) {
                drawing << " (Line " << line << " of page " << n
                        << ": the quick brown fox jumps over the lazy dog, twice over.) '";
            }
            drawing << " ET\n"
                    << "0.9 0.5 0.1 rg 560 60 180 120 re f\n"
                    << "0.2 0.6 0.3 rg 690 350 m 690 383 663 410 630 410 c 597 410 570 383 570 350 c "
                    << "570 317 597 290 630 290 c 663 290 690 317 690 350 c f";
            pages.emplace_back(800, 600, 1, 1, 1, drawing.str());
        }
        const fs::path file = folder / "book.pdf";
        fs::create_directories(folder);
        pdffixture::writePdf(file, pages);
        return file;
    }();
    return made;
}

// Pages forward through the book and back again, each change a cast.
void BM_ViewerPdfPageChange(benchmark::State& state) {
    useHome(bookPdf().parent_path() / "home");
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
    plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
    auto transmitter = support::ScriptedTransmitter::create();
    auto registry = ZKDeviceController::sharedDeviceController();
    support::selectScriptedReceiver(*registry, transmitter);
    auto window = plat::ui::Window::create({0, 0, 1024, 768});
    auto navigation = plat::ui::NavigationController::create(plat::ui::ViewController::create());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    clock.advance(0);
    auto screen = plat::ui::create<ZKDocumentViewController>();
    screen->setDocURL(plat::URL::fileURLWithPath(bookPdf().string()));
    screen->setShowLogoutButton(false);
    navigation->pushViewController(screen, false);
    clock.advance(1);
    if (screen->totalPage() != kBookPages) {
        state.SkipWithError(
            ("the book did not open: " + std::to_string(screen->totalPage()) + " pages, title " + screen->title())
                .c_str());
        return;
    }
    bool forward = true;
    for (auto _ : state) {
        const size_t before = transmitter->calls("sendImageWithData").size();
        if (forward) {
            screen->nextPage();
        } else {
            screen->previousPage();
        }
        if (transmitter->calls("sendImageWithData").size() != before + 1) {
            state.SkipWithError("no cast");
            break;
        }
        if (screen->currentPage() == kBookPages || screen->currentPage() == 1) {
            forward = !forward;
        }
    }
    state.counters["jpeg_kB"] = double(transmitter->calls("sendImageWithData").back().data.size()) / 1000;
    window->setRootViewController(nullptr);
    clock.advance(1);
    ZKDeviceController::resetForTesting();
}
BENCHMARK(BM_ViewerPdfPageChange)->Unit(benchmark::kMillisecond)->UseRealTime();

// pdftoppm drawing one page of the book 1024 pixels wide, page after page.
void BM_PdftoppmPageScaleTo1024(benchmark::State& state) {
    const fs::path out = bookPdf().parent_path() / "pdftoppm-page";
    int page = 0;
    for (auto _ : state) {
        const std::string n = std::to_string(page++ % kBookPages + 1);
        if (runProgram({"pdftoppm", "-f", n, "-l", n, "-scale-to", "1024", "-png", "-singlefile", bookPdf().string(),
                        out.string()}) != 0) {
            state.SkipWithError("pdftoppm failed");
            break;
        }
    }
}
BENCHMARK(BM_PdftoppmPageScaleTo1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
