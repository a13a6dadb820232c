/*
 * Drives the media player core without a receiver or real time. A scripted transmitter and a
 * recording screen write into one shared trace, and a manual clock decides when the core's delayed
 * starts fire. A tap makes the core schedule a start; once the clock has moved on, the transmitter
 * receives the play request and keeps its callbacks, which the test then runs to act as the
 * receiver. Callbacks may therefore be run only after a play has been recorded. Most checks
 * compare the whole trace, so an unexpected extra call fails as surely as a lacking one.
 */
#include "app/sending/ZKMediaPlayerCore.h"

#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/sending/ZKDataTransmitter.h"
#include "app/sending/ZKMediaStreamingError.h"
#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Driver.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Trace = std::vector<std::string>;
using plat::ui::IndexPath;

// The stream prints six significant digits, which hides rounding noise: a clock that has added up
// to 0.30000000000000004 still reads " @0.3", so sums of steps can be compared as text.
std::string at(double seconds) {
    std::ostringstream text;
    text << " @" << seconds;
    return text.str();
}

// Writes down what the core asks of it ("play <file> @<time>", "pause", "resume", "stop") and lets
// the test run the callbacks of the last play.
class ScriptedTransmitter : public ZKDataTransmitter {
public:
    // The trace is held by reference, so it must outlive the transmitter, and clearing it between
    // scenarios takes effect here too.
    explicit ScriptedTransmitter(Trace& trace) : m_trace(trace) {}

    // Only the file name and the current clock time are recorded. Each play overwrites the
    // callbacks of the one before, so succeed(), fail(), elapse() and end() speak for the newest
    // track.
    void playMediaWithURL(const plat::URL& url, bool, const std::optional<plat::URL>&, ZKMediaURLBlock success,
                          ZKMediaFailureBlock failure, ZKMediaTimeBlock totalTime, ZKMediaTimeBlock elapseTime,
                          ZKMediaURLBlock end) override {
        m_trace.push_back("play " + std::filesystem::path(url.path()).filename().string() + at(plat::Clock::now()));
        m_url = url;
        m_success = std::move(success);
        m_failure = std::move(failure);
        m_totalTime = std::move(totalTime);
        m_elapseTime = std::move(elapseTime);
        m_end = std::move(end);
    }
    void stopPlayingMedia() override { m_trace.push_back("stop"); }
    // The blocks given to pause and resume are dropped without being run, so the core gets no
    // confirmation of either from this transmitter.
    void pausePlayingMedia(ZKTransmitterBlock) override { m_trace.push_back("pause"); }
    void resumePlayingMedia(ZKTransmitterBlock) override { m_trace.push_back("resume"); }

    // This and the other callbacks that pass the URL dereference m_url, which is empty until the
    // first play.
    void succeed() { m_success(*m_url); }
    // Passing no error stands for a track that finished normally: the core then moves on to the
    // next track or ends the playlist.
    void fail(const std::optional<plat::Error>& error) { m_failure(error, *m_url); }
    void elapse(int64_t seconds) { m_elapseTime(seconds); }
    void end() { m_end(*m_url); }

private:
    Trace& m_trace;
    std::optional<plat::URL> m_url;
    ZKMediaURLBlock m_success;
    ZKMediaFailureBlock m_failure;
    ZKMediaTimeBlock m_totalTime;
    ZKMediaTimeBlock m_elapseTime;
    ZKMediaURLBlock m_end;
};

// Writes down errors ("error <text>") and the end of the playlist ("ended"); shows errors itself
// unless told not to.
class Screen : public ZKMediaPlayerCoreDelegate {
public:
    Screen(Trace& trace, bool showsErrors) : m_trace(trace), m_showsErrors(showsErrors) {}

    void setCurrentPlayingHightlightedAtIndex(const IndexPath& path) override { highlighted = path.row; }
    void setPlayButton(bool playing) override { playButton = playing; }
    void enablePlayerComponents() override { enabled = true; }
    void disablePlayerComponents() override { enabled = false; }
    void showPlayerCoreError(const plat::Error& error) override {
        m_trace.push_back("error " + error.localizedDescription);
    }
    // Returning false makes the core fall back to its own alert, which
    // FallbackAlertShowsOneErrorAtATime relies on.
    bool respondsToShowPlayerCoreError() const override { return m_showsErrors; }
    void playlistDidEnd() override { m_trace.push_back("ended"); }
    bool respondsToPlaylistDidEnd() const override { return true; }
    void totalTime(int64_t) override {}
    void elapseTime(int64_t seconds) override { elapsed = seconds; }

