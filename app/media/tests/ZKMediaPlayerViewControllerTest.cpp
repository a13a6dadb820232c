/*
 * Puts the player screen in a window and drives it from both ends: ScriptedTransmitter keeps the
 * blocks the player passes with playMediaWithURL, so a test can call them as a receiver would, and
 * control events act as the user's taps. Results are read from the controls, the delegate and the
 * calls the transmitter recorded. Time comes from a ManualClock, so queued and delayed work waits
 * until a test advances it. The device controller, the previous stepper value and the pinned
 * country outlive a player, so the fixture resets them between tests.
 */
#include "app/media/NoReceiverNote.h"
#include "app/media/PlayerTimeString.h"
#include "app/media/ZKMediaPlayerViewController.h"

#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/sending/ZKMediaStreamingError.h"
#include "app/sending/ZKOfflineDeviceDataTransmitter.h"
#include "app/sending/ZKScreenDataTransmitter.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestMovie.h"
#include "tests/support/app/ContrastCheck.h"
#include "tests/support/app/ScriptedTransmitter.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using support::ScriptedTransmitter;

// Counts what the player tells its creator.
class PlayerTestDelegate : public ZKMediaPlayerViewControllerDelegate {
public:
    // Notes whether the player still counted as playing at the moment of the call. A test that
    // expects "ended" thereby also checks that playback was stopped before the delegate was told.
    void mediaPlayerViewControllerDidEnd(ZKMediaPlayerViewController& player) override {
        ended.push_back(player.playing() ? "ended while playing" : "ended");
    }
    void mediaPlayerWebVideoPlayDidFail(ZKMediaPlayerViewController&) override { ++webFailures; }
    // Declares the optional web failure callback as implemented; the Chromecast case of the
    // failure test expects it to be called in place of an alert.
    bool respondsToMediaPlayerWebVideoPlayDidFail() const override { return true; }

    std::vector<std::string> ended;
    int webFailures = 0;
};

// Each test gets its own home, clock, window and transmitter, while the film is made once and
// copied into each home, so a test can add files next to its copy without touching the others.
class MediaPlayerFixture : public ::testing::Test {
protected:
    MediaPlayerFixture() {
        // Both resets come before any player exists. The stepper value is shared by all players,
        // so without this the first volume step of a test would depend on the test that ran before
        // it.
        ZKDeviceController::resetForTesting();
        ZKMediaPlayerViewController::resetPreviousStepperValueForTesting();
        useTransmitter(transmitter);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Advancing by zero runs what is already queued without letting any delay pass. The
        // helpers below do the same after each action, so that checks see its effects.
        clock.advance(0);
        std::filesystem::copy_file(suiteFilm(), home.path() / "film.mp4");
    }
    // A real film, made once for the suite: the player sends only what the media library can play.
    static const std::filesystem::path& suiteFilm() {
        static const std::filesystem::path made = [] {
            // The process id keeps test processes running side by side from writing or removing
            // each other's film.
            const auto path =
                std::filesystem::temp_directory_path() / ("lumora-player-film-" + std::to_string(getpid()) + ".mp4");
            // EXPECT is used because the lambda returns a path, and ASSERT works only in functions
            // that return void.
            EXPECT_EQ(support::makeTestMovie(path).exitCode, 0);
            return path;
        }();
        return made;
    }
    // The error code overload keeps a film that cannot be removed from throwing out of the
    // teardown. suiteFilm() gives back the path it made first, as the static is initialised only
    // once.
    static void TearDownTestSuite() {
        std::error_code ignored;
        std::filesystem::remove(suiteFilm(), ignored);
    }
    ~MediaPlayerFixture() override {
        // Lets work delayed by up to five seconds run while the window, the delegate and the
        // transmitter still exist. Only then are the play blocks dropped, which can hold a player,
        // and the shared state is reset last.
        clock.advance(5);
        transmitter->forgetBlocks();
        ZKDeviceController::resetForTesting();
        ZKMediaPlayerViewController::resetPreviousStepperValueForTesting();
        plat::DeviceInfo::resetForTesting();
        plat::ui::Nib::resetForTesting();
    }

