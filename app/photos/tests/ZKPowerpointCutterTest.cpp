#include "app/photos/ZKPowerpointCutter.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/View.h"
#include "platform/web/FakeWeb.h"
#include "tests/support/SlideProbes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plat::web::FakeWeb;
using plat::web::FakeWebPage;
using slideprobes::Deck;

using Report = std::tuple<std::string, std::string, uint32_t, uint32_t>;

// A deck whose probes answer from `from` seconds on, as a page that is still being laid out.
FakeWebPage deckPage(const Deck& deck, double from = 2.0) {
    FakeWebPage page;
    page.documentSize = {deck.slideWidth, deck.pageHeight()};
    page.answer = [answers = deck.probeAnswers(), from](const std::string& script) -> std::optional<std::string> {
        auto found = answers.find(script);
        if (plat::Clock::now() < from || found == answers.end()) {
            return "";
        }
        return found->second;
    };
    return page;
}

// A cutter over the scripted web, with a host view and a folder T in a private home.
class PowerpointCutter : public ::testing::Test {
protected:
    void SetUp() override { plat::DeviceInfo::shared().pinScreen({1024, 768}, 1.0); }

    bool cut(const std::string& file, bool subDirectory, float width = 320) {
        return cutter->cutFile(
            file, folder.string(), subDirectory, width, host,
            [this, keep = sentinel](const std::string& f, const std::string& name, uint32_t n, uint32_t total) {
                EXPECT_TRUE(plat::RunLoop::isMainThread());
                reports.emplace_back(f, name, n, total);
                if (onReport) {
                    onReport(n);
                }
            });
    }
    std::vector<std::string> written(const fs::path& in) const {
        std::vector<std::string> names;
        for (int n = 1; n <= 5; ++n) {
            if (fs::exists(in / (std::to_string(n) + ".png"))) {
                names.push_back(std::to_string(n) + ".png");
            }
        }
        return names;
    }

    TestHome home;
    plat::testing::ManualClock clock;
    FakeWeb web;
    fs::path folder = home.path() / "T";
    std::shared_ptr<plat::ui::View> host = plat::ui::View::create(plat::Rect(0, 0, 1024, 768));
    std::shared_ptr<ZKPowerpointCutter> cutter = ZKPowerpointCutter::create();
    std::shared_ptr<int> sentinel = std::make_shared<int>(0);  // held by the progress block
    std::vector<Report> reports;
    std::function<void(uint32_t)> onReport;
};

// Three slides measured from the third turn are written as 1.png to 3.png, one slide each at the
// picture scale, and reported in order on the main queue; the block is dropped after the last.
TEST_F(PowerpointCutter, WritesEverySlideAndReportsItInOrder) {
    for (bool subDirectory : {true, false}) {
        SCOPED_TRACE(subDirectory);
        fs::remove_all(folder);
        reports.clear();
        sentinel = std::make_shared<int>(0);
        web.addPage("file:///x/Talk.pptx", deckPage(Deck{}, clock.now() + 2));
        const double start = clock.now();
        cutter->setImageScale(2);

        ASSERT_TRUE(cut("/x/Talk.pptx", subDirectory));
        EXPECT_DOUBLE_EQ(clock.now() - start, 3);
        EXPECT_TRUE(host->subviews().empty());
        clock.advance(0);

        const std::string into = subDirectory ? (folder / "Talk").string() : folder.string();
        EXPECT_EQ(reports, (std::vector<Report>{{into, "1.png", 1, 3}, {into, "2.png", 2, 3}, {into, "3.png", 3, 3}}));
        EXPECT_EQ(sentinel.use_count(), 1);
        ASSERT_EQ(written(into), (std::vector<std::string>{"1.png", "2.png", "3.png"}));
        for (int n = 1; n <= 3; ++n) {
            auto bytes = plat::files::readFile(fs::path(into) / (std::to_string(n) + ".png"));
            ASSERT_TRUE(bytes);
            auto picture = plat::decodePNG(*bytes);
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->width(), 640);   // 320 points at scale 2
            EXPECT_EQ(picture->height(), 360);  // one 180-point slide
        }
    }
}

