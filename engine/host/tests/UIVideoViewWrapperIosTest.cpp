// The native video view: what the owner hears as a real clip plays on the manual clock, the frame
// it shows, where its player comes from and goes, and movies that must not play.

#include "engine/host/EngineViews.h"
#include "engine/host/UIVideoViewWrapperIos.h"
#include "engine/host/tests/RecordingVideoOwner.h"
#include "engine/host/tests/ScriptedMoviePlayer.h"
#include "engine/platform/LMEAGLView.h"
#include "platform/core/ManualClock.h"
#include "platform/http/HttpResponse.h"
#include "platform/ui/Driver.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestMovie.h"
#include "tests/support/engine/EngineView.h"
#include "tests/support/peers/LoopbackHttpService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace lumo2d::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace plat::media;
using testing::RecordingVideoOwner;
using testing::ScriptedMoviePlayer;

// By default the wrapper plays the clip written in SetUp() with a real player. A test that needs
// exact control of the states calls useScriptedPlayers() before setURL(), because setURL() is
// where a player is made. Playback time is moved on with playFor().
class HandsetVideoView : public ::testing::Test {
protected:
    void SetUp() override {
        clip = home.path() / "clip.mp4";
        // A failure here is fatal, so the test body does not run without a clip.
        auto movie = support::makeTestMovie(clip);
        ASSERT_EQ(movie.exitCode, 0) << movie.err;
    }
    // The maker is static and its lambda holds this fixture, so leaving it set would let a later
    // test push into a destroyed vector.
    void TearDown() override { UIVideoViewWrapperIos::setPlayerMaker(nullptr); }

    // Plays on in steps of 0.05 s, letting the decoder fill its queue before each step.
    void playFor(UIVideoViewWrapperIos& wrapper, double seconds) {
        // The small tolerance absorbs rounding in the repeated sum: ten additions of 0.05 can end
        // just short of 0.5, which would otherwise add an eleventh step.
        for (double played = 0; played < seconds - 1e-9; played += 0.05) {
            // Fetched anew in each step, and null while no URL has been set. A failed ASSERT
            // leaves only this helper; the calling test goes on.
            if (auto player = wrapper.moviePlayer()) {
                ASSERT_TRUE(player->waitForFrames(10));
            }
            clock.advance(0.05);
        }
    }

    // Records every player the wrapper makes and makes scripted ones.
    void useScriptedPlayers() {
        UIVideoViewWrapperIos::setPlayerMaker([this](const std::string& url, MPMovieSourceType type) {
            auto player = std::make_shared<ScriptedMoviePlayer>(url, type);
            // The extra reference keeps a player alive after the wrapper drops it, so a test can
            // still post to it.
            made.push_back(player);
            return player;
        });
    }

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    support::EngineView engine{320, 240, {.manualClock = false}};
    RecordingVideoOwner owner;
    std::filesystem::path clip;
    std::vector<std::shared_ptr<ScriptedMoviePlayer>> made;
};