    // Makes the given instance the one the player will use. It clears the controller first, so a
    // test can call it again midway to replace the transmitter; the WithoutAnyReport test does so
    // with its player still on screen.
    void useTransmitter(std::shared_ptr<ZKDataTransmitter> chosen) {
        ZKDeviceController::resetForTesting();
        auto registry = ZKDeviceController::sharedDeviceController();
        // The factory hands back the captured pointer instead of building a transmitter, so the
        // test and the player work on the same object. It is registered under the class name of
        // the device selected next.
        registry->registerScanner({"NoScanner", nullptr}, nullptr,
                                  {"PlayerTestTransmitter", [chosen] { return chosen; }}, ZKGenericDevice::kClassName);
        registry->setSelectedDevice(device);
        chosen->setConnectedDevice(device);
    }

    plat::URL film() const { return plat::URL::fileURLWithPath((home.path() / "film.mp4").string()); }
    static plat::URL web() { return *plat::URL::parse("http://127.0.0.1/live/stream.m3u8"); }

    // Leaves the player off screen, so a test can still change it before automatic playback
    // begins. The music case sets its flag between this call and the presentation.
    std::shared_ptr<ZKMediaPlayerViewController> makePlayer(const plat::URL& url, bool autoPlay) {
        auto player = plat::ui::create<ZKMediaPlayerViewController>();
        player->setMediaURL(url);
        player->setAutoPlay(autoPlay);
        player->setDelegate(delegate);
        return player;
    }
    // Presents the player in a navigation controller, as its creators do.
    std::shared_ptr<ZKMediaPlayerViewController> show(const plat::URL& url, bool autoPlay = true) {
        auto player = makePlayer(url, autoPlay);
        shown = plat::ui::NavigationController::create(player);
        root->presentViewController(shown, false);
        clock.advance(0);
        return player;
    }
    // Dropping `shown` matters as much as the dismissal: the navigation controller holds the
    // player, which would otherwise live on after the screen is closed.
    void close() {
        root->dismissViewControllerAnimated(false);
        clock.advance(0);
        shown.reset();
    }

    // Calls a block the player passed to playMediaWithURL, with `slot` as the part of its name
    // after the dot, then runs the work it queued. The block type must be spelled out, as the
    // arguments do not determine it. A missing block fails the test, but ASSERT leaves only this
    // helper, so the calling test carries on.
    template <typename Block, typename... Args>
    void fire(const std::string& slot, Args... args) {
        ASSERT_TRUE(transmitter->fire<Block>("playMediaWithURL." + slot, args...)) << slot;
        clock.advance(0);
    }
    static bool hasHUD(const std::shared_ptr<ZKMediaPlayerViewController>& player) {
        return plat::ui::ProgressHUD::HUDForView(player->view()) != nullptr;
    }
    // Width and height of the last picture cast, or -1 when none was.
    std::pair<int, int> lastCast() const {
        const auto sent = transmitter->calls("sendImageWithData");
        if (sent.empty()) {
            return {-1, -1};
        }
        // Tests tell pictures apart by their size. Data that was sent but cannot be decoded gives
        // {0, 0}, which stays distinct from the {-1, -1} of nothing sent.
        const auto image = plat::decodeImage(sent.back().data);
        return image ? std::pair{image->width(), image->height()} : std::pair{0, 0};
    }
    void dismissAlerts() {
        // Taps the first button until no alert is left to take the tap. The clock runs in between
        // so that one alert is dealt with before the next is tried.
        while (driver.tapAlertButton(0)) {
            clock.advance(0);
        }
    }

    // Members are destroyed in reverse order, so the home and the clock outlast the window, the
    // transmitter and whatever these still hold.
    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::shared_ptr<plat::ui::Window> window = plat::ui::Window::create({0, 0, 768, 1024});
    std::shared_ptr<plat::ui::ViewController> root = plat::ui::ViewController::create();
    std::shared_ptr<ZKGenericDevice> device = ZKGenericDevice::create();
    std::shared_ptr<ScriptedTransmitter> transmitter = ScriptedTransmitter::create();
    std::shared_ptr<PlayerTestDelegate> delegate = std::make_shared<PlayerTestDelegate>();
    std::shared_ptr<plat::ui::NavigationController> shown;
};

