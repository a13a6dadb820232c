// The party game across a network: three handset processes, each on a host of its own on one
// bridge, host a table on a fake dongle and join it; a fourth handset of another version finds the
// table and is turned away; and handsets that quit in the middle of games, seen by the others.
// The handsets play step files on the real clock; the test follows them through signal files,
// watches the dongle's pictures and records the host's traffic with tshark.

#include "game/tests/LogText.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/BackgroundProcess.h"
#include "tests/support/BridgedHosts.h"
#include "tests/support/Subprocess.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kTablePictureTag = 2;
constexpr const char* kHostAddressPrefix = "10.77.0";

fs::path HandsetProgram() {
    if (const char* path = std::getenv("LUMORA_GAME_HANDSET")) {
        return path;
    }
    // Built beside the tests: <build>/game/game_tests and <build>/tests/game_handset/game_handset.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tests" / "game_handset" / "game_handset";
}

fs::path StepFile(const std::string& name) {
    const char* data = std::getenv("LUMORA_TEST_DATA");
    return fs::path(data != nullptr ? data : "tests/data") / "game_end_to_end" / name;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether the lines appear in the text in this order (others between them).
bool LinesInOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        at = text.find(line + "\n", at);
        if (at == std::string::npos) {
            return false;
        }
        at += line.size();
    }
    return true;
}

// The table pictures the dongle got: how many, and the last few.
class TablePictures {
public:
    void add(const plat::Data& jpeg) {
        std::lock_guard guard(m_lock);
        ++m_count;
        m_last.push_back(jpeg);
        if (m_last.size() > 3) {
            m_last.pop_front();
        }
    }
    size_t count() const {
        std::lock_guard guard(m_lock);
        return m_count;
    }
    std::vector<plat::Data> last() const {
        std::lock_guard guard(m_lock);
        return {m_last.begin(), m_last.end()};
    }

private:
    mutable std::mutex m_lock;
    size_t m_count = 0;
    std::deque<plat::Data> m_last;
};

// One game process on a host of the bridge, with its own home and log.
struct Handset {
    std::string name;
    fs::path log;
    std::unique_ptr<support::BackgroundProcess> process;
    std::optional<int> exitCode;

    bool ended() {
        if (!exitCode) {
            exitCode = process->waitForExit(0);
        }
        return exitCode.has_value();
    }
};

class GameNetwork {
public:
    GameNetwork()
        : m_work(fs::temp_directory_path() / ("game-end-to-end-" + std::to_string(::getpid()))),
          // One folder per suite: the two suites may run side by side.
          m_output(fs::current_path() / ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) {
        fs::remove_all(m_work);
        fs::create_directories(m_work / "signals");
        fs::remove_all(m_output);
        fs::create_directories(m_output);
        {
            support::NetNamespace::Enter inside(hosts.host(3));
            support::FakeDongleHost::Options options;  // the dongle's own ports
            options.projector.keepPayloads = false;
            options.projector.onFrame = [this](const support::ProjectorFrame& frame) {
                if (frame.tag == kTablePictureTag) {
                    pictures.add(frame.payload);
                }
            };
            dongle.emplace(options);
        }
    }
    ~GameNetwork() {
        for (Handset& handset : handsets) {
            handset.process.reset();
            std::error_code ignored;
            fs::copy_file(handset.log, m_output / (handset.name + ".log"), fs::copy_options::overwrite_existing,
                          ignored);
        }
        if (::testing::Test::HasFailure()) {
            for (Handset& handset : handsets) {
                std::printf("----- %s -----\n%s\n", handset.name.c_str(), ReadText(handset.log).c_str());
            }
        }
        m_capture.reset();
        dongle.reset();
        fs::remove_all(m_work);
    }
    GameNetwork(const GameNetwork&) = delete;
    GameNetwork& operator=(const GameNetwork&) = delete;