    // Both -1 values mean "never told", which keeps them apart from a real row 0 or second 0.
    long highlighted = -1;
    bool playButton = false;
    bool enabled = false;
    int64_t elapsed = -1;

private:
    Trace& m_trace;
    bool m_showsErrors;
};

// The text repeats the code, so code 6 shows up in the trace as "error streaming 6".
plat::Error streamingError(long code) {
    return {kZKMediaStreamingErrorDomain, code, "streaming " + std::to_string(code), {}};
}

class MediaPlayerCoreFixture : public ::testing::Test {
protected:
    // The registered factory returns the fixture's own transmitter, so the test can run callbacks
    // on the same object that the core plays through. The files exist on disk, d.txt included, so
    // that its rejection is about its type; gone.mp3 is left out on purpose.
    MediaPlayerCoreFixture() {
        auto registry = ZKDeviceController::sharedDeviceController();
        registry->registerScanner({"NoScanner", nullptr}, nullptr,
                                  {"ScriptedTransmitter", [t = transmitter] { return t; }},
                                  ZKGenericDevice::kClassName);
        auto device = ZKGenericDevice::create();
        registry->setSelectedDevice(device);
        transmitter->setConnectedDevice(device);
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "X.MP3", "d.txt"}) {
            std::ofstream(plat::paths::documents() / name) << "audio";
        }
    }
    // The device controller is shared between tests, so it is reset to keep this fixture's scanner
    // and selected device from reaching the next one.
    ~MediaPlayerCoreFixture() override { ZKDeviceController::resetForTesting(); }

    // Each call replaces the fixture's screen, so checks made through screen concern the newest
    // core.
    std::shared_ptr<ZKMediaPlayerCore> makeCore(std::vector<std::string> playlist, bool showsErrors = true) {
        screen = std::make_shared<Screen>(trace, showsErrors);
        auto core = ZKMediaPlayerCore::create(screen);
        core->setPlaylistFileArray(std::move(playlist));
        return core;
    }

    TestHome home;
    // An optional, so that a scenario can destroy the clock and begin again from a new one.
    std::optional<plat::testing::ManualClock> clock{std::in_place};
    Trace trace;
    std::shared_ptr<ScriptedTransmitter> transmitter = std::make_shared<ScriptedTransmitter>(trace);
    std::shared_ptr<Screen> screen;
};

}  // namespace