TEST_F(MediaPlayerFixture, PlaysThroughTheBlocksAndReturnsToIdle) {
    auto player = show(web());
    EXPECT_EQ(player->fileNameLabel()->text(), "stream.m3u8");
    EXPECT_EQ(player->filenamePlaceholder()->text(), "File Name");
    EXPECT_EQ(player->noticeLabel()->text(),
              "You can PAUSE to buffer more if playback is choppy\nYou can stream subtitle file of the same name as "
              "video in the same directory, and use \"LQ\"/\"HQ\" to switch video quality");
    // No button was pressed: show() turns automatic playback on by default, and appearing is
    // enough to start it.
    EXPECT_EQ(transmitter->calls("playMediaWithURL").size(), 1u);
    EXPECT_EQ(transmitter->calls("playMediaWithURL").front().detail, web().absoluteString() + " video");
    EXPECT_TRUE(hasHUD(player));
    EXPECT_EQ(lastCast(), (std::pair{1280, 720}));  // the start picture, on appearing

    fire<ZKMediaURLBlock>("success", web());
    // Success means the receiver took the address, not that a picture is showing. The player
    // buffers, and the button already reads as selected but cannot be pressed yet.
    EXPECT_TRUE(player->isBuffering());
    EXPECT_FALSE(player->playStopButton()->isEnabled());
    EXPECT_TRUE(player->playStopButton()->isSelected());

    fire<ZKMediaTimeBlock>("totalTime", int64_t(125));
    // 125 seconds are two minutes and five seconds. The slider counts in whole seconds too, so its
    // maximum is the same number.
    EXPECT_EQ(player->durationLabel()->text(), "00:02:05");
    EXPECT_EQ(player->timeSlider()->maximumValue(), 125);
    EXPECT_EQ(player->videoDuration(), 125.0f);

    // A time of zero does not count as playing: the controls stay off and the progress display
    // stays up. The first time above zero, sent next, releases them.
    fire<ZKMediaTimeBlock>("elapseTime", int64_t(0));
    EXPECT_FALSE(player->timeSlider()->isEnabled());
    EXPECT_FALSE(player->pauseResumeButton()->isEnabled());
    EXPECT_TRUE(hasHUD(player));

    fire<ZKMediaTimeBlock>("elapseTime", int64_t(1));
    EXPECT_TRUE(player->timeSlider()->isEnabled());
    EXPECT_TRUE(player->pauseResumeButton()->isEnabled());
    EXPECT_TRUE(player->playStopButton()->isEnabled());
    EXPECT_FALSE(hasHUD(player));
    EXPECT_EQ(player->elapseTimeLabel()->text(), "00:00:01");
    EXPECT_EQ(player->videoElapseTime(), 1);

    // One button does both jobs, so the same event sent twice has to give one pause and then one
    // resume.
    player->pauseResumeButton()->sendActionsForControlEvents(plat::ui::ControlEventTouchUpInside);
    player->pauseResumeButton()->sendActionsForControlEvents(plat::ui::ControlEventTouchUpInside);
    EXPECT_EQ(transmitter->calls("pausePlayingMedia").size(), 1u);
    EXPECT_EQ(transmitter->calls("resumePlayingMedia").size(), 1u);

    // The end: the start picture goes back (the bundle's, as none was set), the screen stays open.
    player->setStartImage(std::nullopt);
    fire<ZKMediaURLBlock>("end", web());
    EXPECT_FALSE(player->playing());
    EXPECT_FALSE(player->playStopButton()->isSelected());
    EXPECT_FALSE(player->timeSlider()->isEnabled());
    EXPECT_EQ(player->elapseTimeLabel()->text(), "00:00:00");
    EXPECT_EQ(lastCast(), (std::pair{1280, 720}));
    // The end of a play does not tell the delegate that the player is finished; in these tests
    // that message follows a tap on Done.
    EXPECT_TRUE(delegate->ended.empty());
    EXPECT_EQ(root->presentedViewController(), shown);

    // It can play again; a set start picture is what is cast then.
    player->setStartImage(plat::Image(64, 48));
    player->playStopButton()->sendActionsForControlEvents(plat::ui::ControlEventTouchUpInside);
    EXPECT_EQ(transmitter->calls("playMediaWithURL").size(), 2u);
    fire<ZKMediaURLBlock>("end", web());
    EXPECT_EQ(lastCast(), (std::pair{64, 48}));
}

