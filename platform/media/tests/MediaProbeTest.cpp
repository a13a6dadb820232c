// A file plays when ffmpeg finds a sound or picture stream in it; what is named a film or a song
// but is none (random bytes, text, a cut-off head, nothing at all) does not.

#include "platform/foundation/Log.h"
#include "platform/media/MediaProbe.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestMovie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(MediaProbe, FilmsAndSongsPlayAndFilesNamedSoThatAreNoneDoNot) {
    TestHome home;
    const auto film = home.path() / "film.mp4";
    ASSERT_EQ(support::makeTestMovie(film).exitCode, 0);
    const auto song = home.path() / "song.m4a";
    ASSERT_EQ(
        support::runProcess({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=duration=1", "-y", song.string()})
            .exitCode,
        0);
    std::mt19937 random(194);
    std::string noise(5000, '\0');
    for (auto& byte : noise) {
        byte = char(random());
    }
    writeBytes(home.path() / "noise.mp4", noise);
    writeBytes(home.path() / "text.mp3", "not a song\n");
    writeBytes(home.path() / "empty.mov", "");
    std::ifstream whole(film, std::ios::binary);
    std::string head(200, '\0');
    whole.read(head.data(), std::streamsize(head.size()));
    writeBytes(home.path() / "head.mp4", head);

    EXPECT_TRUE(plat::media::isPlayableMediaFile(film));
    EXPECT_TRUE(plat::media::isPlayableMediaFile(song));
    // What the media library says of them (a cut film's "moov atom not found") is a debug line,
    // never the terminal's.
    const bool debug = plat::setDebugLogEnabled(false);
    std::string terminal;
    {
        support::StderrCapture stderrText;
        for (const char* name : {"noise.mp4", "text.mp3", "empty.mov", "head.mp4", "missing.mp4"}) {
            EXPECT_FALSE(plat::media::isPlayableMediaFile(home.path() / name)) << name;
        }
        terminal = stderrText.text();
    }
    plat::setDebugLogEnabled(debug);
    EXPECT_EQ(terminal, "");
    plat::LogCapture log;
    EXPECT_FALSE(plat::media::isPlayableMediaFile(home.path() / "head.mp4"));
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("ffmpeg: ", 0) == 0 && line.find("moov atom not found") != std::string::npos;
    })) << lines.size();
}

}  // namespace
