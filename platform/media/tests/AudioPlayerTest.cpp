#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioPlayer.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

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

TEST(AudioPlayer, MissingFileGivesAnErrorAndNoPlayer) {
    TestHome home;
    plat::Error error;
    EXPECT_FALSE(
        AudioPlayer::createWithContentsOfURL(plat::URL::fileURLWithPath((home.path() / "none.m4a").string()), &error));
    EXPECT_EQ(error.code, 1);
    EXPECT_FALSE(error.localizedDescription.empty());
}

}  // namespace