// The transmitter may drop the play blocks, the screen's last holders, on a queue of its own: the
// screen still goes on the main queue.
TEST_F(MediaPlayerFixture, ScreenHeldByDroppedBlocksGoesOnTheMainQueue) {
    auto player = show(film());
    ASSERT_TRUE(transmitter->hasBlock("playMediaWithURL.success"));
    // The dismissal and the reset of `player` below remove the holders on the test's side, leaving
    // the blocks inside the transmitter.
    close();
    std::weak_ptr<ZKMediaPlayerViewController> gone = player;
    player.reset();
    ASSERT_FALSE(gone.expired());  // held by the blocks only
    // The join guarantees that the blocks are gone before the next check. The screen being alive
    // after it shows that its release was passed on to the main queue, which runs when the clock
    // advances.
    std::thread([&] { transmitter->forgetBlocks(); }).join();
    EXPECT_FALSE(gone.expired());
    clock.advance(0);
    EXPECT_TRUE(gone.expired());
}

TEST_F(MediaPlayerFixture, FailuresSetTheResultAndTellTheUser) {
    const auto streaming = [](long code) {
        return plat::Error{kZKMediaStreamingErrorDomain, code, "streaming " + std::to_string(code), {}};
    };
    struct Case {
        const char* name;
        std::optional<plat::Error> error;
        bool chromecast;
        int result;  // videoPlayResult afterwards; -1: unchanged from the 7 set before
        size_t alerts;
        int webFailures;
    };
    // The domain is looked at first: a streaming code becomes the result, except that 3072 is
    // stored as 0, while errors of other domains leave the result alone and raise an alert. Among
    // the streaming codes here 5 and 6 raise one too, but 5 on a Chromecast goes to the delegate
    // instead.
    const std::vector<Case> cases = {
        {"no error", std::nullopt, false, 0, 0, 0},
        {"unsupported", streaming(5), false, 5, 1, 0},
        {"unsupported on a Chromecast", streaming(5), true, 5, 0, 1},
        {"aborted", streaming(6), false, 6, 1, 0},
        {"cancelled", streaming(3072), false, 0, 0, 0},
        {"reading failed", streaming(0), false, 0, 0, 0},
        {"other streaming code", streaming(7), false, 7, 0, 0},
        {"screen box", plat::Error{kZKScreenDataTransmitterErrorDomain, 1006, "box", {}}, false, -1, 1, 0},
        {"other domain", plat::Error{"NSURLErrorDomain", -1001, "timed out", {}}, false, -1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the transmitter's connected device changes; the controller keeps `device` selected.
        // The cast to the base pointer is needed because the two branches have unrelated pointer
        // types and the conditional must yield one type.
        transmitter->setConnectedDevice(
            c.chromecast ? std::shared_ptr<ZKPrototypeDevice>(ZKChromecastDevice::create(
                               plat::cast::Device{"cc", "TV", "127.0.0.1", 8009, "TV._googlecast._tcp"}))
                         : device);
        delegate->webFailures = 0;
        auto player = show(web());
        player->setStartImage(plat::Image(32, 24));
        // A previous failure left 7, so "unchanged" is visible.
        fire<ZKMediaURLBlock>("success", web());
        // Code 7 raises no alert, as its own row in the table shows, so the alerts counted below
        // belong to the case being tested.
        ASSERT_TRUE(transmitter->fire<ZKMediaFailureBlock>("playMediaWithURL.failure", streaming(7), web()));
        clock.advance(0);
        ASSERT_EQ(player->videoPlayResult(), 7);
        // Taken after the first failure and before the replay, so the increase of one expected
        // below means that the replay and its failure together ask for a single stop.
        const size_t stopsBefore = transmitter->calls("stopPlayingMedia").size();
        player->playStopButton()->sendActionsForControlEvents(plat::ui::ControlEventTouchUpInside);
        fire<ZKMediaURLBlock>("success", web());

        fire<ZKMediaFailureBlock>("failure", c.error, web());
        EXPECT_EQ(player->videoPlayResult(), c.result == -1 ? 7 : c.result);
        EXPECT_EQ(driver.alerts().size(), c.alerts);
        EXPECT_EQ(delegate->webFailures, c.webFailures);
        EXPECT_EQ(transmitter->calls("stopPlayingMedia").size(), stopsBefore + 1);
        EXPECT_EQ(lastCast(), (std::pair{32, 24}));
        EXPECT_FALSE(player->playing());
        EXPECT_FALSE(player->isBuffering());
        EXPECT_TRUE(player->playStopButton()->isEnabled());
        EXPECT_FALSE(hasHUD(player));
        // Alerts outlive the player that raised them, so one left open here would be counted in
        // the next case.
        dismissAlerts();
        close();
    }
}

TEST_F(MediaPlayerFixture, SubtitleIsTheFirstFileOfTheSameName) {
    const auto folder = home.path();
    // film.srt is a directory, so a lookup that only asked whether the name exists could return
    // it. With both film.ssa and film.cdg present the first is expected, so the choice is not
    // alphabetical.
    std::ofstream(folder / "film.ssa") << "sub";
    std::ofstream(folder / "film.cdg") << "sub";
    std::filesystem::create_directory(folder / "film.srt");
    // A name that looks escaped is taken as it stands, not decoded twice.
    std::ofstream(folder / "a%20b.mp4") << "movie";
    std::ofstream(folder / "a%20b.smi") << "sub";
    std::ofstream(folder / "two words.mp4") << "movie";
    std::ofstream(folder / "two words.srt") << "sub";

    auto player = makePlayer(film(), false);
    const auto lookup = [&](const plat::URL& url) {
        auto found = player->findSubtitleFileForMedia(url);
        return found ? std::filesystem::path(found->path()).filename().string() : "none";
    };
    EXPECT_EQ(lookup(film()), "film.ssa");
    EXPECT_EQ(lookup(plat::URL::fileURLWithPath((folder / "a%20b.mp4").string())), "a%20b.smi");
    EXPECT_EQ(lookup(plat::URL::fileURLWithPath((folder / "two words.mp4").string())), "two words.srt");
    EXPECT_EQ(lookup(plat::URL::fileURLWithPath((folder / "none.mp4").string())), "none");
    // The name would match film.ssa, but a web address has no local folder to look in.
    EXPECT_EQ(lookup(*plat::URL::parse("http://127.0.0.1/film.mp4")), "none");
    // film.ssa is still there, so the empty result comes from the music flag alone.
    player->setIsMusicFile(true);
    EXPECT_EQ(lookup(film()), "none");

    // What the transmitter is handed: the subtitle for a video, nothing and audio for music.
    player.reset();
    show(film());
    // The transmitter keeps its calls for the whole test, so the latest one is read. Its detail
    // holds the address, the kind and, if there is one, the address of the subtitle.
    EXPECT_EQ(transmitter->calls("playMediaWithURL").back().detail,
              film().absoluteString() + " video " +
                  plat::URL::fileURLWithPath((folder / "film.ssa").string()).absoluteString());
    close();
    auto music = makePlayer(film(), true);
    music->setIsMusicFile(true);
    // show() is not used here because it would present the player before the music flag could be
    // set.
    shown = plat::ui::NavigationController::create(music);
    root->presentViewController(shown, false);
    clock.advance(0);
    EXPECT_EQ(transmitter->calls("playMediaWithURL").back().detail, film().absoluteString() + " audio");
}

TEST_F(MediaPlayerFixture, VolumeStepsFollowTheSharedPreviousValue) {
    auto step = [](const std::shared_ptr<ZKMediaPlayerViewController>& player, double value) {
        // The value is set before the event is sent, because the player compares it with the
        // previous one when the event arrives.
        player->volumeStepper()->setValue(value);
        player->volumeStepper()->sendActionsForControlEvents(plat::ui::ControlEventValueChanged);
    };
    auto player = show(web(), false);
    step(player, 1);
    step(player, 2);
    step(player, 1);
    close();
    // A new screen compares with the last value of the previous one: 1 to 1 is a step down.
    auto next = show(web(), false);
    // The stored value is still 1 from the closed screen. Anything not above the stored value
    // counts as down, so an equal value is a step down, and the 2 that follows is a step up.
    step(next, 1);
    step(next, 2);
    std::vector<std::string> steps;
    // Steps in both directions are recorded under setVolumeUp, and the detail tells which way each
    // one went.
    for (const auto& call : transmitter->calls("setVolumeUp")) {
        steps.push_back(call.detail);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"up", "up", "down", "down", "up"}));
}

