#pragma once
// Turns a presentation into one PNG per slide, named "%d.png" from 1, for the document viewer.
// The file is shown in a web view placed out of sight below a host view the caller lends; once
// its slides measure, the view is sized to one slide, and one worker on the cutter's serial queue
// then scrolls to each slide, pictures it (on the main queue, where the web view lives), encodes it
// and writes it atomically, slide after slide. The queue runs one worker at a time, so the slides
// of an earlier cut never interleave with a new cut's on the web view.
//
// The caller hears of each written slide through the progress block, on the main queue in slide
// order (dropped after the last slide), and of a slide that could not be written through the
// failure block, once; writing ends there. stop() drops both blocks and ends the writing before
// the next slide. The caller keeps the cutter while slides may come.

#include "platform/core/DispatchQueue.h"
#include "platform/core/Guarded.h"
#include "platform/foundation/Error.h"
#include "platform/web/WebViewDelegate.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace plat::ui {
class View;
}

class ZKPowerpointAnalyzer;

class ZKPowerpointCutter : public plat::web::WebViewDelegate, public std::enable_shared_from_this<ZKPowerpointCutter> {
public:
    using ProgressBlock =
        std::function<void(const std::string& folder, const std::string& fileName, uint32_t page, uint32_t totalPage)>;
    using FailureBlock = std::function<void(const plat::Error& error)>;

    // The wait for measurements gives up after this much clock time, past the office
    // converter's own time-out.
    static constexpr double kMeasureTimeout = 150;
    static constexpr double kWaitTurn = 1.0;
    // The turns in which the last measurement's answers are waited for.
    static constexpr double kAnswerTurn = 0.01;

    static std::shared_ptr<ZKPowerpointCutter> create();
    ZKPowerpointCutter() = default;

    // Scale of every slide picture; 0 is the screen's.
    float imageScale() const { return m_imageScale; }
    void setImageScale(float scale) { m_imageScale = scale; }
    // Set before a cut; called at most once, on the main queue.
    virtual void setFailureBlock(FailureBlock block) { m_failure = std::move(block); }

    // With subDirectory, the slides go into a folder named after the file (its name without the
    // extension) inside `directory`; a name that is not one plain path component fails the cut.
    // Returns once the file has loaded and measured and the slides are queued; false when the
    // slides never measured (a failed load, stop(), or kMeasureTimeout) or there are none.
    // Runs on the main thread and turns its run loop meanwhile.
    virtual bool cutFile(const std::string& file, const std::string& directory, bool subDirectory, float width,
                         const std::shared_ptr<plat::ui::View>& parasitismView, ProgressBlock progress);
    bool cutFile(const std::string& file, const std::string& directory, float width,
                 const std::shared_ptr<plat::ui::View>& parasitismView);
    virtual void stop();

    void webViewDidFinishLoad(plat::web::WebView& webView) override;
    bool respondsToWebViewDidFinishLoad() const override { return true; }
    void webViewDidFailLoadWithError(plat::web::WebView& webView, const plat::Error& error) override;
    bool respondsToWebViewDidFailLoadWithError() const override { return true; }

private:
    using SlideTask = std::function<bool()>;  // false when its file could not be written

    bool waitForMeasurements(ZKPowerpointAnalyzer& analyzer);
    SlideTask slideTask(const std::shared_ptr<plat::web::WebView>& webView,
                        const std::shared_ptr<ZKPowerpointAnalyzer>& analyzer, uint32_t index,
                        const std::string& folder, unsigned generation);
    void startWorker(unsigned generation);
    void runWorker(unsigned generation);
    bool ended(unsigned generation) const { return m_stop || generation != m_generation; }
    void reportSlide(unsigned generation, const std::string& folder, const std::string& fileName, uint32_t page,
                     uint32_t totalPage);
    void reportFailure(unsigned generation, const plat::Error& error);

    float m_imageScale = 0;
    ProgressBlock m_progress;  // main queue only, as is the failure block
    FailureBlock m_failure;
    plat::Guarded<std::deque<SlideTask>> m_operations;  // queued on the main thread, taken by the worker
    plat::DispatchQueue m_workerQueue = plat::DispatchQueue::serial("ZKPowerpointCutter");
    bool m_loaded = false;
    bool m_loadFailed = false;
    plat::web::WebView* m_waitingFor = nullptr;  // the view whose load the wait watches
    std::atomic<bool> m_stop{false};
    std::atomic<unsigned> m_generation{0};  // one per cut; an older cut's worker ends
};