// Each scenario drives a core through taps and the transmitter's callbacks and compares what the
// transmitter was asked and what the screen was told.
TEST_F(MediaPlayerCoreFixture, Scenarios) {
    const std::vector<std::string> abc = {"a.mp3", "b.mp3", "c.mp3"};
    const double delay = ZKMediaPlayerCore::kStartDelay;
    struct Scenario {
        std::string name;
        std::vector<std::string> playlist;
        std::function<void(ZKMediaPlayerCore&, ScriptedTransmitter&)> steps;
        Trace expected;
    };
    // The order matters: the play request is made only when the delay has passed, and succeed()
    // needs the URL from that request.
    auto tapAndStart = [&](ZKMediaPlayerCore& core, long row) {
        core.playResumePause(IndexPath::forRow(row, 0));
        clock->advance(delay);
        transmitter->succeed();
    };
    // Starts row 0, which then fails with the streaming error.
    auto failsWith = [&](long code) {
        // The code is captured by value because the returned function outlives the parameter. The
        // two seconds afterwards leave room for another start, so a trace without one shows that
        // the core really stayed stopped.
        return [&, code](ZKMediaPlayerCore& core, ScriptedTransmitter& t) {
            tapAndStart(core, 0);
            t.fail(streamingError(code));
            clock->advance(2);
        };
    };
    // Taps the row and lets two seconds pass.
    auto tapAndWait = [&](long row) {
        return [&, row](ZKMediaPlayerCore& core, ScriptedTransmitter&) {
            core.playResumePause(IndexPath::forRow(row, 0));
            clock->advance(2);
        };
    };
    const std::vector<Scenario> scenarios = {
        {"the playing row pauses, then resumes",
         abc,
         [&](ZKMediaPlayerCore& core, ScriptedTransmitter&) {
             tapAndStart(core, 0);
             core.playResumePause(IndexPath::forRow(0, 0));
             core.playResumePause(IndexPath::forRow(0, 0));
         },
         {"play a.mp3" + at(delay), "pause", "resume"}},
        {"another row stops the track and starts the new one after the delay",
         abc,
         [&](ZKMediaPlayerCore& core, ScriptedTransmitter&) {
             tapAndStart(core, 0);
             core.playResumePause(IndexPath::forRow(1, 0));
             // Stopping just short of the delay and then completing it gives an early start its
             // own, smaller time in the trace, which would not match 2 * delay.
             clock->advance(delay - 0.01);
             clock->advance(0.01);
         },
         {"play a.mp3" + at(delay), "stop", "play b.mp3" + at(2 * delay)}},
        {"three quick nexts start only the row three on",
         abc,
         [&](ZKMediaPlayerCore& core, ScriptedTransmitter&) {
             core.setSelectedIndex(IndexPath::forRow(1, 0));
             // Nexts at 0, 0.1 and 0.2 s lead from row 1 to rows 2, 0 and 1. Each one replaces the
             // pending start, so only b.mp3 plays, one delay after the last next, at 0.2 + delay.
             for (int i = 0; i < 3; ++i) {
                 core.playNextTrack();
                 clock->advance(0.1);
             }
             clock->advance(delay);
         },
         {"play b.mp3" + at(0.2 + delay)}},
        {"the end of the last track ends the playlist",
         abc,
         [&](ZKMediaPlayerCore& core, ScriptedTransmitter& t) {
             tapAndStart(core, 2);
             t.fail(std::nullopt);
             clock->advance(1);
         },
         {"play c.mp3" + at(delay), "ended"}},
        {"with repeat the first track follows the last",
         abc,
         [&](ZKMediaPlayerCore& core, ScriptedTransmitter& t) {
             core.setRepeat();
             tapAndStart(core, 2);
             t.fail(std::nullopt);
             clock->advance(delay);
         },
         {"play c.mp3" + at(delay), "play a.mp3" + at(2 * delay)}},
        {"one track with repeat plays again at once",
         {"a.mp3"},
         [&](ZKMediaPlayerCore& core, ScriptedTransmitter& t) {
             core.setRepeat();
             tapAndStart(core, 0);
             // The clock is not moved after the end of the track, so the second play carries the
             // same time as the first: a single repeated track skips the start delay.
             t.fail(std::nullopt);
         },
         {"play a.mp3" + at(delay), "play a.mp3" + at(delay)}},
        {"an upper-case extension is accepted",
         {"X.MP3"},
         [&](ZKMediaPlayerCore& core, ScriptedTransmitter&) { tapAndStart(core, 0); },
         {"play X.MP3" + at(delay)}},
        {"an unsupported type is reported and skipped",
         {"d.txt", "a.mp3"},
         [&](ZKMediaPlayerCore& core, ScriptedTransmitter&) {
             core.playResumePause(IndexPath::forRow(0, 0));
             // The first delay passes before d.txt is tried and reported, the second before a.mp3
             // starts.
             clock->advance(2 * delay);
         },
         {"error File Not Supported", "play a.mp3" + at(2 * delay)}},
        {"an empty playlist is reported and nothing else happens", {}, tapAndWait(0), {"error Playlist is empty"}},
        {"a missing file is reported and the next one tried",
         {"a.mp3", "gone.mp3", "c.mp3"},
         tapAndWait(1),
         {"error File Not Found", "play c.mp3" + at(2 * delay)}},
        {"a missing last file ends without wrapping", {"a.mp3", "gone.mp3"}, tapAndWait(1), {"error File Not Found"}},
        {"an aborted stream is shown and playback stays stopped",
         abc,
         failsWith(6),
         {"play a.mp3" + at(delay), "error streaming 6"}},
        {"a file the receiver cannot play is skipped",
         abc,
         failsWith(5),
         {"play a.mp3" + at(delay), "error streaming 5", "play b.mp3" + at(2 * delay)}},
        {"other streaming errors stop silently", abc, failsWith(3072), {"play a.mp3" + at(delay)}},
        {"a playlist shortened under a pending start reports a missing file",
         abc,
         [&](ZKMediaPlayerCore& core, ScriptedTransmitter&) {
             core.playResumePause(IndexPath::forRow(2, 0));
             // Row 2 no longer exists when the delayed start fires. The core must check the row at
             // that moment, not only at the tap.
             core.setPlaylistFileArray({"a.mp3"});
             clock->advance(2);
         },
         {"error File Not Found"}},
    };
    // The previous core goes out of scope at the end of each pass, before its clock is replaced,
    // so no core outlives the clock it was started under.
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        trace.clear();
        clock.reset();
        clock.emplace();  // times in the trace count from the scenario's start
        auto core = makeCore(scenario.playlist);
        scenario.steps(*core, *transmitter);
        EXPECT_EQ(trace, scenario.expected);
        // Whatever the outcome, no start may be left pending once a scenario is over.
        EXPECT_FALSE(core->playEventTimer());
    }
}

