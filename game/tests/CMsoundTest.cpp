// The game's sounds: the sound list, effects and music on a recording facade, and the generated
// resources played through the real sound engine.
#include "engine/audio/LDSoundEngineConstants.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "game/CMsound.h"
#include "game/tests/RecordingAudio.h"
#include "game/tests/SoundRig.h"
#include "game3d/io/CIObasic.h"
#include "platform/media/AudioSession.h"
#include "platform/media/OpenALDevice.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace gametest {
namespace {

using Hollo3D::MakeUID;
using SoundEntries = std::vector<std::pair<std::string, std::string>>;  // UID text, stored file

// Turns a UID back into text, taking the first character from the lowest byte. A UID of fewer than
// four characters has zero high bytes and gives a shorter text, and 0 gives an empty one.
std::string soundUidText(uint32_t uid) {
    std::string text;
    // The bound is tested before the shift, which keeps the shift at 24 bits or less; shifting a
    // 32-bit value by 32 would be undefined.
    for (int i = 0; i < 4 && (uid >> (8 * i)) != 0; ++i) {
        text += static_cast<char>((uid >> (8 * i)) & 0xFF);
    }
    return text;
}

// Keeps the list's order and its duplicates, so comparing the result checks both.
SoundEntries listedEntries() {
    SoundEntries listed;
    for (const auto& entry : CMsound::GetList()) {
        listed.emplace_back(soundUidText(entry->m_uidSound), entry->m_strFile);
    }
    return listed;
}

class CMsoundTest : public ::testing::Test {
protected:
    // Initialises the module and loads a list of that text; the entries added.
    int load(const std::string& text) {
        // The result is ignored because a repeated Init returns false, which is harmless here.
        // Without any Init the load below would add nothing.
        CMsound::Init();
        // The string returned by write lives until the end of this statement, so its c_str() stays
        // valid throughout the call.
        return CMsound::LoadList(rig.write("effect.txt", text).c_str(), "data_lumo/pack/sound.tar");
    }

    // Declared before the rig, so the recorder is constructed first and destroyed last.
    RecordingAudio audio;
    SoundRig rig;
};

// Only *SOUND tags outside comments make entries; links, music and stray tokens are passed over. A
// UID is cut to its first four characters, so the 20-character one is stored as "abcd", and the
// entry after it must still be read correctly.
TEST_F(CMsoundTest, SoundListsReadTheirSoundTags) {
    const struct {
        const char* name;
        std::string text;
        SoundEntries expected;
    } cases[] = {
        {"one UID twice", "*SOUND 'dupl' \"a.wav\"\n*SOUND 'dupl' \"b.wav\"\n", {{"dupl", "a.wav"}, {"dupl", "b.wav"}}},
        {"links and music only",
         "*SOUND_LINK 'bbtn' 'bton'\n*MUSIC 'mus0' \"data_lumo/sound/bgm.mp3\"\n*SOUND_LINK 'chek' 'bchk'\n",
         {}},
        {"comments and stray tokens around entries",
         "// *SOUND 'line' \"line.wav\"\n/* *SOUND 'blok'\n \"block.wav\" */ *SOUND 'okay' \"sub/ok.wav\"\n"
         "junk 12 *SOUND 'next' \"next.wav\" // the end",
         {{"okay", "sub/ok.wav"}, {"next", "next.wav"}}},
        {"a UID of 20 characters",
         "*SOUND 'abcdefghijklmnopqrst' \"long.wav\"\n*SOUND 'next' \"next.wav\"\n",
         {{"abcd", "long.wav"}, {"next", "next.wav"}}},
    };
    for (const auto& c : cases) {
        // Loading appends to a shared list, so without this reset each case would also see the
        // entries of those before it.
        CMsound::ResetForTesting();
        EXPECT_EQ(load(c.text), static_cast<int>(c.expected.size())) << c.name;
        EXPECT_EQ(listedEntries(), c.expected) << c.name;
    }
}

// Before Init a load returns 0 and touches nothing. A second Init reports false but leaves the
// module usable, and loading the same file twice gives 2 + 2 = 4 entries, since nothing filters
// out repeats.
TEST_F(CMsoundTest, LoadingNeedsInitAndAppendsEveryTime) {
    const std::string list = rig.write("effect.txt", "*SOUND 'bbtn' \"a.wav\"\n*SOUND 'bchk' \"b.wav\"\n");
    EXPECT_EQ(CMsound::LoadList(list.c_str(), nullptr), 0);
    EXPECT_TRUE(audio.calls.empty());  // nothing read, no volume touched

    ASSERT_TRUE(CMsound::Init());
    EXPECT_FALSE(CMsound::Init());
    EXPECT_EQ(CMsound::LoadList(list.c_str(), nullptr), 2);
    EXPECT_EQ(CMsound::LoadList(list.c_str(), nullptr), 2);
    EXPECT_EQ(CMsound::GetList().size(), 4u);
}

// A list that cannot be read adds nothing and still puts the remembered effects volume back.
TEST_F(CMsoundTest, MissingListRestoresTheEffectsVolume) {
    CMsound::Init();
    CMsound::SetSoundVolume(0.5f);
    // Drops the call made by SetSoundVolume, leaving only what the load itself does: volume to 0
    // first, then back to 0.5.
    audio.calls.clear();
    EXPECT_EQ(CMsound::LoadList(rig.path("missing.txt").c_str(), nullptr), 0);
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"setEffectsVolume(0)", "setEffectsVolume(0.5)"}));
    EXPECT_TRUE(CMsound::GetList().empty());
}

