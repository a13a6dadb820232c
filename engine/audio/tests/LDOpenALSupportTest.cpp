/*
 * Decodes generated audio files with LDGetOpenALAudioData and checks the bytes, format and rate
 * that come back. sox and ffmpeg write the inputs into the test's home directory, and decode()
 * turns each call into either a complete copy or nothing. Expected samples come from independent
 * readers, Python's wave module for stored WAV and ffmpeg for converted files, so those three
 * programs must be installed.
 */
#include "engine/audio/LDOpenALSupport.h"
#include "engine/audio/tests/SoundFixtures.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using soundtest::make;

// A copy of one decoded file: interleaved samples, the AL_FORMAT_ value describing them, and the
// frames per second.
struct Decoded {
    std::vector<uint8_t> bytes;
    int32_t format = 0;
    int32_t rate = 0;
};

// The caller owns the returned block and releases it with free(), which the unique_ptr does on
// every path. Null means the file was refused. The size is in bytes, and the samples are copied
// out before the block goes.
std::optional<Decoded> decode(const fs::path& path) {
    uint32_t size = 0;
    int32_t format = 0;
    int32_t rate = 0;
    std::unique_ptr<uint8_t, decltype(&std::free)> block(
        static_cast<uint8_t*>(LDGetOpenALAudioData(plat::URL::fileURLWithPath(path), &size, &format, &rate)),
        &std::free);
    if (!block) {
        return std::nullopt;
    }
    return Decoded{{block.get(), block.get() + size}, format, rate};
}

class LDOpenALSupportTest : public ::testing::Test {
protected:
    fs::path file(const std::string& name) const { return home.path() / name; }
    // sox synthesises a tone into `name` with the given rate, channels and sox format options.
    fs::path synth(const std::string& name, const std::vector<std::string>& options, double seconds = 0.05) {
        // sox applies format options to the file named after them, so they must come before the
        // output path. The words after the path are the effect that makes the tone from the null
        // input.
        std::vector<std::string> argv{"sox", "-n"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {file(name).string(), "synth", std::to_string(seconds), "sine", "440"});
        make(argv);
        return file(name);
    }
    // Gives the same bytes another name, so that a different outcome can only come from the
    // extension.
    fs::path copyTo(const fs::path& from, const std::string& name) {
        fs::copy_file(from, file(name), fs::copy_options::overwrite_existing);
        return file(name);
    }
    // The reference decode: interleaved signed 16-bit little-endian samples, written to standard
    // output.
    static std::vector<uint8_t> ffmpegPcm(const fs::path& path) {
        const auto result = support::runProcess({"ffmpeg", "-v", "error", "-i", path.string(), "-f", "s16le", "-"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return {result.out.begin(), result.out.end()};
    }

    TestHome home;
};

// The extension picks the reader: WAV and no extension are read as stored (24-bit refused); any
// other extension converts. Compressed, big-endian and many-channel files are refused.
TEST_F(LDOpenALSupportTest, ReaderFollowsTheExtensionAndRefusesWhatItCannotRead) {
    // The 24-bit file is refused as x.wav, X.WAV and x but decodes as x.caf, so the name picks the
    // reader, whatever its case, and not the content.
    const fs::path deep = synth("deep.wav", {"-r", "44100", "-c", "1", "-b", "24"});
    const fs::path aiff = synth("tone.aiff", {"-r", "44100", "-c", "1", "-b", "16"});
    const fs::path six = synth("six.wav", {"-r", "44100", "-c", "6", "-b", "16"});
    // Six channels in a converting format, to show that the channel limit holds for that reader
    // too and not just for WAV.
    make({"ffmpeg", "-v", "error", "-i", six.string(), file("six.flac").string()});
    struct Case {
        fs::path path;
        bool decodes;
    };
    for (const Case& c : {
             Case{copyTo(deep, "x.wav"), false},
             Case{copyTo(deep, "X.WAV"), false},
             Case{copyTo(deep, "x"), false},
             Case{copyTo(deep, "x.caf"), true},
             Case{copyTo(aiff, "aiff.wav"), false},
             Case{copyTo(aiff, "aiff.aif"), true},
             Case{synth("ima.wav", {"-r", "22050", "-c", "1", "-e", "ima-adpcm"}), false},
             Case{six, false},
             Case{file("six.flac"), false},
             Case{file("missing.wav"), false},
             Case{file("missing.ogg"), false},
         }) {
        SCOPED_TRACE(c.path.filename().string());
        EXPECT_EQ(decode(c.path).has_value(), c.decodes);
    }
    // The 24-bit samples come out as 16-bit: 0.05 s at 44100 is 2205 frames of 2 bytes, 4410 bytes
    // in all.
    const auto converted = decode(file("x.caf"));
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->format, AL_FORMAT_MONO16);
    EXPECT_EQ(converted->rate, 44100);
    EXPECT_EQ(converted->bytes.size(), 2u * 2205);
}

// 8-bit stereo WAV comes back byte for byte as Python's wave module reads it.
TEST_F(LDOpenALSupportTest, PlainWavIsReadAsStored) {
    const fs::path wav = synth("st8.wav", {"-r", "22050", "-c", "2", "-b", "8"}, 0.1);
    const auto python = support::runProcess(
        {"python3", "-c",
         "import sys, wave\nw = wave.open(sys.argv[1])\nsys.stdout.buffer.write(w.readframes(w.getnframes()))",
         wav.string()});
    ASSERT_EQ(python.exitCode, 0) << python.err;
    const auto decoded = decode(wav);
    ASSERT_TRUE(decoded);
    // Neither widened to 16 bits nor resampled, as the converting reader would make it 16-bit.
    EXPECT_EQ(decoded->format, AL_FORMAT_STEREO8);
    EXPECT_EQ(decoded->rate, 22050);
    EXPECT_EQ(decoded->bytes, std::vector<uint8_t>(python.out.begin(), python.out.end()));
}

// A WAV whose header claims more data than the file holds gives only what it holds.
TEST_F(LDOpenALSupportTest, TruncatedWavIsCutToItsData) {
    const fs::path wav = synth("cut.wav", {"-r", "44100", "-c", "1", "-b", "16"}, 0.1);
    const auto whole = decode(wav);
    ASSERT_TRUE(whole);
    // 0.1 s at 44100 is 4410 frames of 2 bytes, hence 8820.
    ASSERT_EQ(whole->bytes.size(), 8820u);
    // Cuts 820 bytes of samples off the end while the header still announces 8820, which leaves
    // 8000 to read.
    fs::resize_file(wav, fs::file_size(wav) - 820);
    const auto cut = decode(wav);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->bytes.size(), 8000u);
    EXPECT_TRUE(std::equal(cut->bytes.begin(), cut->bytes.end(), whole->bytes.begin()));
}