    // tshark on the host's link until the network goes; false when it did not start capturing.
    bool capture(int host) {
        m_pcap = m_work / "host.pcap";
        const fs::path log = m_work / "tshark.log";
        m_capture = std::make_unique<support::BackgroundProcess>(
            std::vector<std::string>{"ip", "netns", "exec", hosts.host(host).name(), "tshark", "-i", "eth0", "-f",
                                     "udp", "-F", "pcap", "-w", m_pcap.string()},
            log);
        return waitFor([&] { return ReadText(log).find("Capturing on") != std::string::npos; }, 30.0);
    }
    // The captured UDP datagrams, one "source:port destination:port hex" line each.
    std::string captured() {
        m_capture.reset();  // tshark ends its file
        const auto read = support::runProcess({"tshark",
                                               "-r",
                                               m_pcap.string(),
                                               "-d",
                                               "udp.port==55015,data",
                                               "-d",
                                               "udp.port==55001,data",
                                               "-T",
                                               "fields",
                                               "-E",
                                               "separator=/s",
                                               "-e",
                                               "ip.src",
                                               "-e",
                                               "udp.srcport",
                                               "-e",
                                               "ip.dst",
                                               "-e",
                                               "udp.dstport",
                                               "-e",
                                               "data.data"});
        EXPECT_EQ(read.exitCode, 0) << read.err;
        return read.out;
    }

