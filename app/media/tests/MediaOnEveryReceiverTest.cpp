// The music and film screens on each receiver kind (a dongle, a screen box, a Cast device), each
// behind its real transmitter and a fake that reports as its wire does: the box posts its player
// notifications from a thread of its own, so a screen block run off the main queue throws. A song
// played to its end moves the list on only where the receiver reports the end as the dongle does;
// a film played to its end shows its end; a quit from the playing sheet stops the media before
// the session ends, without waiting for any timer. Then Pause and Play tapped while a song's file
// is still being checked.

#include "app/media/ZKMediaPlayerViewController.h"
#include "app/media/ZKMusicPlayerMainViewController.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKScreenDevice.h"
#include "app/sending/ZKChromecastDataTransmitter.h"
#include "app/sending/ZKMediaPlayerCore.h"
#include "app/sending/ZKScreenDataTransmitter.h"
#include "app/shell/ZKAppDelegate.h"
#include "platform/core/ManualClock.h"
#include "platform/core/Semaphore.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MediaProbe.h"
#include "platform/services/cast/CastNamespaces.h"
#include "platform/ui/Button.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/SilentMp3.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestMovie.h"
#include "tests/support/app/LoopbackDongle.h"
#include "tests/support/peers/FakeCastReceiver.h"
#include "tests/support/peers/FakeDongleHost.h"
#include "tests/support/peers/FakeScreenBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using plat::testing::waitUntil;
using Texts = std::vector<std::string>;

constexpr int kItemSeconds = 3;  // seconds of every item, as the receivers report them

// One receiver and its real transmitter, registered for the receiver's class and selected.
class ReceiverOnTheWire {
public:
    virtual ~ReceiverOnTheWire() = default;
    // Connects; null when the receiver did not take the connection.
    virtual std::shared_ptr<ZKDataTransmitter> select(ZKDeviceController& registry) = 0;
    // How many items the receiver was asked to play.
    virtual size_t plays() const = 0;
    // The item asked last has started and reports its length and its first second.
    virtual void reportsPlaying(plat::testing::ManualClock& clock) = 0;
    // The item plays to its end and the receiver says so.
    virtual void ends(plat::testing::ManualClock& clock) = 0;
    // From now on the receiver's goodbyes are kept.
    virtual void beforeQuit() = 0;
    // Waits until the session has ended; then "stop" and "end" in the order the receiver heard
    // the media's stop and the session's end since beforeQuit(), repeats taken as one.
    Texts goodbyes() {
        auto heard = heardSinceQuit();
        heard.erase(std::unique(heard.begin(), heard.end()), heard.end());
        return heard;
    }

protected:
    virtual Texts heardSinceQuit() = 0;
    // Registers `transmitter` for the class of `device`, selects the device and connects it.
    static std::shared_ptr<ZKDataTransmitter> connect(ZKDeviceController& registry,
                                                      const std::shared_ptr<ZKDataTransmitter>& transmitter,
                                                      const std::shared_ptr<ZKPrototypeDevice>& device) {
        registry.registerScanner(
            {"NoScanner", nullptr}, nullptr,
            {std::string(device->className()) + "Transmitter", [transmitter] { return transmitter; }},
            device->className());
        registry.setSelectedDevice(device);
        bool answered = false, connected = false;
        transmitter->connectToRemoteDevice(
            device, [&](const auto&) { answered = connected = true; },
            [&](const auto&, const auto&) { answered = true; }, plat::Value());
        waitUntil([&] { return answered; });
        return connected ? transmitter : nullptr;
    }
};