// The converting reader sizes its block by the stream's length in frames.
TEST_F(LDOpenALSupportTest, ConvertedMonoFlacOfThousandFrames) {
    // The filter ends the tone after exactly 1000 frames, so one 16-bit channel must give 2000
    // bytes, with no padding and nothing missing.
    make({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-af",
          "atrim=end_sample=1000", "-c:a", "flac", file("m.flac").string()});
    const auto decoded = decode(file("m.flac"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bytes.size(), 2000u);
    EXPECT_EQ(decoded->format, AL_FORMAT_MONO16);
    EXPECT_EQ(decoded->rate, 44100);
}

// Converted PCM agrees with ffmpeg's own decode: FLAC exactly, Vorbis within one step.
TEST_F(LDOpenALSupportTest, ConvertedPcmMatchesFfmpeg) {
    const std::string tone = "sine=frequency=440:sample_rate=44100:duration=0.5";
    make({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", tone, "-ac", "2", "-c:a", "flac", file("s.flac").string()});
    make({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", tone, "-ac", "2", "-c:a", "libvorbis", file("s.ogg").string()});

    // FLAC is lossless, so both decoders must agree on every byte. Vorbis is lossy and its
    // decoders may round differently, hence the tolerance of one step further down.
    const auto flac = decode(file("s.flac"));
    ASSERT_TRUE(flac);
    EXPECT_EQ(flac->format, AL_FORMAT_STEREO16);
    EXPECT_EQ(flac->bytes, ffmpegPcm(file("s.flac")));

    // ffmpeg's decoder yields a little less than the length the stream reports; that rest stays silent.
    const auto vorbis = decode(file("s.ogg"));
    ASSERT_TRUE(vorbis);
    const auto reference = ffmpegPcm(file("s.ogg"));
    // Half a second is 22050 frames of 4 bytes, 88200 bytes.
    ASSERT_EQ(vorbis->bytes.size(), 22050u * 4);
    // The reference must fit inside our block, since the loop indexes both by its length. It must
    // also exceed nine tenths of it, 79380 bytes, or the comparison would cover too little.
    ASSERT_LE(reference.size(), vorbis->bytes.size());
    ASSERT_GT(reference.size(), vorbis->bytes.size() * 9 / 10);
    int worst = 0;
    for (size_t i = 0; i + 1 < reference.size(); i += 2) {
        int16_t ours = 0;
        int16_t theirs = 0;
        // Copied with memcpy because a byte buffer may not be read through an int16_t pointer. The
        // subtraction is done in int, so even opposite extremes cannot overflow.
        std::memcpy(&ours, &vorbis->bytes[i], 2);
        std::memcpy(&theirs, &reference[i], 2);
        worst = std::max(worst, std::abs(ours - theirs));
    }
    EXPECT_LE(worst, 1);
    EXPECT_TRUE(std::all_of(vorbis->bytes.begin() + static_cast<long>(reference.size()), vorbis->bytes.end(),
                            [](uint8_t byte) { return byte == 0; }));
}

}  // namespace