TEST_F(MediaPlayerFixture, DoneAppearsAfterTheDelayAndStopsPlayback) {
    struct Case {
        plat::URL url;
        double delay;
    };
    // A local file gets its Done button after 0.1 seconds and a web address after 2.5.
    for (const auto& c : {Case{film(), 0.1}, Case{web(), 2.5}}) {
        SCOPED_TRACE(c.url.absoluteString());
        delegate->ended.clear();
        auto player = show(c.url);
        fire<ZKMediaURLBlock>("success", c.url);
        // Playback is already running, so the absence of Done below is due to the delay alone.
        fire<ZKMediaTimeBlock>("elapseTime", int64_t(3));
        // Looks just before and just after the delay: for the web address at 2.49 seconds, when
        // there is no button, and at 2.51, when there is. The helpers advance by zero, so the
        // count still starts at the presentation.
        clock.advance(c.delay - 0.01);
        EXPECT_EQ(player->navigationItem().leftBarButtonItem(), nullptr);
        clock.advance(0.02);
        auto done = player->navigationItem().leftBarButtonItem();
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->systemItem(), plat::ui::BarButtonSystemItem::Done);

        const size_t stops = transmitter->calls("stopPlayingMedia").size();
        done->tap();
        EXPECT_EQ(transmitter->calls("stopPlayingMedia").size(), stops + 1);
        EXPECT_EQ(delegate->ended, std::vector<std::string>{"ended"});
        EXPECT_FALSE(player->playStopButton()->isSelected());
        close();
    }
}