// Names are kept relative to the resource root, from wherever the engine's loaders stand.
TEST_F(CMsoundTest, EntriesKeepNamesRelativeToTheResourceRoot) {
    const struct {
        std::string current;
        const char* name;
        const char* stored;
    } cases[] = {
        {".", "data_lumo/sound/a.wav", "data_lumo/sound/a.wav"},
        {".", "./b.wav", "b.wav"},
        {"./data_lumo/ui", "c.wav", "data_lumo/ui/c.wav"},
        {".", "sub\\d.wav", "sub/d.wav"},
        {".", "/abs/e.wav", "/abs/e.wav"},
    };
    for (const auto& c : cases) {
        // GetCurrent hands out a reference to shared state, so this assignment decides how the
        // next constructor resolves its name. From "./data_lumo/ui", "c.wav" becomes
        // "data_lumo/ui/c.wav"; a leading "./" is dropped, backslashes become slashes, and an
        // absolute path stays as it is.
        Hollo3D::CDirectory::GetCurrent() = c.current;
        CMsound entry(c.name);
        EXPECT_EQ(entry.m_strFile, c.stored) << c.current << " " << c.name;
        EXPECT_EQ(entry.m_uidSound, 0u);
        EXPECT_EQ(entry.m_idPlaying, 0u);
        EXPECT_FALSE(entry.IsMusic());
    }
}

// With two entries under one UID only the first plays, and an unknown UID makes no call at all.
// The flag passed to PlayUID arrives as the second playEffect argument, 1 for 'bbtn'.
TEST_F(CMsoundTest, PlayUIDPlaysTheFirstEntryOnceAndLogsItsIds) {
    ASSERT_EQ(load("*SOUND 'dupl' \"a.wav\" *SOUND 'dupl' \"b.wav\" *SOUND 'bbtn' \"c.wav\""), 3);
    audio.calls.clear();

    CMsound::PlayUID(MakeUID("dupl"), false);
    CMsound::PlayUID(MakeUID("dupl"), false);
    CMsound::PlayUID(MakeUID("none"), false);
    CMsound::PlayUID(MakeUID("bbtn"), true);

    EXPECT_EQ(audio.calls,
              (std::vector<std::string>{"playEffect(a.wav, 0, 1, 0, 1) = 1", "playEffect(a.wav, 0, 1, 0, 1) = 2",
                                        "playEffect(c.wav, 1, 1, 0, 1) = 3"}));
    EXPECT_EQ(rig.log(),
              (std::vector<std::string>{"AudioID(1), srcID(0)", "AudioID(2), srcID(1)", "AudioID(3), srcID(0)"}));
    // An entry remembers only its latest play: the second call replaced id 1 with 2. The other
    // 'dupl' entry was not played and keeps 0.
    EXPECT_EQ(CMsound::GetList()[0]->m_idPlaying, 2u);
    EXPECT_EQ(CMsound::GetList()[1]->m_idPlaying, 0u);
}

