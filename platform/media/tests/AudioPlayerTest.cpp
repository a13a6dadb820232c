#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioPlayer.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using plat::media::AudioPlayer;
using plat::media::OpenALDevice;

// An AAC file of a 440 Hz tone, 0.3 s, made by ffmpeg in the test's home.
std::filesystem::path makeTone(const TestHome& home) {
    auto file = home.path() / "tone.m4a";
    auto made =
        support::runProcess({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                             "sine=frequency=440:duration=0.3:sample_rate=44100", "-c:a", "aac", file.string()});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return file;
}

// Upward zero crossings per second of the left channel, over the middle half (the encoder's
// priming and tail sit near zero at the ends).
double frequencyOf(const plat::media::DecodedAudio& audio) {
    size_t begin = audio.frames() / 4, end = audio.frames() * 3 / 4;
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = begin + 1; i < end; ++i) {
        if (audio.samples[(i - 1) * 2] < 0 && audio.samples[i * 2] >= 0) {
            first = crossings++ == 0 ? i : first;
            last = i;
        }
    }
    return crossings > 1 ? (crossings - 1) * double(audio.rate) / double(last - first) : 0;
}

TEST(AudioDecoder, AacToneDecodesToItsLengthAndPitch) {
    TestHome home;
    auto audio = plat::media::decodeAudioFile(makeTone(home), 44100, 2);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->channels, 2);
    EXPECT_NEAR(double(audio->frames()), 0.3 * 44100, 1024);  // within one AAC frame
    EXPECT_NEAR(frequencyOf(*audio), 440, 2);

    plat::Error error;
    EXPECT_FALSE(plat::media::decodeAudioFile(home.path() / "missing.m4a", 44100, 2, &error));
    EXPECT_EQ(error.domain, plat::media::kAudioDecoderErrorDomain);
    EXPECT_EQ(error.code, 1);
    auto text = home.path() / "notes.m4a";
    std::ofstream(text) << "not audio at all";
    EXPECT_FALSE(plat::media::decodeAudioFile(text, 44100, 2, &error));
}

class CountingDelegate : public plat::media::AudioPlayerDelegate {
public:
    void audioPlayerDidFinishPlayingSuccessfully(AudioPlayer&, bool flag) override {
        ++finished;
        successfully = flag;
    }
    int finished = 0;
    bool successfully = false;
};

// On a loopback device the test mixes the output itself: 0.5 s in, a player looping once is still
// playing; past 0.6 s it has finished and told its delegate once.
TEST(AudioPlayer, LoopingOnceFinishesAfterTwoPassesAndTellsTheDelegateOnce) {
    TestHome home;
    auto tone = makeTone(home);
    auto device = OpenALDevice::openLoopback(44100);
    ASSERT_TRUE(device);
    plat::Error error;
    auto player = AudioPlayer::createWithContentsOfURL(plat::URL::fileURLWithPath(tone.string()), &error);
    ASSERT_TRUE(player) << error.localizedDescription;
    auto delegate = std::make_shared<CountingDelegate>();
    player->setDelegate(delegate);
    player->setNumberOfLoops(1);
    player->setVolume(1.0f);
    EXPECT_NEAR(player->duration(), 0.3, 0.03);

    EXPECT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    std::vector<float> mixed(2 * 44100);
    device->render(mixed.data(), 22050);  // 0.5 s
    EXPECT_FALSE(plat::testing::waitUntil([&] { return delegate->finished > 0; }, 0.2));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_GT(player->currentTime(), 0.1);

    device->render(mixed.data(), 6615);  // 0.15 s more: past both passes
    ASSERT_TRUE(plat::testing::waitUntil([&] { return delegate->finished > 0; }));
    EXPECT_FALSE(player->isPlaying());
    plat::testing::waitUntil([] { return false; }, 0.1);
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_TRUE(delegate->successfully);
}

// The ids of this process's threads named `name`.
std::vector<std::string> threadsNamed(const std::string& name) {
    std::vector<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) {
            ids.push_back(task.path().filename().string());
        }
    }
    return ids;
}

// Threads that kept the program's name: OpenAL Soft names none of its own (its mixer, its event
// thread), and every thread of ours has a name.
size_t unnamedThreads() {
    std::ifstream comm("/proc/self/comm");
    std::string program;
    std::getline(comm, program);
    return threadsNamed(program).size() - 1;  // not the main thread
}

// How often a thread of this process has gone to sleep and woken since it started.
long wakesOf(const std::string& id) {
    std::ifstream status("/proc/self/task/" + id + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::stol(line.substr(key.size()));
        }
    }
    return -1;
}

// On the output device (OpenAL Soft's null driver in the tests' environment), which mixes in real
// time: with nothing playing the device is paused (OpenAL Soft's mixer thread is gone) and the
// player's thread sleeps without waking; a play resumes the device (its mixer thread is back)
// before the sound starts, the sound is mixed to its end at the device's pace, and the delegate
// hears of it. Twice, so the second play starts on a device paused after the first.
TEST(AudioPlayer, AtRestNothingRunsAndASoundPlayedAfterThePauseIsMixedToItsEnd) {
    TestHome home;
    auto tone = makeTone(home);
    auto device = OpenALDevice::shared(44100);
    if (!device || !device->context() || device->isLoopback()) {
        GTEST_SKIP() << "no OpenAL output device";
    }
    plat::Error error;
    auto player = AudioPlayer::createWithContentsOfURL(plat::URL::fileURLWithPath(tone.string()), &error);
    ASSERT_TRUE(player) << error.localizedDescription;
    EXPECT_TRUE(device->isPaused());
    const size_t paused = unnamedThreads();
    auto delegate = std::make_shared<CountingDelegate>();
    player->setDelegate(delegate);

    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE("play " + std::to_string(pass));
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(player->play());
        EXPECT_FALSE(device->isPaused());
        // The player's thread names itself once it runs.
        ASSERT_TRUE(plat::testing::waitUntil([] { return threadsNamed("plat.audio").size() == 1; }));
        EXPECT_EQ(unnamedThreads(), paused + 1) << "no mixer thread";
        ASSERT_TRUE(plat::testing::waitUntil([&] { return delegate->finished == pass; }));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        EXPECT_GT(took.count(), player->duration() - 0.05) << "ended before it could have been mixed";
        EXPECT_FALSE(player->isPlaying());

        EXPECT_TRUE(device->isPaused());
        EXPECT_EQ(unnamedThreads(), paused) << "the mixer thread runs on";
        const auto watcher = threadsNamed("plat.audio");
        ASSERT_EQ(watcher.size(), 1u);
        plat::testing::waitUntil([] { return false; }, 0.1);  // it went back to sleep after the end
        const long wakes = wakesOf(watcher.front());
        plat::testing::waitUntil([] { return false; }, 0.5);
        EXPECT_EQ(wakesOf(watcher.front()), wakes) << "the player's thread woke with nothing playing";
    }
}

TEST(AudioPlayer, MissingFileGivesAnErrorAndNoPlayer) {
    TestHome home;
    plat::Error error;
    EXPECT_FALSE(
        AudioPlayer::createWithContentsOfURL(plat::URL::fileURLWithPath((home.path() / "none.m4a").string()), &error));
    EXPECT_EQ(error.code, 1);
    EXPECT_FALSE(error.localizedDescription.empty());
}

}  // namespace