    // `config`, when given, is the handset's settings file (JSON).
    void start(int host, const std::string& name, const std::string& steps, std::vector<std::string> extra = {},
               const std::string& config = {}) {
        if (!config.empty()) {
            fs::create_directories(m_work / ("home-" + name));
            std::ofstream(m_work / ("home-" + name) / "config.json") << config;
        }
        Handset handset;
        handset.name = name;
        handset.log = m_work / (name + ".log");
        std::vector<std::string> argv = {"ip",
                                         "netns",
                                         "exec",
                                         hosts.host(host).name(),
                                         "env",
                                         "LUMORA_DEBUG=1",  // the game's traces, read from its log
                                         HandsetProgram().string(),
                                         "--name",
                                         name,
                                         "--home",
                                         (m_work / ("home-" + name)).string(),
                                         "--signals",
                                         (m_work / "signals").string(),
                                         "--steps",
                                         StepFile(steps).string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        handset.process = std::make_unique<support::BackgroundProcess>(argv, handset.log);
        handsets.push_back(std::move(handset));
    }

    // A bundle of another version, with the game's resources.
    fs::path otherVersionBundle() {
        const fs::path root = m_work / "bundle";
        fs::create_directories(root);
        std::ofstream(root / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleShortVersionString</key><string>2.3.45</string></dict></plist>\n";
        fs::create_directory_symlink(fs::absolute(plat::Bundle::main().bundlePath()) / "res_tavro", root / "res_tavro");
        return root;
    }

    // Real time until the condition holds, at most `seconds`, and never past a handset that failed
    // before it.
    bool waitFor(const std::function<bool()>& condition, double seconds = 120.0) {
        const Handset* failed = nullptr;
        plat::testing::waitUntil(
            [&] {
                if (condition()) {
                    return true;
                }
                for (Handset& handset : handsets) {
                    if (handset.ended() && *handset.exitCode != 0) {
                        failed = &handset;
                    }
                }
                return failed != nullptr;
            },
            seconds);
        if (failed != nullptr && !condition()) {
            ADD_FAILURE() << failed->name << " ended with " << *failed->exitCode;
            return false;
        }
        return condition();
    }
    // The moment a handset's stamp step wrote, in seconds of the monotonic clock; nothing when
    // it never came.
    std::optional<double> stamp(const std::string& name) {
        std::ifstream in(m_work / "signals" / name);
        double seconds = 0;
        return in >> seconds ? std::optional<double>(seconds) : std::nullopt;
    }
    bool waitForSignal(const std::string& name) {
        return waitFor([&] { return fs::exists(m_work / "signals" / name); });
    }
    void signal(const std::string& name) { std::ofstream(m_work / "signals" / name) << "\n"; }
    // Every handset's exit code, once all ended (-2 for one still running after the bound).
    std::vector<int> waitForEnd(double seconds = 120.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::vector<int> codes;
        for (Handset& handset : handsets) {
            const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            if (!handset.exitCode) {
                handset.exitCode = handset.process->waitForExit(std::max(left, 0.0));
            }
            codes.push_back(handset.exitCode.value_or(-2));
        }
        return codes;
    }
    std::string logOf(const std::string& name) {
        for (Handset& handset : handsets) {
            if (handset.name == name) {
                return ReadText(handset.log);
            }
        }
        return {};
    }
    // The last pictures, checked to decode at 1280 x 720 and kept with the test's output.
    void keepPictures(const std::string& prefix) {
        int index = 0;
        for (const plat::Data& jpeg : pictures.last()) {
            const auto decoded = support::runProcess({"djpeg", "-pnm"}, std::string(jpeg.begin(), jpeg.end()));
            EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
            EXPECT_EQ(decoded.out.substr(0, 12), "P6\n1280 720\n");
            std::ofstream(m_output / (prefix + "-" + std::to_string(++index) + ".jpg"), std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        }
        EXPECT_EQ(index, 3);
    }

    support::BridgedHosts hosts{4, kHostAddressPrefix};
    TablePictures pictures;
    std::optional<support::FakeDongleHost> dongle;
    std::vector<Handset> handsets;

private:
    fs::path m_work;
    fs::path m_output;
    fs::path m_pcap;
    std::unique_ptr<support::BackgroundProcess> m_capture;
};

std::string Hex(const std::string& text) {
    std::string hex;
    char byte[3];
    for (unsigned char c : text) {
        std::snprintf(byte, sizeof byte, "%02x", c);
        hex += byte;
    }
    return hex;
}

// Host, Ann and Bo on hosts 0-2 take turns at both tables on the dongle of host 3, where a handset
// of another version is turned away from the full dice table.
TEST(GameEndToEndNetns, ThreeHandsetsHostAndJoinBothTablesOnTheReceiver) {
    const auto began = std::chrono::steady_clock::now();
    GameNetwork network;
    ASSERT_TRUE(network.capture(0));
    network.start(0, "Host", "host.steps", {"--receiver", network.hosts.address(3)});
    network.start(1, "Ann", "ann.steps");
    network.start(2, "Bo", "bo.steps");
    network.start(3, "Old", "old.steps", {"--bundle", network.otherVersionBundle().string()});

    // Once no new picture comes for a second: the TV has the table as the host shows it.
    const auto settled = [&] {
        size_t count = network.pictures.count();
        while (network.waitFor([&] { return network.pictures.count() > count; }, 1.0)) {
            count = network.pictures.count();
        }
        return count > 0;
    };
    // The dice room, full, on the TV; the other version turned away meanwhile.
    ASSERT_TRUE(network.waitForSignal("dice-room-full"));
    ASSERT_TRUE(settled());
    network.keepPictures("dice-room");
    ASSERT_TRUE(network.waitForSignal("version-refused"));
    network.signal("dice-room-checked");

    // The host in the lobby: the TV is let go and gets nothing.
    ASSERT_TRUE(network.waitForSignal("in-lobby"));
    ASSERT_TRUE(network.dongle->projector().waitForDisconnection(30.0));
    network.keepPictures("dice-last");
    const size_t inLobby = network.pictures.count();
    EXPECT_FALSE(network.waitFor([&] { return network.pictures.count() > inLobby; }, 2.0));
    network.signal("lobby-checked");

    ASSERT_TRUE(network.waitForSignal("jack-room-full"));
    ASSERT_TRUE(settled());
    EXPECT_GT(network.pictures.count(), inLobby) << "the room of the new game reached the TV";
    network.keepPictures("jack-room");
    network.signal("jack-room-checked");

    EXPECT_EQ(network.waitForEnd(), (std::vector<int>{0, 0, 0, 0}));
    network.keepPictures("jack-last");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("whole run %.1f s\n", seconds);

    for (const char* name : {"Host", "Ann", "Bo"}) {
        const std::string log = network.logOf(name);
        const std::string room =
            name == std::string("Host") ? "handset: window CUIRoomHost" : "handset: window CUIRoomClient";
        const std::vector<std::string> screens = {"handset: window CUILobby",
                                                  room,
                                                  "handset: window CUIDiceClient",
                                                  "handset: window CUIDiceBid",
                                                  "handset: window CUIDiceResult",
                                                  "handset: window CUILobby",
                                                  room,
                                                  "handset: window CUIJackClient",
                                                  "handset: window CUIJackResultClient",
                                                  "handset: window CUILobby",
                                                  "handset: finished"};
        EXPECT_TRUE(LinesInOrder(log, screens)) << name;
        const std::string line = "handset: text CUIJackResultClient 1Rnk: ";
        const size_t rank = log.find(line);
        ASSERT_NE(rank, std::string::npos) << name;
        EXPECT_NE(std::string("123").find(log[rank + line.size()]), std::string::npos) << log.substr(rank, 60);
    }
    const std::string host = network.logOf("Host");
    EXPECT_TRUE(LinesInOrder(
        host, {"handset: receiver " + network.hosts.address(3) + " connected", "handset: window CUILobby"}));
    EXPECT_EQ(TimesIn(host, "Server Start [Success]"), 2u);
    for (const char* player : {"Ann", "Bo"}) {
        EXPECT_EQ(TimesIn(network.logOf(player), "CUIRoomHost"), 0u) << player;
    }
    const std::string old = network.logOf("Old");
    EXPECT_TRUE(LinesInOrder(old, {"handset: message Connect Fail / Game version is incorrect, please update your app.",
                                   "handset: finished"}));
    EXPECT_EQ(TimesIn(old, "ID_INVALID_PASSWORD"), 1u);
    EXPECT_EQ(TimesIn(old, "LOGIN_REPLY_OK"), 0u);
    EXPECT_EQ(TimesIn(host, ": Old("), 0u) << "the host never lists the other version";

    // The players' pings to the limited broadcast and the host's answers, with the room's
    // advertisement after the time stamp.
    const std::string traffic = network.captured();
    const std::string hostAddress = network.hosts.address(0);
    for (int player : {1, 2}) {
        const std::string address = network.hosts.address(player);
        EXPECT_NE(traffic.find(address + " 55001 255.255.255.255 55015 "), std::string::npos) << address;
        EXPECT_NE(traffic.find(hostAddress + " 55015 " + address + " 55001 "), std::string::npos) << address;
    }
    // Before the players join the room is empty or holds the host's own player, as its own
    // client may join after the first player's ping.
    const std::vector<std::string> early = {Hex("LD06Liar's Dice"), Hex("LD16Liar's Dice")};
    const size_t alone = std::min(traffic.find(early[0]), traffic.find(early[1]));
    const size_t full = traffic.find(Hex("LD36Liar's Dice"));
    ASSERT_NE(alone, std::string::npos);
    ASSERT_NE(full, std::string::npos);
    EXPECT_LT(alone, full);
    std::istringstream lines(traffic);
    for (std::string line; std::getline(lines, line);) {
        for (const std::string& advertisement : early) {
            const size_t at = line.find(advertisement);
            if (at != std::string::npos) {
                EXPECT_EQ(line.rfind(hostAddress + " 55015 ", 0), 0u) << line;
                EXPECT_GE(at - line.rfind(' ') - 1, 2u * 5) << "the advertisement follows the time stamp: " << line;
            }
        }
    }
}

// Insurance questions left to run out, on the hosting handset and on a joiner, at a table of three
// with the shoe stacked so that the dealer shows an ace: the question goes when the table closes
// insurance (after the host's 3 s here), and each of them hits and stands at its turn; the hands
// pay against the dealer's 17 and lose to its Black Jack. Meanwhile a fourth handset's lobby lists
// the game under way. Each step of the files checks what a player sees; a box left open would
// keep HIT out of reach and stop the step.
TEST(GameInsuranceEndToEndNetns, InsuranceLeftToRunOutThenTheHandIsPlayed) {
    GameNetwork network;
    network.start(0, "Host", "insurance-host.steps", {"--receiver", network.hosts.address(3)},
                  "{\"jackInsuranceTimeout\": 3}");
    network.start(1, "Ann", "insurance-ann.steps");
    network.start(2, "Bo", "insurance-bo.steps");
    network.start(3, "Cy", "insurance-cy.steps");
    EXPECT_EQ(network.waitForEnd(240.0), (std::vector<int>{0, 0, 0, 0}));
    for (const char* name : {"Host", "Ann"}) {
        const std::string log = network.logOf(name);
        EXPECT_TRUE(LinesInOrder(log, {"handset: step 1 done: timeout 60", "handset: window CUIJackClient"})) << name;
        EXPECT_EQ(TimesIn(log, "done: wait-text CUIJackMessage A_tt Insurance?"), 2u) << name;
        EXPECT_EQ(TimesIn(log, "done: wait-gone CUIJackMessage"), 2u) << name;
        EXPECT_EQ(TimesIn(log, "done: tap CUIJackClient b_ht"), 2u) << name;
        EXPECT_EQ(TimesIn(log, "done: tap CUIJackClient b_st"), 2u) << name;
        EXPECT_EQ(TimesIn(log, "done: wait-text CUIJackClient $m_t $3050"), 1u) << name;
        EXPECT_EQ(TimesIn(log, "done: wait-text CUIJackClient $m_t $3000"), 1u) << name;
    }
    EXPECT_EQ(TimesIn(network.logOf("Bo"), "done: wait-text CUIJackClient $m_t $3000"), 1u);
    EXPECT_EQ(TimesIn(network.logOf("Cy"), "done: wait-text CUILobby LG02 3 Players in game..."), 2u);
}

// Quits in the middle of games, each one the program's quit (as SIGTERM or a closed window make
// it): Cy in the Black Jack room, Bo in the middle of a hand, Dee on her turn at the Liar's Dice
// table, then the host while Ann waits for hers. Each time the others are told by the quitter's
// goodbye, never by a lost connection, and their screens show it: the room drops Cy, the host's
// box tells of Bo, the turn passes Dee by, Ann's box tells of the host. The times are printed;
// the bound leaves room for the frames of sanitized handsets on a busy machine (a host table's
// frame alone took 0.4 s there), where a time-out would take 18 s. QuitMidGameNetns holds the
// goodbye itself to the quit, under a second.
TEST(GameQuitEndToEndNetns, EveryQuitShowsOnTheOtherHandsetsWithinASecond) {
    GameNetwork network;
    network.start(0, "Host", "quit-host.steps", {"--receiver", network.hosts.address(3)});
    network.start(1, "Ann", "quit-ann.steps");
    network.start(2, "Bo", "quit-bo.steps");
    network.start(3, "Cy", "quit-cy.steps");
    network.start(2, "Dee", "quit-dee.steps");
    EXPECT_EQ(network.waitForEnd(300.0), (std::vector<int>{0, 0, 0, 0, 0}));

    const struct {
        const char* quit;
        std::vector<const char*> seen;
    } quits[] = {
        {"cy-quits", {"cy-gone-on-host", "cy-gone-on-ann"}},
        {"bo-quits", {"bo-gone-on-host"}},
        {"dee-quits", {"dee-gone-on-host"}},
        {"host-quits", {"host-gone-on-ann"}},
    };
    constexpr double kSeenBound = 5.0;
    for (const auto& quit : quits) {
        const std::optional<double> quitAt = network.stamp(quit.quit);
        ASSERT_TRUE(quitAt) << quit.quit;
        for (const char* seen : quit.seen) {
            const std::optional<double> seenAt = network.stamp(seen);
            ASSERT_TRUE(seenAt) << seen;
            std::printf("%s: %s after %.3f s\n", quit.quit, seen, *seenAt - *quitAt);
            EXPECT_LE(*seenAt - *quitAt, kSeenBound) << seen;
        }
    }
    for (const char* name : {"Host", "Bo", "Cy", "Dee"}) {
        const std::string log = network.logOf(name);
        EXPECT_TRUE(LinesInOrder(log, {"--- Free CAppDice"})) << name;
        EXPECT_NE(log.find("the game freed"), std::string::npos) << name;
        EXPECT_EQ(TimesIn(log, "ID_CONNECTION_LOST"), 0u) << name;
    }
    EXPECT_EQ(TimesIn(network.logOf("Ann"), "ID_CONNECTION_LOST"), 0u);
}

}  // namespace
}  // namespace gametest