// An entry that has not played is skipped, even when it shares its UID with one that has: the
// second 'roll' causes no call.
TEST_F(CMsoundTest, StopUIDStopsOnlyEntriesThatPlayed) {
    ASSERT_EQ(load("*SOUND 'roll' \"a.wav\" *SOUND 'card' \"b.wav\" *SOUND 'roll' \"c.wav\" *SOUND 'safe' \"d.wav\""),
              4);
    CMsound::PlayUID(MakeUID("roll"), true);   // id 1
    CMsound::PlayUID(MakeUID("safe"), false);  // id 2
    audio.calls.clear();

    // UID 0 addresses every entry, so this stops ids 1 and 2 in list order. Stopping does not
    // clear the remembered id, which is why stopping 'roll' afterwards sends stopEffect(1) again.
    CMsound::StopUID(0);
    CMsound::StopUID(MakeUID("card"));  // never played: nothing to stop
    CMsound::StopUID(MakeUID("roll"));
    // Entry 3 is 'safe', which played as id 2, while entry 1 is 'card', which did not play, so
    // only one pauseEffect is recorded.
    CMsound::GetList()[3]->Pause();
    CMsound::GetList()[1]->Pause();

    EXPECT_EQ(audio.calls,
              (std::vector<std::string>{"stopEffect(1)", "stopEffect(2)", "stopEffect(1)", "pauseEffect(2)"}));
}

TEST_F(CMsoundTest, MusicCallsNeedAMusicEntry) {
    // The facade claims that music is playing, so the false expected below can only come from the
    // absence of a music entry.
    audio.musicPlaying = true;
    CMsound::PlayMusic(true);
    CMsound::PauseMusic();
    CMsound::StopMusic();
    EXPECT_FALSE(CMsound::IsMusicPlaying());
    EXPECT_TRUE(audio.calls.empty());

    Hollo3D::CDirectory::GetCurrent() = "./data_lumo/ui";  // the name is kept as given all the same
    CMsound* music = CMsound::SetMusic("data_lumo/sound/bgm_dice_320kbps.mp3");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->m_strFile, "data_lumo/sound/bgm_dice_320kbps.mp3");
    // A second SetMusic renames the existing entry instead of making another, so a pointer from
    // the first call stays valid and sees the new file. Each call preloads its file and logs its
    // name.
    EXPECT_EQ(CMsound::SetMusic("data_lumo/sound/bgm_jack_192kbps.mp3"), music);
    EXPECT_EQ(music->m_strFile, "data_lumo/sound/bgm_jack_192kbps.mp3");
    EXPECT_TRUE(CMsound::IsMusicPlaying());
    CMsound::PlayMusic(true);
    CMsound::PauseMusic();
    CMsound::StopMusic();
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"preloadBackgroundMusic(data_lumo/sound/bgm_dice_320kbps.mp3)",
                                                     "preloadBackgroundMusic(data_lumo/sound/bgm_jack_192kbps.mp3)",
                                                     "playBackgroundMusic(data_lumo/sound/bgm_jack_192kbps.mp3, 1)",
                                                     "pauseBackgroundMusic", "stopBackgroundMusic"}));
    EXPECT_EQ(rig.log(), (std::vector<std::string>{"Music File[data_lumo/sound/bgm_dice_320kbps.mp3]",
                                                   "Music File[data_lumo/sound/bgm_jack_192kbps.mp3]"}));

    // A null name removes the music entry, after which the music calls go back to doing nothing.
    EXPECT_EQ(CMsound::SetMusic(nullptr), nullptr);
    audio.calls.clear();
    CMsound::PlayMusic(false);
    EXPECT_FALSE(CMsound::IsMusicPlaying());
    EXPECT_TRUE(audio.calls.empty());
}

// The second Shutdown must add no calls. Afterwards the module acts as it did before Init, so
// loading returns 0, yet the entry loaded earlier remains in the list.
TEST_F(CMsoundTest, ShutdownStopsMusicAndEffectsOnce) {
    ASSERT_EQ(load("*SOUND 'bbtn' \"a.wav\""), 1);
    audio.calls.clear();
    CMsound::Shutdown();
    CMsound::Shutdown();
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"stopBackgroundMusic", "stopAllEffects"}));
    EXPECT_EQ(CMsound::LoadList(rig.write("effect.txt", "*SOUND 'bchk' \"b.wav\"").c_str(), nullptr), 0);
    EXPECT_EQ(CMsound::GetList().size(), 1u);  // the entries stay
}

// The game's own list, loaded as the game loads it: an entry for every sound the game plays, each
// naming a file of the bundle.
TEST_F(CMsoundTest, GeneratedListNamesAFileForEverySoundTheGamePlays) {
    CMsound::Init();
    // The count matches the 14 UIDs tried below; a change to the generated list has to be carried
    // into both, and into the loopback test.
    ASSERT_EQ(CMsound::LoadList("data_lumo/sound/effect.txt", "data_lumo/pack/sound.tar"), 14);
    const auto root = plat::Bundle::main().bundlePath() / "res_tavro";
    for (const char* uid : {"bbtn", "bchk", "turn", "liar", "bid_", "roll", "chp0", "card", "bust", "bjBJ", "win_",
                            "lose", "safe", "chpC"}) {
        audio.calls.clear();
        CMsound::PlayUID(MakeUID(uid), false);
        ASSERT_EQ(audio.calls.size(), 1u) << uid;
        // Finds the first entry with the UID, the same one PlayUID picks. The result can be
        // dereferenced because an unknown UID would have made no call and failed the assertion
        // above.
        const auto& entry = *std::find_if(CMsound::GetList().begin(), CMsound::GetList().end(),
                                          [&](const auto& e) { return e->m_uidSound == MakeUID(uid); });
        EXPECT_TRUE(std::filesystem::is_regular_file(root / entry->m_strFile)) << uid << ": " << entry->m_strFile;
    }
}

