/*
 * Runs a cut in two stages: the main thread loads the file and turns its run loop until the slide
 * sizes are known, then a serial queue works through a deque holding one closure per slide. A
 * closure hops back to the main queue to scroll and picture the web view, and blocks the worker
 * until the answer comes. The two sides share the guarded deque, a stop flag and a counter that a
 * new cut raises. Work and reports carry the counter value they began with, so leftovers of an
 * earlier cut are recognised and dropped.
 */
#include "app/photos/ZKPowerpointCutter.h"

#include "app/documents/ZKPowerpointAnalyzer.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/web/URLRequest.h"
#include "platform/web/WebView.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <iterator>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

std::shared_ptr<ZKPowerpointCutter> ZKPowerpointCutter::create() {
    return std::make_shared<ZKPowerpointCutter>();
}

bool ZKPowerpointCutter::cutFile(const std::string& file, const std::string& directory, bool subDirectory, float width,
                                 const std::shared_ptr<plat::ui::View>& parasitismView, ProgressBlock progress) {
    std::string folder = directory;
    if (subDirectory) {
        // The name comes from outside: it must stay one component inside the folder.
        const fs::path name = fs::path(file).filename().stem();
        // "docs/deck.pptx" gives "deck". A path ending in a slash gives an empty name, and ".."
        // gives itself, which would lead out of the folder.
        if (name.empty() || name == "." || name == "..") {
            return false;
        }
        folder = (fs::path(directory) / name).string();
        std::error_code ignored;
        fs::create_directories(folder, ignored);
    }
    // Stored only after the name has passed, so a refused name leaves a running cut and its block
    // untouched.
    m_progress = std::move(progress);
    return cutFile(file, folder, width, parasitismView);
}

bool ZKPowerpointCutter::cutFile(const std::string& file, const std::string& directory, float width,
                                 const std::shared_ptr<plat::ui::View>& parasitismView) {
    // Raised before m_stop is cleared: a worker that stop() has ended would otherwise find the
    // flag down and its own generation still current, and go on.
    const unsigned generation = ++m_generation;
    m_stop = false;
    // What an earlier cut left goes here, on the main thread, with the web view it holds.
    m_operations.exchange({}).clear();

    const double hostHeight = parasitismView ? parasitismView->frame().height() : 0;
    // The height is provisional, 600 for a width of 800, until the slides' own proportions are
    // known.
    auto webView = plat::web::WebView::create(plat::Rect(0, hostHeight, width, double(width) * 3 / 4));
    webView->setScalesPageToFit(true);
    webView->setUserInteractionEnabled(false);  // only its pictures are used
    webView->setDelegate(weak_from_this());
    m_loaded = false;
    m_loadFailed = false;
    if (parasitismView) {
        parasitismView->addSubview(webView);
    }
    const auto request = plat::web::URLRequest::requestWithURL(plat::URL::fileURLWithPath(file));
    auto analyzer = ZKPowerpointAnalyzer::create(webView);
    // Set before the load starts, because the delegate methods ignore any view but this one. It is
    // cleared after the wait, so that a later stop() leaves the run loop alone.
    m_waitingFor = webView.get();
    webView->loadRequest(request);
    const bool measured = waitForMeasurements(*analyzer);
    m_waitingFor = nullptr;

    const uint32_t totalPage = measured ? analyzer->totalPage() : 0;
    if (totalPage > 0) {
        // Sizes the view to one slide: a native 960 by 540 slide shown 800 wide gets a height of
        // 540 * 800 / 960 = 450.
        plat::Rect frame = webView->frame();
        frame.size.height = double(analyzer->nativeSlideHeight()) * double(analyzer->currentSlideWidth()) /
                            double(analyzer->nativeSlideWidth());
        webView->setFrame(frame);
        std::error_code ignored;
        if (!fs::exists(directory, ignored)) {
            fs::create_directories(directory, ignored);
        }
        m_stop = false;
        std::deque<SlideTask> tasks;
        for (uint32_t i = 0; i < totalPage; ++i) {
            tasks.push_back(slideTask(webView, analyzer, i, directory, generation));
        }
        m_operations.with([&tasks](std::deque<SlideTask>& operations) {
            std::move(tasks.begin(), tasks.end(), std::back_inserter(operations));
        });
        // Started only after the tasks are queued, since a worker that finds the deque empty ends.
        startWorker(generation);
    } else {
        // Nothing will be reported: the view goes now, with its page.
        m_progress = nullptr;
        webView->setDelegate({});
        webView->close();
    }
    // The queued tasks hold the web view and the analyzer, so both outlive this method although
    // the host lets the view go.
    webView->removeFromSuperview();
    return totalPage > 0;
}

// Turns the run loop one step at a time and looks at the measurements after each. stop() and a
// failed load cut a step short, so their flags are read first. The time limit is tested at the end
// of a round, so the wait can run past it by about one turn.
bool ZKPowerpointCutter::waitForMeasurements(ZKPowerpointAnalyzer& analyzer) {
    const double start = plat::Clock::now();
    for (bool firstTurn = true;; firstTurn = false) {
        plat::RunLoop::current().runFor(kWaitTurn);
        if (m_stop || m_loadFailed) {
            return false;
        }
        // The first round never counts, even with every size positive: at least one invalidate()
        // comes before the values that are accepted.
        const bool usable = !firstTurn && analyzer.totalPage() >= 1 && analyzer.nativeSlideWidth() > 0 &&
                            analyzer.nativeSlideHeight() > 0 && analyzer.currentSlideWidth() > 0 &&
                            analyzer.currentSlideHeight() > 0 && m_loaded;
        analyzer.invalidate();
        if (usable) {
            // The cut uses this last measurement: the page answers it first (answers that came
            // already are taken without a turn of the clock).
            for (double turn = 0; analyzer.isMeasuring() && !m_stop; turn = kAnswerTurn) {
                plat::RunLoop::current().runFor(turn);
            }
            return !m_stop;
        }
        if (plat::Clock::now() - start >= kMeasureTimeout) {
            return false;
        }
    }
}