class DongleOnTheWire : public ReceiverOnTheWire {
public:
    std::shared_ptr<ZKDataTransmitter> select(ZKDeviceController& registry) override {
        return support::selectLoopbackDongle(registry, m_host);
    }
    size_t plays() const override { return count(kFileStart) + count(kAudioStart); }
    void reportsPlaying(plat::testing::ManualClock&) override {
        m_host.projector().sendMediaCommand(kGetLength, 1, kItemSeconds);
        m_host.projector().sendMediaCommand(kGetTime, 1, 1);
    }
    void ends(plat::testing::ManualClock&) override { m_host.projector().sendMediaCommand(kStop); }
    void beforeQuit() override { m_stopsBefore = count(kStop); }
    Texts heardSinceQuit() override {
        if (!m_host.projector().waitForDisconnection()) {
            return {"no end"};
        }
        // One connection carries both: a stop on record came before its end.
        return count(kStop) > m_stopsBefore ? Texts{"stop", "end"} : Texts{"end"};
    }

private:
    static constexpr uint32_t kMediaTag = 8;
    enum : uint32_t { kFileStart = 1, kStop = 2, kGetLength = 8, kGetTime = 9, kAudioStart = 22 };
    size_t count(uint32_t operation) const {
        const auto frames = m_host.projector().framesWithTag(kMediaTag);
        return size_t(std::ranges::count_if(frames, [&](const auto& frame) { return frame.words[0] == operation; }));
    }

    mutable support::FakeDongleHost m_host{support::FakeDongleHost::onLoopback()};
    size_t m_stopsBefore = 0;
};

class BoxOnTheWire : public ReceiverOnTheWire {
public:
    std::shared_ptr<ZKDataTransmitter> select(ZKDeviceController& registry) override {
        ZKScreenDevice::Service service;
        service.name = "Box";
        service.addresses = {"127.0.0.1"};
        service.port = m_box.port();
        return connect(registry, ZKScreenDataTransmitter::create(), ZKScreenDevice::create(nullptr, service, {}));
    }
    size_t plays() const override { return m_box.messagesNamed("play").size(); }
    void reportsPlaying(plat::testing::ManualClock&) override {
        m_box.notify("lumoraplayer.onloadstart", plat::Value());
        m_box.notify("lumoraplayer.ondurationchange", parameter("duration", kItemSeconds));
        m_box.notify("lumoraplayer.ontimeupdate", parameter("time", 1));
    }
    void ends(plat::testing::ManualClock&) override { m_box.notify("lumoraplayer.onend", plat::Value()); }
    void beforeQuit() override { m_before = m_box.messages().size(); }
    Texts heardSinceQuit() override {
        if (!m_box.waitForMessages("disconnect", 1)) {
            return {"no end"};
        }
        Texts heard;
        const auto messages = m_box.messages();
        for (const auto& message : std::vector(messages.begin() + long(m_before), messages.end())) {
            if (message.method == "stop" || message.method == "disconnect") {
                heard.push_back(message.method == "stop" ? "stop" : "end");
            }
        }
        return heard;
    }
    support::FakeScreenBox& box() { return m_box; }

private:
    static plat::Value parameter(const std::string& name, int value) {
        plat::Value params(Json::objectValue);
        params[name] = value;
        return params;
    }

    support::FakeScreenBox m_box;
    size_t m_before = 0;
};