TEST(CMsoundResources, MusicFilesAreMp3AtTheirNamedRates) {
    const auto sound = plat::Bundle::main().bundlePath() / "res_tavro" / "data_lumo" / "sound";
    // Only the first element spells out std::pair, which fixes the type for the second. The rates
    // are the kbps of the file names times 1000, as ffprobe reports bits per second.
    for (const auto& [name, rate] : {std::pair{"bgm_dice_320kbps.mp3", "320000"}, {"bgm_jack_192kbps.mp3", "192000"}}) {
        const auto probe = support::runProcess({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                                "stream=codec_name,bit_rate,duration", "-of", "default=nw=1",
                                                (sound / name).string()});
        ASSERT_EQ(probe.exitCode, 0) << name << ": " << probe.err;
        EXPECT_NE(probe.out.find("codec_name=mp3\n"), std::string::npos) << probe.out;
        EXPECT_NE(probe.out.find(std::string("bit_rate=") + rate + "\n"), std::string::npos) << probe.out;
        const auto at = probe.out.find("duration=");
        ASSERT_NE(at, std::string::npos);
        // "duration=" is nine characters long, so the number starts at + 9, and stod stops at the
        // line end after it.
        const double seconds = std::stod(probe.out.substr(at + 9));
        EXPECT_GT(seconds, 2.0) << name;
        EXPECT_LT(seconds, 10.0) << name;
    }
}

// The button click through the real sound engine on a loopback device: rendering it gives sound.
// Each game's music plays through it too.
TEST(CMsoundLoopback, ButtonClickIsHeardAndMusicPlays) {
    // The session is shared by the whole process, so it is reset here and again at the end to keep
    // state from passing between tests.
    plat::media::AudioSession::sharedInstance().resetForTesting();
    constexpr int kRate = 44100;
    auto device = plat::media::OpenALDevice::openLoopback(kRate);
    ASSERT_NE(device, nullptr);
    {
        // The inner scope destroys the rig before the engine is ended and the device released.
        SoundRig rig;
        ASSERT_TRUE(CMsound::Init());
        ASSERT_EQ(CMsound::LoadList("data_lumo/sound/effect.txt", nullptr), 14);
        CMsound::PlayUID(MakeUID("bbtn"), false);
        // Reading the front entry relies on the generated list naming 'bbtn' first.
        const uint32_t played = CMsound::GetList().front()->m_idPlaying;
        EXPECT_NE(played, CD_MUTE);
        EXPECT_NE(played, CD_NO_SOURCE);
        // 44100 / 20 is 2205 frames, and two channels make 4410 floats. The render call below is
        // given the frame count, not the number of floats.
        std::vector<float> mixed(static_cast<size_t>(kRate) / 20 * 2);  // the click's 0.05 s, stereo
        ASSERT_TRUE(device->render(mixed.data(), kRate / 20));
        double peak = 0.0;
        for (float sample : mixed) {
            // The absolute value counts negative swings too; silence would leave the peak at 0.
            peak = std::max(peak, std::fabs(static_cast<double>(sample)));
        }
        EXPECT_GT(peak, 0.1);

        for (const char* music : {"data_lumo/sound/bgm_dice_320kbps.mp3", "data_lumo/sound/bgm_jack_192kbps.mp3"}) {
            CMsound::SetMusic(music);
            CMsound::PlayMusic(true);
            EXPECT_TRUE(CMsound::IsMusicPlaying()) << music;
            // Each piece is stopped before the next is set, so the playing check for the second
            // cannot pass on the first one's playback.
            CMsound::StopMusic();
            EXPECT_FALSE(CMsound::IsMusicPlaying()) << music;
        }
        CMsound::Shutdown();
    }
    ::SimpleAudioEngine::end();
    // The device goes only after the engine that plays through it has ended.
    device.reset();
    plat::media::AudioSession::sharedInstance().resetForTesting();
}

}  // namespace
}  // namespace gametest