// Next after the last row is row 0 and previous before the first the last; no selection counts as row 0.
TEST_F(MediaPlayerCoreFixture, NextAndPreviousWrap) {
    auto core = makeCore({"a.mp3", "b.mp3", "c.mp3"});
    // Nothing has been selected yet: counted from row 0, one step on is row 1.
    EXPECT_EQ(core->nextTrack(1), IndexPath::forRow(1, 0));
    core->setSelectedIndex(IndexPath::forRow(2, 0));
    EXPECT_EQ(core->nextTrack(1), IndexPath::forRow(0, 0));
    core->setSelectedIndex(IndexPath::forRow(0, 0));
    EXPECT_EQ(core->nextTrack(-1), IndexPath::forRow(2, 0));
}

// A screen that does not show errors gets one "Warning" alert; while it is up, later errors are
// only kept.
TEST_F(MediaPlayerCoreFixture, FallbackAlertShowsOneErrorAtATime) {
    plat::ui::testing::Driver driver;
    auto core = makeCore({}, false);
    core->playResumePause(IndexPath::forRow(0, 0));
    clock->advance(1);
    const std::vector<plat::ui::testing::ShownAlert> shown = {{"Warning", "Playlist is empty", {"OK"}}};
    EXPECT_EQ(driver.alerts(), shown);

    // The alert is still open, so the list of alerts stays the same while error() already returns
    // the newer code 6.
    core->showError(streamingError(6));
    clock->advance(1);
    EXPECT_EQ(driver.alerts(), shown);
    EXPECT_EQ(core->error()->code, 6);
    // The screen declined errors, so its own error method must not have been called.
    EXPECT_TRUE(trace.empty());
}

// Progress: buffering from the receiver's acceptance until one second has played; positions are
// passed on unless the slider is held; the end stops without moving on.
TEST_F(MediaPlayerCoreFixture, ProgressReportsAndTheEnd) {
    auto core = makeCore({"a.mp3", "b.mp3"});
    core->playResumePause(IndexPath::forRow(0, 0));
    clock->advance(ZKMediaPlayerCore::kStartDelay);
    // The row and the play button change as soon as the start fires, before the receiver has
    // accepted anything.
    EXPECT_EQ(screen->highlighted, 0);
    EXPECT_TRUE(screen->playButton);
    transmitter->succeed();
    EXPECT_TRUE(core->isBuffering());

    // Second 0 is passed on to the screen but does not end buffering, so the controls stay
    // disabled.
    transmitter->elapse(0);
    EXPECT_FALSE(screen->enabled);
    EXPECT_EQ(screen->elapsed, 0);
    transmitter->elapse(2);
    EXPECT_TRUE(screen->enabled);
    EXPECT_FALSE(core->isBuffering());
    core->setIsSliderBeingTouch(true);
    transmitter->elapse(3);
    // The report of second 3 was dropped while the slider was held, which leaves the 2 from
    // before.
    EXPECT_EQ(screen->elapsed, 2);

    // Unlike fail() without an error, end() does not advance: b.mp3 follows in the playlist, yet
    // the trace still holds a single play.
    transmitter->end();
    clock->advance(1);
    EXPECT_EQ(core->playingStatus(), ZKMediaPlayerCore::kStopped);
    EXPECT_FALSE(screen->enabled);
    EXPECT_FALSE(screen->playButton);
    EXPECT_EQ(trace, Trace{"play a.mp3" + at(ZKMediaPlayerCore::kStartDelay)});
}