class CastOnTheWire : public ReceiverOnTheWire {
public:
    std::shared_ptr<ZKDataTransmitter> select(ZKDeviceController& registry) override {
        auto transmitter =
            connect(registry, ZKChromecastDataTransmitter::create(),
                    ZKChromecastDevice::create({"fakecast0001", "Fake Cast", "127.0.0.1", m_cast.port(), "Fake Cast"}));
        m_transmitter = transmitter;
        return transmitter;
    }
    size_t plays() const override {
        const auto types = m_cast.typesOn(plat::cast::kMediaNamespace);
        return size_t(std::ranges::count(types, "LOAD"));
    }
    void reportsPlaying(plat::testing::ManualClock& clock) override {
        // Its position moves with the clock; the transmitter reads it each second from the time
        // the phone has the receiver's answer to the load.
        waitUntil([&] {
            auto transmitter = m_transmitter.lock();
            return transmitter && transmitter->mediaPlayState() == ZKMediaPlayState::Playing;
        });
        clock.advance(1);
    }
    void ends(plat::testing::ManualClock& clock) override {
        for (int second = 1; second < kItemSeconds; ++second) {
            clock.advance(1);
        }
    }
    void beforeQuit() override { m_before = m_cast.received().size(); }
    Texts heardSinceQuit() override {
        if (!waitUntil([&] { return m_cast.connectionsEnded() >= 1; })) {
            return {"no end"};
        }
        Texts heard;
        const auto received = m_cast.received();
        for (const auto& message : std::vector(received.begin() + long(m_before), received.end())) {
            const auto payload = plat::parseJson(message.payloadUtf8);
            const auto type = payload && payload->isObject() ? (*payload)["type"].asString() : "";
            if (message.nameSpace == plat::cast::kMediaNamespace && type == "STOP") {
                heard.push_back("stop");
            } else if (message.nameSpace == plat::cast::kConnectionNamespace && type == "CLOSE") {
                heard.push_back("end");
            }
        }
        return heard;
    }

private:
    support::FakeCastReceiver m_cast{[] {
        support::FakeCastReceiver::Options options;
        options.mediaDuration = kItemSeconds;
        return options;
    }()};
    size_t m_before = 0;
    std::weak_ptr<ZKDataTransmitter> m_transmitter;
};

enum class ReceiverKind { Dongle, ScreenBox, Cast };

std::string receiverKindName(const ::testing::TestParamInfo<ReceiverKind>& info) {
    switch (info.param) {
        case ReceiverKind::Dongle:
            return "Dongle";
        case ReceiverKind::ScreenBox:
            return "ScreenBox";
        case ReceiverKind::Cast:
            return "Cast";
    }
    return "";
}

std::unique_ptr<ReceiverOnTheWire> makeReceiverOnTheWire(ReceiverKind kind) {
    switch (kind) {
        case ReceiverKind::Dongle:
            return std::make_unique<DongleOnTheWire>();
        case ReceiverKind::ScreenBox:
            return std::make_unique<BoxOnTheWire>();
        case ReceiverKind::Cast:
            return std::make_unique<CastOnTheWire>();
    }
    return nullptr;
}

// The screens in a window over a navigation controller, as the main screen opens them, with two
// songs and a film in the Documents folder.
class ScreensOnAReceiver {
public:
    ScreensOnAReceiver() {
        plat::Value settings(Json::objectValue);
        settings["wifiInterface"] = "lo";
        settings["castPictureAppId"] = "1A2B3C4D";
        settings["castMediaAppId"] = "0A1B2C3D";
        home.writeConfig(settings);
        ZKAppDelegate::create()->registerUserDefault();
        ZKMediaPlayerViewController::resetPreviousStepperValueForTesting();
        for (const char* name : {"one.mp3", "two.mp3"}) {
            std::ofstream(plat::paths::documents() / name, std::ios::binary) << support::silentMp3(name);
        }
        plat::Value playlist(Json::arrayValue);
        playlist.append("one.mp3");
        playlist.append("two.mp3");
        plat::UserDefaults::standard().setObject(playlist, ZKMusicPlayerBaseViewController::kPlaylistSourceKey);
        film = plat::paths::documents() / "film.mp4";
        const auto made = support::makeTestMovie(film);
        EXPECT_EQ(made.exitCode, 0) << made.err;
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }
    ~ScreensOnAReceiver() {
        window->setRootViewController(nullptr);
        if (transmitter) {
            transmitter->stopWifiDisplay();
            transmitter->disconnectRemoteDevice();
        }
        clock.advance(5);
        ZKDeviceController::resetForTesting();
        plat::ui::Storyboard::resetForTesting();
        plat::ui::Nib::resetForTesting();
    }