TEST_F(MediaPlayerFixture, ShareButtonOnlyForWebItemsOutsideChina) {
    EXPECT_TRUE(show(film())->fbShareButton()->isHidden());
    close();
    EXPECT_FALSE(show(web())->fbShareButton()->isHidden());
    close();
    // Pinned on the shared device information, so it lasts until the fixture's destructor resets
    // it. The two players before this one ran without it.
    plat::DeviceInfo::shared().pinCountry("CN");
    EXPECT_TRUE(show(web())->fbShareButton()->isHidden());
}

TEST_F(MediaPlayerFixture, SliderSeeksWherePlaybackIsOrWhereItWasDragged) {
    auto player = show(web());
    fire<ZKMediaURLBlock>("success", web());
    fire<ZKMediaTimeBlock>("totalTime", int64_t(300));
    fire<ZKMediaTimeBlock>("elapseTime", int64_t(40));
    const auto& slider = player->timeSlider();
    ASSERT_TRUE(slider->isEnabled());

    // A touch without a drag still seeks on release, to the 40 seconds last reported.
    slider->sendActionsForControlEvents(plat::ui::ControlEventTouchDown);
    slider->sendActionsForControlEvents(plat::ui::ControlEventTouchUpInside);

    slider->sendActionsForControlEvents(plat::ui::ControlEventTouchDown);
    fire<ZKMediaTimeBlock>("elapseTime", int64_t(41));  // ignored while held
    EXPECT_EQ(slider->value(), 40);
    slider->setValue(90);
    slider->sendActionsForControlEvents(plat::ui::ControlEventValueChanged);
    // The label follows the finger before anything is sent: 90 seconds read as one minute thirty.
    EXPECT_EQ(player->elapseTimeLabel()->text(), "00:01:30");
    // Letting go outside the slider has to seek just as letting go inside does, or the player
    // would stay at the old place after a long drag.
    slider->sendActionsForControlEvents(plat::ui::ControlEventTouchUpOutside);

    std::vector<std::string> seeks;
    for (const auto& call : transmitter->calls("seekToTime")) {
        seeks.push_back(call.detail);
    }
    // Two releases give two seeks. The value change during the drag sends none, so the receiver is
    // not flooded while the finger moves.
    EXPECT_EQ(seeks, (std::vector<std::string>{"40.000000", "90.000000"}));
}

