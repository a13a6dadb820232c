/*
 * Plays the part of a browser engine: it keeps a history of URLs and reports the start, finish or
 * failure of each load from the pages of the current FakeWeb. A load runs from startLoad or a
 * history step through show, which queues the start events, to finish, which draws the page and
 * queues the navigations it makes by itself. Queued blocks carry the value m_generation had when
 * they were made and do nothing once it has moved on. They hold the view weakly, so a pending load
 * does not keep it alive. Everything queued runs on the main queue, and the members have no lock.
 */
#include "platform/web/FakeWebView.h"

#include "platform/core/DispatchQueue.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Create.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/web/FakeWeb.h"
#include "platform/web/WebErrors.h"

#include <algorithm>
#include <cmath>

namespace plat::web {

std::shared_ptr<FakeWebView> FakeWebView::create(const ui::Rect& frame) {
    return ui::create<FakeWebView>(frame);
}

std::weak_ptr<FakeWebView> FakeWebView::weakSelf() {
    return std::static_pointer_cast<FakeWebView>(shared_from_this());
}

const FakeWebPage* FakeWebView::currentPage() const {
    auto* web = FakeWeb::current();
    // An empty history leaves m_index at 0, which is not below the size 0, so the answer is null
    // then, as it is without a FakeWeb.
    return web && m_index < m_history.size() ? web->page(m_history[m_index]) : nullptr;
}

std::optional<std::string> FakeWebView::currentURL() const {
    if (m_index < m_history.size()) {
        return m_history[m_index];
    }
    return std::nullopt;
}

void FakeWebView::startLoad(const std::string& url) {
    if (m_closed) {
        return;
    }
    // Loading drops the entries ahead of the current one: with a, b, c at index 0, loading d
    // leaves a, d at index 1. An empty history is skipped, since resizing it to 1 would put in an
    // empty URL.
    if (!m_history.empty()) {
        m_history.resize(m_index + 1);
    }
    m_history.push_back(url);
    m_index = m_history.size() - 1;
    show(url);
}

void FakeWebView::show(const std::string& url) {
    if (m_loading) {
        reportDidFail(cancelledLoadError(url));
    }
    if (auto* web = FakeWeb::current()) {
        web->recordLoad(url);
    }
    m_loading = true;
    m_scroll = {};
    // Makes the blocks of the earlier load stale before this one queues its own.
    unsigned generation = ++m_generation;
    auto* page = currentPage();
    // A page counts as at least one frame. With 3 frames show reports three starts, and finish
    // reports two finishes in its loop and the last one as a finish or a failure.
    int frames = page ? std::max(page->frames, 1) : 1;
    double duration = page ? page->loadDuration : 0;
    // Read now, in the caller's turn, not in the queued block. When it is true the loop below
    // begins at 1, so 3 frames give two more starts.
    bool started = takeStartAlreadyReported();
    DispatchQueue::main().async([weak = weakSelf(), generation, frames, duration, started] {
        auto self = weak.lock();
        if (!self || generation != self->m_generation) {
            return;
        }
        for (int i = started ? 1 : 0; i < frames; ++i) {
            self->reportDidStart();
        }
        // The load's duration counts from the start events, not from the call to show.
        DispatchQueue::main().after(duration, [weak, generation] {
            if (auto view = weak.lock()) {
                view->finish(generation);
            }
        });
    });
}

void FakeWebView::finish(unsigned generation) {
    // A stop, a close or a newer load may have come during the delay.
    if (generation != m_generation || !m_loading) {
        return;
    }
    m_loading = false;
    fitPageWidth();
    updateScrollView();
    layer()->setContents(std::make_shared<plat::Image>(capturePicture()));  // the page shows once loaded
    pageDidShow();
    const FakeWebPage* page = currentPage();
    int frames = page ? std::max(page->frames, 1) : 1;
    for (int i = 1; i < frames; ++i) {
        reportDidFinish();
    }
    // A failing page still reports its other frames as finished, but its own navigations are never
    // queued.
    if (page && page->failure) {
        reportDidFail(*page->failure);
        return;
    }
    reportDidFinish();
    if (!page) {
        return;
    }
    // Each delay counts from this finish. The blocks carry the generation passed in, so if a
    // callback above already began another load, or one of these navigations does, the rest are
    // dropped.
    for (const auto& [delay, url] : page->navigations) {
        DispatchQueue::main().after(delay, [weak = weakSelf(), generation, url = url] {
            if (auto view = weak.lock()) {
                view->pageNavigates(generation, url);
            }
        });
    }
}

void FakeWebView::pageNavigates(unsigned generation, const std::string& url) {
    if (generation != m_generation || m_closed) {
        return;
    }
    bool network = url.rfind("http:", 0) == 0 || url.rfind("https:", 0) == 0;
    // The question is asked for every scheme, but only an allowed http or https URL is loaded.
    // Another scheme therefore reaches the decision and leaves the page where it is.
    bool allowed = shouldStartLoad(url, WebViewNavigationType::Other);
    if (network && allowed) {
        startLoad(url);
    }
}

void FakeWebView::engineStopLoading() {
    if (!m_loading) {
        return;
    }
    // The queued events are made stale and the loading flag is cleared before the report, so code
    // called from it finds the view idle.
    ++m_generation;
    m_loading = false;
    reportDidFail(cancelledLoadError(currentURL().value_or("")));
}

void FakeWebView::goBack() {
    // canGoBack comes first and keeps m_index - 1 from wrapping at 0. The index moves only once
    // the step is allowed, so a refusal changes nothing; show then leaves the history's entries as
    // they are, unlike startLoad.
    if (canGoBack() && shouldStartLoad(m_history[m_index - 1], WebViewNavigationType::BackForward)) {
        --m_index;
        show(m_history[m_index]);
    }
}

void FakeWebView::goForward() {
    if (canGoForward() && shouldStartLoad(m_history[m_index + 1], WebViewNavigationType::BackForward)) {
        ++m_index;
        show(m_history[m_index]);
    }
}

void FakeWebView::reload() {
    if (m_index < m_history.size() && shouldStartLoad(m_history[m_index], WebViewNavigationType::Reload)) {
        show(m_history[m_index]);
    }
}

// As a Chromium web view answers at once: only what a page reports, the rest runs unanswered.
std::string FakeWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    if (auto* web = FakeWeb::current()) {
        web->recordScript(script);
    }
    // Answered from the history, so these work even for a URL that has no page.
    if (script == "location.href" || script == "document.URL") {
        return currentURL().value_or("");
    }
    return script == "document.title" || script == "navigator.userAgent" ? pageAnswer(script) : "";
}