    bool select(ReceiverOnTheWire& receiver) {
        transmitter = receiver.select(*ZKDeviceController::sharedDeviceController());
        clock.advance(0);
        return transmitter != nullptr;
    }
    std::shared_ptr<ZKMusicPlayerMainViewController> openMusic() {
        auto screen = plat::ui::create<ZKMusicPlayerMainViewController>();
        screen->awakeFromNib();
        navigation->pushViewController(screen, false);
        clock.advance(1);
        return screen;
    }
    // The film's sheet, presented as the media list presents it.
    std::shared_ptr<ZKMediaPlayerViewController> openFilm() {
        auto player = plat::ui::create<ZKMediaPlayerViewController>();
        player->setMediaURL(plat::URL::fileURLWithPath(film.string()));
        navigation->presentViewController(plat::ui::NavigationController::create(player), false);
        clock.advance(1);
        return player;
    }
    // What the main screen does on a quit: its receiver's session ends and the display with it.
    void quit() {
        driver.terminate();
        transmitter->disconnectRemoteDevice();
        transmitter->stopWifiDisplay();
    }

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::filesystem::path film;
    std::shared_ptr<ZKDataTransmitter> transmitter;
    std::shared_ptr<plat::ui::Window> window = plat::ui::Window::create({0, 0, 768, 1024});
    std::shared_ptr<plat::ui::NavigationController> navigation =
        plat::ui::NavigationController::create(plat::ui::ViewController::create());
};

class MediaOnEveryReceiver : public ::testing::TestWithParam<ReceiverKind> {
protected:
    ScreensOnAReceiver screens;
    std::unique_ptr<ReceiverOnTheWire> receiver = makeReceiverOnTheWire(GetParam());
};

// The first song played to its end: the dongle's end moves the list to the second song; the end a
// box or a Cast device reports leaves the list where it was, the play button up.
TEST_P(MediaOnEveryReceiver, ASongPlayedToItsEnd) {
    ASSERT_TRUE(screens.select(*receiver));
    auto music = screens.openMusic();
    screens.driver.tapRow(music->playlistTableView(), plat::ui::IndexPath::forRow(0, 0));
    screens.clock.advance(ZKMediaPlayerCore::kStartDelay);
    ASSERT_TRUE(waitUntil([&] {
        screens.clock.advance(0);
        return receiver->plays() == 1;
    }));
    receiver->reportsPlaying(screens.clock);
    ASSERT_TRUE(waitUntil([&] {
        screens.clock.advance(0);
        return music->elapseTimeLabel()->text() == "00:00:01";
    }));
    EXPECT_TRUE(music->playStopButton()->isSelected());

    receiver->ends(screens.clock);
    const bool advances = GetParam() == ReceiverKind::Dongle;
    if (advances) {
        ASSERT_TRUE(waitUntil([&] {
            screens.clock.advance(ZKMediaPlayerCore::kStartDelay);
            return receiver->plays() == 2;
        }));
        EXPECT_EQ(music->playlistTableView()->indexPathForSelectedRow(), plat::ui::IndexPath::forRow(1, 0));
    } else {
        ASSERT_TRUE(waitUntil([&] {
            screens.clock.advance(0);
            return !music->playStopButton()->isSelected();
        }));
        screens.clock.advance(1);
        EXPECT_EQ(receiver->plays(), 1u);
        EXPECT_EQ(music->playlistTableView()->indexPathForSelectedRow(), plat::ui::IndexPath::forRow(0, 0));
    }
    EXPECT_EQ(music->mediaPlayerCore()->playingStatus() == ZKMediaPlayerCore::kPlaying, advances);
    EXPECT_TRUE(screens.driver.alerts().empty());
}