// stop() in slide 2's callback: nothing more is reported; slide 3 is written only when its task
// had already begun. A later cut first throws away what the stopped one left queued.
TEST_F(PowerpointCutter, StopEndsTheWritingAndANewCutDropsWhatWasLeft) {
    web.addPage("file:///x/Talk.pptx", deckPage(Deck{.slides = 3}));
    onReport = [this](uint32_t n) {
        if (n == 2) {
            cutter->stop();
        }
    };
    ASSERT_TRUE(cut("/x/Talk.pptx", true));
    clock.advance(0);
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(sentinel.use_count(), 1);
    auto talk = written(folder / "Talk");
    ASSERT_GE(talk.size(), 2u);
    if (talk.size() == 3) {
        EXPECT_TRUE(plat::decodePNG(*plat::files::readFile(folder / "Talk" / "3.png")));
    }

    // Five slides stopped at the first leave at least 3.png to 5.png queued.
    reports.clear();
    web.addPage("file:///x/Long.pptx", deckPage(Deck{.slides = 5}, clock.now() + 2));
    onReport = [this](uint32_t n) {
        if (n == 1) {
            cutter->stop();
        }
    };
    ASSERT_TRUE(cut("/x/Long.pptx", true));
    clock.advance(0);
    EXPECT_EQ(reports.size(), 1u);

    onReport = nullptr;
    reports.clear();
    web.addPage("file:///x/Two.pptx", deckPage(Deck{.slides = 2}, clock.now() + 2));
    ASSERT_TRUE(cut("/x/Two.pptx", true));
    clock.advance(0);
    const std::string two = (folder / "Two").string();
    EXPECT_EQ(reports, (std::vector<Report>{{two, "1.png", 1, 2}, {two, "2.png", 2, 2}}));
    auto longer = written(folder / "Long");
    EXPECT_LE(longer.size(), 2u);
}

// A wait that cannot end in slides: a page that never measures gives up after 150 s of clock
// time; stop() and a failed load end it at once. None reports a slide or leaves the web view.
TEST_F(PowerpointCutter, AWaitWithoutSlidesEndsInFailure) {
    struct Case {
        const char* name;
        FakeWebPage page;
        double stopAt;  // < 0: no stop
        double endsAfter;
    };
    FakeWebPage failing = deckPage(Deck{});
    failing.loadDuration = 1.5;
    failing.failure = plat::Error{"NSURLErrorDomain", -1100, "no such file", {}};
    const std::vector<Case> cases = {
        {"never measures", FakeWebPage{}, -1, ZKPowerpointCutter::kMeasureTimeout},
        {"stopped", FakeWebPage{}, 2.5, 2.5},
        {"failed load", failing, -1, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        const std::string file = std::string("/x/") + c.name + ".pptx";
        web.addPage(plat::URL::fileURLWithPath(file).absoluteString(), c.page);
        if (c.stopAt >= 0) {
            plat::DispatchQueue::main().after(c.stopAt, [this] { cutter->stop(); });
        }
        const double start = clock.now();
        EXPECT_FALSE(cut(file, true));
        EXPECT_NEAR(clock.now() - start, c.endsAfter, 1e-6);
        EXPECT_TRUE(host->subviews().empty());
        clock.advance(1);
        EXPECT_TRUE(reports.empty());
        EXPECT_TRUE(written(folder / c.name).empty());
    }
}

// A last measurement that counts no slide queues nothing and leaves no web view in the host.
TEST_F(PowerpointCutter, NoSlidesCountedQueuesNothing) {
    FakeWebPage page = deckPage(Deck{});
    auto answer = page.answer;
    page.answer = [answer](const std::string& script) -> std::optional<std::string> {
        // From the deciding turn on, a slide taller than the whole page.
        if (plat::Clock::now() >= 3 && script == slideprobes::kHeightProbe) {
            return "5000";
        }
        return answer(script);
    };
    web.addPage("file:///x/Talk.pptx", page);
    EXPECT_FALSE(cut("/x/Talk.pptx", false));
    EXPECT_TRUE(host->subviews().empty());
    clock.advance(1);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(written(folder).empty());
}

// A folder that cannot be written (a file stands in its place) reports no slide, calls the
// failure block once and writes nothing more.
TEST_F(PowerpointCutter, AFailedWriteIsReportedOnceAndEndsTheCut) {
    fs::create_directories(folder);
    ASSERT_TRUE(plat::files::writeFileAtomically(folder / "Talk", std::string_view("not a folder")));
    web.addPage("file:///x/Talk.pptx", deckPage(Deck{}));
    std::vector<plat::Error> failures;
    cutter->setFailureBlock([&](const plat::Error& error) {
        EXPECT_TRUE(plat::RunLoop::isMainThread());
        failures.push_back(error);
    });
    ASSERT_TRUE(cut("/x/Talk.pptx", true));
    clock.advance(1);
    EXPECT_TRUE(reports.empty());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_FALSE(failures[0].localizedDescription.empty());
}

// A file name that would leave the folder, or name none, fails before anything loads.
TEST_F(PowerpointCutter, AFileNameThatIsNoPlainFolderNameFails) {
    for (const char* file : {"/x/...ppt", "/x/..ppt", "/x/"}) {
        EXPECT_FALSE(cut(file, true)) << file;
    }
    EXPECT_TRUE(web.loads().empty());
    EXPECT_TRUE(host->subviews().empty());
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