// A transmitter that never reports (the demo and offline receivers): after the wait the screen
// says so and its controls work; Done works all along.
TEST_F(MediaPlayerFixture, WithoutAnyReportTheControlsComeBackAfterTheWait) {
    auto silent = ZKDataTransmitter::create();
    useTransmitter(silent);
    auto player = show(web());
    EXPECT_EQ(player->transmitter(), silent);
    clock.advance(2.5);
    ASSERT_NE(player->navigationItem().leftBarButtonItem(), nullptr);
    // With the 2.5 seconds already spent this stops 0.1 short of the full wait, where nothing may
    // have changed yet. The 0.2 added below goes 0.1 past it.
    clock.advance(ZKMediaPlayerViewController::kTimeReportWait - 2.6);
    EXPECT_TRUE(hasHUD(player));
    EXPECT_TRUE(player->noTimeLabel()->isHidden());
    EXPECT_FALSE(player->pauseResumeButton()->isEnabled());

    clock.advance(0.2);
    EXPECT_FALSE(hasHUD(player));
    EXPECT_FALSE(player->noTimeLabel()->isHidden());
    EXPECT_TRUE(player->pauseResumeButton()->isEnabled());
    EXPECT_TRUE(player->playStopButton()->isEnabled());
    player->playStopButton()->sendActionsForControlEvents(plat::ui::ControlEventTouchUpInside);
    EXPECT_FALSE(player->playing());
    EXPECT_TRUE(player->noTimeLabel()->isHidden());  // stopped: nothing is waited for

    // Played again, the wait starts anew; a playing time within it keeps the notice away.
    useTransmitter(transmitter);
    player->playStopButton()->sendActionsForControlEvents(plat::ui::ControlEventTouchUpInside);
    EXPECT_TRUE(player->noTimeLabel()->isHidden());
    // The button is still there from the first play; it belongs to the screen, so a replay does
    // not make the user wait for it again.
    player->navigationItem().leftBarButtonItem()->tap();
    EXPECT_EQ(delegate->ended, std::vector<std::string>{"ended"});
}