// The clip's frame ffmpeg gives at `at` seconds, as BGRA bytes.
std::vector<unsigned char> ffmpegFrame(const std::filesystem::path& clip, const char* at,
                                       const std::filesystem::path& raw) {
    // Writes a single raw frame, four bytes per pixel with no header, so byte offsets follow
    // directly from x and y. The -y lets it overwrite an earlier result.
    auto result = support::runProcess({"ffmpeg", "-v", "error", "-ss", at, "-i", clip.string(), "-frames:v", "1", "-f",
                                       "rawvideo", "-pix_fmt", "bgra", "-y", raw.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::ifstream in(raw, std::ios::binary);
    // Stream-buffer iterators keep every byte; formatted input would skip those that look like
    // white space.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The view shows the frame ffmpeg gives: its centre pixel within 2 per channel, and the picture as
// a whole (the pattern's centre stays the same colour from frame to frame).
void expectShowing(const MoviePlayerController& player, const std::vector<unsigned char>& expected) {
    auto image = player.view()->displayedImage();
    ASSERT_TRUE(image);
    // Guards the indexing below: the file must hold exactly width x height x 4 bytes.
    ASSERT_EQ(expected.size(), size_t(image->width()) * size_t(image->height()) * 4);
    int far = 0;
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
            uint32_t pixel = image->pixel(x, y);
            const unsigned char* want = &expected[(size_t(y) * size_t(image->width()) + size_t(x)) * 4];
            bool centre = x == image->width() / 2 && y == image->height() / 2;
            for (int channel = 0; channel < 3; ++channel) {
                // The lowest byte is blue, so channels 0 to 2 match the file's B, G, R order;
                // alpha is not compared.
                int shown = int((pixel >> (8 * channel)) & 0xff);
                if (std::abs(shown - int(want[channel])) > 2) {
                    ++far;
                    // Reached just for a channel that is off, so it fails when that pixel is the
                    // centre one. Other pixels are only counted, which gives one failure at the
                    // end instead of one for each pixel.
                    EXPECT_FALSE(centre) << "centre channel " << channel << ": " << shown << " for "
                                         << int(want[channel]);
                }
            }
        }
    }
    EXPECT_EQ(far, 0) << "channel values more than 2 off";
}

TEST_F(HandsetVideoView, OwnerHearsPlayPauseResumeStopAndSeesTheFrameDue) {
    auto wrapper = UIVideoViewWrapperIos::init(&owner);
    wrapper->setURL(0, clip.string());
    wrapper->setFrame(0, 0, 160, 120);
    wrapper->play();
    wrapper->resume();  // already playing
    playFor(*wrapper, 0.5);

    expectShowing(*wrapper->moviePlayer(), ffmpegFrame(clip, "0.5", home.path() / "half.raw"));

    wrapper->pause();
    wrapper->resume();
    wrapper->stop();
    wrapper->resume();  // stopped
    // The codes are 0 playing, 1 paused, 2 stopped and 3 completed. The resume() calls made while
    // playing and after stop() add nothing; the one after pause() gives the second 0.
    EXPECT_THAT(owner.events, ElementsAre(0, 1, 0, 2));
}

TEST_F(HandsetVideoView, SeekingShowsTheFrameThereAndTellsNothing) {
    auto wrapper = UIVideoViewWrapperIos::init(&owner);
    wrapper->setURL(0, clip.string());
    wrapper->play();
    playFor(*wrapper, 0.2);
    wrapper->seekTo(1.5f);
    playFor(*wrapper, 0.05);
    expectShowing(*wrapper->moviePlayer(), ffmpegFrame(clip, "1.5", home.path() / "later.raw"));
    EXPECT_THAT(owner.events, ElementsAre(0));
}

TEST_F(HandsetVideoView, ClipPlayedToItsEndCompletesThenStops) {
    auto wrapper = UIVideoViewWrapperIos::init(&owner);
    wrapper->setURL(0, clip.string());
    wrapper->play();
    // Runs past the clip's end. Completion is told before the stop, whereas an explicit stop() in
    // the middle gives 2 without a 3.
    playFor(*wrapper, 2.5);
    EXPECT_THAT(owner.events, ElementsAre(0, 3, 2));
    EXPECT_EQ(wrapper->moviePlayer()->playbackState(), MPMoviePlaybackStateStopped);
}

TEST_F(HandsetVideoView, ClipServedOverHttpPlaysAsAStream) {
    support::LoopbackHttpService service(
        [this](const support::RecordedRequest&) { return plat::http::HttpResponse::file(clip, "video/mp4"); });
    auto wrapper = UIVideoViewWrapperIos::init(&owner);
    wrapper->setURL(1, service.baseURL() + "/clip.mp4");
    wrapper->play();
    playFor(*wrapper, 2.5);
    EXPECT_THAT(owner.events, ElementsAre(0, 3, 2));
    EXPECT_FALSE(service.requestsTo("/clip.mp4").empty());
}

TEST_F(HandsetVideoView, MoviesThatMustNotPlayEndWithoutAFrame) {
    std::ofstream(home.path() / "text.mp4") << "not a movie at all";
    struct Case {
        const char* name;
        // 0 for a file, 1 for a stream.
        int source;
        std::string url;
    };
    // The file URL names the same clip that plays elsewhere, so it is being given as a stream that
    // ends it, not its content.
    const Case cases[] = {
        {"undecodable file", 0, (home.path() / "text.mp4").string()},
        {"file URL as a stream", 1, "file://" + clip.string()},
        {"missing file", 0, (home.path() / "none.mp4").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner.events.clear();
        auto wrapper = UIVideoViewWrapperIos::init(&owner);
        wrapper->setURL(c.source, c.url);
        wrapper->play();
        playFor(*wrapper, 0.2);
        // play() is still heard as playing; the failure then looks to the owner like an ordinary
        // end.
        EXPECT_THAT(owner.events, ElementsAre(0, 3, 2));
        EXPECT_FALSE(wrapper->moviePlayer()->view()->displayedImage());
    }
}

TEST_F(HandsetVideoView, OversizedFramesEndPlaybackWithoutAFrame) {
    auto wide = home.path() / "wide.mkv";
    // The clip is losslessly coded and well formed, ten frames each 8200 pixels wide, so its size
    // is what ends it rather than damaged data.
    auto movie = support::runProcess({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                      "color=size=8200x16:rate=10:duration=1", "-c:v", "ffv1", "-y", wide.string()});
    ASSERT_EQ(movie.exitCode, 0) << movie.err;
    auto wrapper = UIVideoViewWrapperIos::init(&owner);
    wrapper->setURL(0, wide.string());
    wrapper->play();
    playFor(*wrapper, 0.2);
    EXPECT_THAT(owner.events, ElementsAre(0, 3, 2));
    EXPECT_FALSE(wrapper->moviePlayer()->view()->displayedImage());
}

TEST_F(HandsetVideoView, OnlyPlayingPausedAndStoppedReachTheOwner) {
    useScriptedPlayers();
    auto wrapper = UIVideoViewWrapperIos::init(&owner);
    wrapper->setURL(0, clip.string());
    auto& player = *made.back();
    // The end of playback counts only while playing: here nothing is told, but after the Playing
    // post it gives 3. No 2 follows there, as the scripted finish() posts no Stopped state.
    player.finish();  // while stopped
    player.post(MPMoviePlaybackStateInterrupted);
    player.post(MPMoviePlaybackStateSeekingForward);
    player.post(MPMoviePlaybackStateSeekingBackward);
    EXPECT_THAT(owner.events, IsEmpty());
    player.post(MPMoviePlaybackStatePlaying);
    player.finish();
    EXPECT_THAT(owner.events, ElementsAre(0, 3));
}

TEST_F(HandsetVideoView, SetUrlResolvesPathsAndDropsTheOldPlayer) {
    useScriptedPlayers();
    std::filesystem::create_directories(home.path() / "bundle/movies");
    TestBundle bundle(home.path() / "bundle");
    bundle.addFile("movies/clip.mp4", "x");
    auto wrapper = UIVideoViewWrapperIos::init(&owner);
    auto host = engineHostView(*engine.eaglView());
    ASSERT_TRUE(host);

    // An absolute path goes to the player as it is; this file need not exist.
    wrapper->setURL(0, "/abs/clip.mp4");
    auto first = made.back();
    EXPECT_EQ(first->contentURL(), "/abs/clip.mp4");
    EXPECT_EQ(first->movieSourceType(), MPMovieSourceTypeFile);
    EXPECT_EQ(first->view()->superview(), host);

    wrapper->setURL(0, "movies/clip.mp4");
    // canonical() resolves symbolic links, so the comparison also holds when the temporary
    // directory is reached through one.
    EXPECT_EQ(std::filesystem::path(made.back()->contentURL()),
              std::filesystem::canonical(bundle.root() / "movies/clip.mp4"));
    EXPECT_FALSE(first->view()->superview());
    // The test's own references keep the old player alive. The wrapper must have stopped listening
    // to it, or this post would add a 0.
    first->post(MPMoviePlaybackStatePlaying);
    EXPECT_THAT(owner.events, IsEmpty());  // not heard, not even stopping

    // Names that give no bundle file, including one that climbs out of the bundle, are passed on
    // unchanged.
    for (const char* missing : {"movies/other.mp4", "../outside.mp4"}) {
        wrapper->setURL(0, missing);
        EXPECT_EQ(made.back()->contentURL(), missing);
    }
    wrapper->setURL(1, "http://127.0.0.1:1/clip.mp4");
    EXPECT_EQ(made.back()->contentURL(), "http://127.0.0.1:1/clip.mp4");
    EXPECT_EQ(made.back()->movieSourceType(), MPMovieSourceTypeStreaming);
}

TEST_F(HandsetVideoView, CallsBeforeSetUrlWaitAndLaterOnesReachThePlayer) {
    useScriptedPlayers();
    auto wrapper = UIVideoViewWrapperIos::init(&owner);
    // With no player yet, the frame and ratio are remembered and reach the one made later. The
    // playback calls cause no event, and full screen stays off until it is asked for again with a
    // player present.
    wrapper->setFrame(10, 20, 160, 90);
    wrapper->setKeepRatioEnabled(true);
    wrapper->setFullScreenEnabled(true);
    wrapper->setVisible(true);
    wrapper->play();
    wrapper->pause();
    wrapper->resume();
    wrapper->stop();
    wrapper->seekTo(1);
    EXPECT_FALSE(wrapper->isFullScreenEnabled());
    EXPECT_THAT(owner.events, IsEmpty());

    wrapper->setURL(0, clip.string());
    auto& player = *made.back();
    EXPECT_EQ(player.scalingMode(), MPMovieScalingModeAspectFit);
    EXPECT_FALSE(player.allowsAirPlay());
    EXPECT_EQ(player.controlStyle(), MPMovieControlStyleEmbedded);
    wrapper->play();
    EXPECT_EQ(player.view()->frame(), plat::ui::Rect(10, 20, 160, 90));
    wrapper->setKeepRatioEnabled(false);
    EXPECT_EQ(player.scalingMode(), MPMovieScalingModeFill);
    wrapper->setVisible(true);
    EXPECT_TRUE(player.view()->isHidden());
    wrapper->setFullScreenEnabled(true);
    EXPECT_TRUE(wrapper->isFullScreenEnabled());
}

}  // namespace
}  // namespace lumo2d::ui