ZKPowerpointCutter::SlideTask ZKPowerpointCutter::slideTask(const std::shared_ptr<plat::web::WebView>& webView,
                                                            const std::shared_ptr<ZKPowerpointAnalyzer>& analyzer,
                                                            uint32_t index, const std::string& folder,
                                                            unsigned generation) {
    // The bare `this` avoids a cycle, as the tasks sit in the cutter's own deque; the closure in
    // startWorker keeps the cutter alive while a task runs. Run on the main thread, a task would
    // wait for itself.
    return [this, webView, analyzer, index, folder, generation] {
        const uint32_t page = index + 1;
        const std::string fileName = std::to_string(page) + ".png";
        // The web view is a main-thread object: scroll and ask for the picture there; this thread
        // waits for the page's answer, the main thread does not.
        auto taken = std::make_shared<std::promise<plat::Image>>();
        auto coming = taken->get_future();
        plat::DispatchQueue::main().async([webView, analyzer, page, scale = m_imageScale, taken] {
            webView->scrollView()->setContentOffset(analyzer->offsetForPage(page));
            webView->pictureWithScale(scale, [taken](plat::Image picture) { taken->set_value(std::move(picture)); });
        });
        const plat::Image picture = coming.get();
        auto png = picture.isEmpty() ? std::nullopt : plat::encodePNG(picture);
        if (!png || !plat::files::writeFileAtomically(fs::path(folder) / fileName, *png)) {
            reportFailure(
                generation,
                plat::Error{"NSCocoaErrorDomain", 512, "The slide " + fileName + " could not be written.", {}});
            return false;
        }
        plat::DispatchQueue::main().async(
            [self = shared_from_this(), generation, folder, fileName, page, total = analyzer->totalPage()] {
                self->reportSlide(generation, folder, fileName, page, total);
            });
        return true;
    };
}

void ZKPowerpointCutter::startWorker(unsigned generation) {
    // The closure is mutable so that it can move its reference on; a copy left behind could be the
    // last one and destroy the cutter on the worker thread.
    m_workerQueue.async([self = shared_from_this(), generation]() mutable {
        self->runWorker(generation);
        // The cutter, and with it the web view, are let go on the main queue.
        plat::DispatchQueue::main().async([self = std::move(self)] {});
    });
}

// Ends when the deque is empty, a slide fails or the cut is over. The check before the loop keeps
// a late worker of an older cut from taking a newer cut's tasks.
void ZKPowerpointCutter::runWorker(unsigned generation) {
    if (ended(generation)) {
        return;
    }
    for (;;) {
        SlideTask task = m_operations.with([](std::deque<SlideTask>& operations) {
            SlideTask first;
            if (!operations.empty()) {
                first = std::move(operations.front());
                operations.pop_front();
            }
            return first;
        });
        if (!task) {
            return;
        }
        const bool written = task();
        // The task may hold the last reference to the web view, so it too is destroyed on the main
        // queue.
        plat::DispatchQueue::main().async([done = std::move(task)] {});
        if (!written || ended(generation)) {
            return;
        }
    }
}

void ZKPowerpointCutter::reportSlide(unsigned generation, const std::string& folder, const std::string& fileName,
                                     uint32_t page, uint32_t totalPage) {
    if (generation != m_generation || !m_progress) {
        return;
    }
    // Called through a copy, because the block may call stop(), which empties m_progress while the
    // function is still running.
    auto progress = m_progress;
    progress(folder, fileName, page, totalPage);
    if (page == totalPage) {
        m_progress = nullptr;
    }
}

void ZKPowerpointCutter::reportFailure(unsigned generation, const plat::Error& error) {
    plat::DispatchQueue::main().async([self = shared_from_this(), generation, error] {
        if (generation != self->m_generation || !self->m_failure) {
            return;
        }
        self->m_progress = nullptr;
        // Taken out before the call, which makes it a single report and lets the block set a new
        // one.
        auto failure = std::exchange(self->m_failure, nullptr);
        failure(error);
    });
}

// The worker sees the flag at its next check, so a slide in progress is still written but no
// longer reported. Tasks not yet taken stay in the deque until the next cut or the cutter's end.
void ZKPowerpointCutter::stop() {
    m_stop = true;
    m_progress = nullptr;
    m_failure = nullptr;
    if (m_waitingFor) {
        plat::RunLoop::current().stop();
    }
}

void ZKPowerpointCutter::webViewDidFinishLoad(plat::web::WebView& webView) {
    if (&webView == m_waitingFor) {
        m_loaded = true;
    }
}

void ZKPowerpointCutter::webViewDidFailLoadWithError(plat::web::WebView& webView, const plat::Error&) {
    if (&webView == m_waitingFor) {
        m_loadFailed = true;
        // Ends the current turn, so the wait sees the failure at once.
        plat::RunLoop::current().stop();
    }
}