// With the demo or the offline receiver nothing plays on a TV: the player says so from the start
// in readable text where the time row would be (no times, no slider). Play stays Play: it starts
// nothing, claims nothing, and says it again for a moment.
TEST_F(MediaPlayerFixture, WithoutAReceiverThePlayerSaysNothingPlaysOnATV) {
    const std::vector<std::pair<std::string, std::shared_ptr<ZKDataTransmitter>>> nothingPlays = {
        {"demo", ZKDemoDataTransmitter::create()}, {"offline", ZKOfflineDeviceDataTransmitter::create()}};
    for (const auto& [name, chosen] : nothingPlays) {
        SCOPED_TRACE(name);
        useTransmitter(chosen);
        // Automatic playback is off, so the note has to be there before anything was tried, and
        // only the presses below could start something.
        auto player = show(film(), false);
        const auto note = player->noTimeLabel();
        EXPECT_NE(note->text().find("nothing plays on a TV"), std::string::npos) << note->text();
        EXPECT_FALSE(note->isHidden());
        for (const auto& time : std::vector<std::shared_ptr<plat::ui::View>>{
                 player->elapseTimeLabel(), player->timeSlider(), player->durationLabel()}) {
            EXPECT_TRUE(time->isHidden());
        }

        // The second press shows that the first left nothing behind: the message must go away by
        // itself and then come up again in the same way.
        for (int press = 0; press < 2; ++press) {
            driver.tap(player->playStopButton());
            clock.advance(0);
            EXPECT_FALSE(player->playing());
            EXPECT_FALSE(player->playStopButton()->isSelected());
            EXPECT_FALSE(player->pauseResumeButton()->isEnabled());
            const auto said = plat::ui::ProgressHUD::HUDForView(player->view());
            ASSERT_NE(said, nullptr);
            EXPECT_EQ(said->labelText(), note->text());
            clock.advance(NoReceiverNote::kPressMessageTime + 0.5);
            EXPECT_FALSE(hasHUD(player));
        }
        // Works on the window's rendered picture, since a label can be unhidden and hold the right
        // text and still not be legible against what is behind it.
        EXPECT_TRUE(support::showsReadableLabel(*player->view(), window->lastRender(), note->text()))
            << "the note cannot be read";
        close();
    }
}

// A dongle reports a stop twice (the end, then the cancel of its stream), and a failure is
// followed by the end of the stop it asks for: either way the start picture goes back once.
TEST_F(MediaPlayerFixture, APlaysEndIsTakenOnce) {
    const auto cancelled = plat::Error{kZKMediaStreamingErrorDomain, 3072, "cancelled", {}};
    const auto aborted = plat::Error{kZKMediaStreamingErrorDomain, 6, "aborted", {}};
    auto player = show(film());
    player->setStartImage(plat::Image(32, 24));
    const auto casts = [&] { return transmitter->calls("sendImageWithData").size(); };

    fire<ZKMediaURLBlock>("success", film());
    // Counted once playback has begun, so the start picture cast when the screen appeared is not
    // included.
    size_t before = casts();
    player->playStopButton()->sendActionsForControlEvents(plat::ui::ControlEventTouchUpInside);  // Stop
    fire<ZKMediaURLBlock>("end", film());
    fire<ZKMediaFailureBlock>("failure", std::optional(cancelled), film());
    // The end put the picture back, and the cancel that follows must neither cast it again nor
    // turn into a result.
    EXPECT_EQ(casts(), before + 1);
    EXPECT_EQ(player->videoPlayResult(), 0);

    player->playStopButton()->sendActionsForControlEvents(plat::ui::ControlEventTouchUpInside);
    fire<ZKMediaURLBlock>("success", film());
    // Counted anew because the first play added its own casts. This second play has to accept an
    // ending again, although one was already taken before it.
    before = casts();
    fire<ZKMediaFailureBlock>("failure", std::optional(aborted), film());
    fire<ZKMediaURLBlock>("end", film());
    // The order is reversed this time: the failure casts the picture and sets the result to 6, and
    // the late end must add no cast and must not put the result back to 0.
    EXPECT_EQ(casts(), before + 1);
    EXPECT_EQ(driver.alerts().size(), 1u);
    EXPECT_EQ(player->videoPlayResult(), 6);
    dismissAlerts();
}

// In the last row 2^32 + 61 loses everything above the low 32 bits, which leaves 61 and gives
// "00:01:01". In the row before it 3725 is 3600 + 2 * 60 + 5, hence "01:02:05".
TEST(PlayerTimeString, LowThirtyTwoBitsAsHoursMinutesSeconds) {
    const std::vector<std::pair<uint64_t, std::string>> cases = {
        {0, "00:00:00"},
        {59, "00:00:59"},
        {61, "00:01:01"},
        {3599, "00:59:59"},
        {3600, "01:00:00"},
        {3725, "01:02:05"},
        {(uint64_t(1) << 32) + 61, "00:01:01"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(playerTimeStringWithSeconds(seconds), text) << seconds;
    }
}

}  // namespace