// The page runs the script on a later turn of the main queue, as it is then.
void FakeWebView::evaluateJavaScript(const std::string& script, JavaScriptDone done) {
    if (auto* web = FakeWeb::current()) {
        web->recordScript(script);
    }
    DispatchQueue::main().async([weak = weakSelf(), script, done = std::move(done)] {
        auto self = weak.lock();
        // The callback runs even if the view has gone or closed, then with an error, so a caller
        // waiting for it is not left hanging.
        if (!self || self->m_closed) {
            done("", scriptUnansweredError("The web view closed."));
            return;
        }
        done(self->pageAnswer(script), std::nullopt);
    });
}

std::string FakeWebView::pageAnswer(const std::string& script) const {
    const FakeWebPage* page = currentPage();
    if (!page) {
        return "";
    }
    // A listed answer wins over the page's function, and the function may decline by returning
    // nothing. The page's title is the last resort, for document.title alone.
    if (auto found = page->answers.find(script); found != page->answers.end()) {
        return found->second;
    }
    if (page->answer) {
        if (auto answer = page->answer(script)) {
            return *answer;
        }
    }
    return script == "document.title" ? page->title : "";
}

void FakeWebView::close() {
    m_closed = true;
    // Ends the queued events without reporting a failure, unlike engineStopLoading.
    ++m_generation;
    m_loading = false;
}

plat::Image FakeWebView::capturePicture() {
    const FakeWebPage* page = currentPage();
    if (page && page->picture) {
        return *page->picture;
    }
    double scale = ui::Screen::mainScreen().scale();
    // Without a picture the page is opaque white, sized in pixels: a view of 100 x 50 points at
    // scale 2 gives 200 x 100.
    plat::Image blank(int(std::lround(bounds().width() * scale)), int(std::lround(bounds().height() * scale)), scale);
    std::fill_n(blank.mutablePixels(), size_t(blank.width()) * size_t(blank.height()),
                plat::premultipliedPixel(255, 255, 255, 255));
    return blank;
}

void FakeWebView::fitPageWidth() {
    const FakeWebPage* page = currentPage();
    // A view 320 wide showing a page 640 wide gets scale 0.5. Without a page or with a width of
    // zero the former scale stays, and nothing is divided by zero.
    if (scalesPageToFit() && page && page->documentSize.width > 0 && bounds().width() > 0) {
        m_scale = bounds().width() / page->documentSize.width;
    }
}

void FakeWebView::viewportDidChange() {
    fitPageWidth();
    updateScrollView();
}

PageMetrics FakeWebView::pageMetrics() {
    const FakeWebPage* page = currentPage();
    PageMetrics metrics;
    // Both sides must be above zero: a page of 800 x 0 takes the view's whole size, not just its
    // height.
    metrics.documentSize =
        page && page->documentSize.width > 0 && page->documentSize.height > 0 ? page->documentSize : bounds().size;
    metrics.scrollPosition = m_scroll;
    metrics.pageScale = m_scale;
    return metrics;
}

}  // namespace plat::web