// A film played to its end shows its end; played again, a quit stops it on the receiver before
// the session ends, with the clock standing.
TEST_P(MediaOnEveryReceiver, AFilmToItsEndThenAQuitWhileItPlays) {
    ASSERT_TRUE(screens.select(*receiver));
    auto player = screens.openFilm();
    const auto play = [&](size_t nth) {
        screens.driver.tap(player->playStopButton());
        if (!waitUntil([&] {
                screens.clock.advance(0);
                return receiver->plays() == nth;
            })) {
            return false;
        }
        receiver->reportsPlaying(screens.clock);
        return waitUntil([&] {
            screens.clock.advance(0);
            return player->elapseTimeLabel()->text() == "00:00:01" && player->pauseResumeButton()->isEnabled();
        });
    };

    ASSERT_TRUE(play(1));
    receiver->ends(screens.clock);
    ASSERT_TRUE(waitUntil([&] {
        screens.clock.advance(0);
        return !player->playing();
    }));
    EXPECT_FALSE(player->playStopButton()->isSelected());
    EXPECT_TRUE(player->playStopButton()->isEnabled());
    EXPECT_FALSE(player->pauseResumeButton()->isEnabled());
    EXPECT_EQ(player->elapseTimeLabel()->text(), "00:00:00");
    EXPECT_TRUE(screens.driver.alerts().empty());

    // At once: on a Cast device the start image the sheet casts at the end is still switching
    // the device back to its picture receiver.
    ASSERT_TRUE(play(2));
    receiver->beforeQuit();
    screens.quit();
    EXPECT_EQ(receiver->goodbyes(), (Texts{"stop", "end"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, MediaOnEveryReceiver,
                         ::testing::Values(ReceiverKind::Dongle, ReceiverKind::ScreenBox, ReceiverKind::Cast),
                         receiverKindName);

// Taps on the play button while the song's file is still being checked (the check held here),
// then the check answers and the box takes the song: Pause then Play starts it playing, Pause
// alone starts it paused; the box hears no resume before a play.
TEST(MusicOnAScreenBox, PauseAndPlayDuringTheSongsCheck) {
    struct Case {
        int taps;
        Texts heard;  // the box's media requests once the song has started
        bool playing;
    };
    for (const Case& test : {Case{2, {"play"}, true}, Case{1, {"play", "pause"}, false}}) {
        SCOPED_TRACE(test.taps);
        ScreensOnAReceiver screens;
        BoxOnTheWire receiver;
        ASSERT_TRUE(screens.select(receiver));
        auto music = screens.openMusic();
        // Held in one of the program's own waits, so that the clock may go on meanwhile.
        auto answer = std::make_shared<plat::Semaphore>(0);
        music->mediaPlayerCore()->setPlayableFileCheck([answer](const std::filesystem::path& file) {
            answer->wait();
            return plat::media::isPlayableMediaFile(file);
        });
        const std::shared_ptr<void> releasedAtTheEnd(nullptr, [answer](void*) { answer->signal(); });
        screens.driver.tapRow(music->playlistTableView(), plat::ui::IndexPath::forRow(0, 0));
        screens.clock.advance(ZKMediaPlayerCore::kStartDelay);
        for (int tap = 0; tap < test.taps; ++tap) {
            screens.driver.tap(music->playStopButton());
        }
        EXPECT_EQ(music->playStopButton()->isSelected(), test.playing);
        answer->signal();
        ASSERT_TRUE(receiver.box().waitFor([&] {
            screens.clock.advance(0);
            return receiver.plays() == 1;
        }));
        receiver.reportsPlaying(screens.clock);
        const auto heard = [&] {
            Texts methods;
            for (const auto& message : receiver.box().messages()) {
                if (message.method == "play" || message.method == "pause" || message.method == "resume") {
                    methods.push_back(message.method);
                }
            }
            return methods;
        };
        ASSERT_TRUE(receiver.box().waitFor([&] {
            screens.clock.advance(0);
            return heard() == test.heard;
        })) << ::testing::PrintToString(heard());
        EXPECT_EQ(music->playStopButton()->isSelected(), test.playing);

        screens.driver.tap(music->playStopButton());  // Play after a paused start resumes it
        if (!test.playing) {
            EXPECT_TRUE(receiver.box().waitForMessages("resume", 1));
            EXPECT_TRUE(music->playStopButton()->isSelected());
        }
    }
}

}  // namespace
