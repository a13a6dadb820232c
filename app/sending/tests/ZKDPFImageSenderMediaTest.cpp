// Media the receiver plays itself, against a fake projector on loopback: the film conversation
// block by block, reads moved and interrupted, the ends of a stream, and network addresses.

#include "app/sending/ZKDPFImageSender.h"
#include "app/sending/ZKMediaStreamingHTTPDataSource.h"
#include "app/sending/tests/SenderSession.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Semaphore.h"
#include "platform/core/Thread.h"
#include "platform/foundation/Log.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>

namespace {

using sendingtest::Session;
using support::FakeProjector;
using support::ProjectorFrame;

// kMedia and kData are values of a frame's tag, while kMediaData is the format that a kData frame
// carries in words[0]. A test that looks for film blocks has to check both, because other data can
// travel under the same tag.
constexpr uint32_t kMedia = 8, kData = 2, kMediaData = 6;
// These are operations, found in words[0] of a media frame. The same number serves both
// directions: the fake sends GET_LENGTH as a question and the sender's answer carries GET_LENGTH
// again.
enum : uint32_t { START = 1, STOP = 2, GET_LENGTH = 3, SEEKABLE = 4, READ = 5, FILE_EOF = 7 };
enum : uint32_t { PLAYER_LENGTH = 8, PLAYER_TIME = 9, HTTP_START = 18, GET_URL = 20, GET_USERAGENT = 21 };

// Turns each report from the sender into a line of text, so that a test can compare kind, order
// and values in one list. Asking for mediaLocation() is not recorded.
class RecordingMediaDelegate : public ZKDPFImageSenderMediaStreamingDelegate {
public:
    std::optional<std::string> mediaLocation() override {
        std::lock_guard lock(m_mutex);
        return location;
    }
    void projectorDidAcceptMediaStreaming() override { add("accepted"); }
    void projectorDidRejectMediaStreaming() override { add("rejected"); }
    void projectorDidEndMediaStreamingWithError(const std::optional<plat::Error>& error) override {
        // An end without an error is the bare word, so "end" and "end 5 ..." tell a plain end from
        // a failed one.
        add(error ? "end " + std::to_string(error->code) + " " + error->localizedDescription : "end");
    }
    void mediaStreamingTotalTime(uint32_t time) override { add("total " + std::to_string(time)); }
    void mediaStreamingElapseTime(uint32_t time) override { add("elapsed " + std::to_string(time)); }

    // Hands out a copy taken under the lock, so a test can walk through it while further events
    // are being added.
    std::vector<std::string> events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    bool waitForEvents(size_t count) const {
        // Returns once there are at least `count` events. More may follow, so a test that allows
        // no further event has to compare the whole list afterwards.
        return plat::testing::waitUntil([&] { return events().size() >= count; });
    }
    void setLocation(std::optional<std::string> value) {
        std::lock_guard lock(m_mutex);
        location = std::move(value);
    }

private:
    void add(std::string event) {
        // The suffix makes an event from a wrong thread differ from the expected text, so every
        // exact comparison of events also checks the thread. mediaLocation() does not come through
        // here, and its thread is left unchecked.
        if (!plat::RunLoop::isMainThread()) {
            event += " (not on the main thread)";
        }
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    // Guards both the location and the events. It is mutable because events() is const and still
    // has to lock.
    mutable std::mutex m_mutex;
    std::optional<std::string> location;
    std::vector<std::string> m_events;
};

using Events = std::vector<std::string>;

// Holds its answer to mediaLocation() until the test lets it go.
class SlowAnsweringDelegate : public RecordingMediaDelegate {
public:
    std::optional<std::string> mediaLocation() override {
        // Set before the wait, so the test can tell that the question has arrived while its answer
        // is still held back. A test that uses this delegate has to signal `answer`, or the asking
        // thread stays blocked.
        asked = true;
        answer.wait();
        return RecordingMediaDelegate::mediaLocation();
    }
    std::atomic<bool> asked{false};
    plat::Semaphore answer;
};

// A session with a recording media delegate installed, plus helpers that search the frames the
// fake has received. The helpers read the whole history since the start, so their counts are
// totals and not numbers of new frames.
struct MediaSession : Session {
    explicit MediaSession(FakeProjector::Options options = {}) : Session(std::move(options)) {
        sender->setMediaStreamingDelegate(media);
        connected(2);
    }

    // A file of `size` deterministic bytes in the test's home.
    std::string file(const std::string& name, size_t size, unsigned seed = 1) {
        const auto path = home.path() / name;
        const auto bytes = support::randomBytes(size, seed);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before its path is returned. Different seeds give files whose bytes can
        // be told apart.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(size));
        return path.string();
    }
    std::vector<ProjectorFrame> mediaFrames() const { return fake.framesWithTag(kMedia); }
    std::vector<ProjectorFrame> blocks() const { return fake.framesWithFormat(kMediaData); }
    // `count` includes frames that came earlier. Waiting for the second START therefore takes a
    // count of 2, even when the first one was seen long ago.
    bool waitForMedia(uint32_t operation, size_t count = 1) const {
        return fake.waitFor([&] {
            size_t seen = 0;
            for (const auto& frame : mediaFrames()) {
                seen += frame.words[0] == operation;
            }
            return seen >= count;
        });
    }
    // The first media frame of `operation` from the app.
    ProjectorFrame firstMedia(uint32_t operation) const {
        for (const auto& frame : mediaFrames()) {
            if (frame.words[0] == operation) {
                return frame;
            }
        }
        // With no such frame the result is an empty one, which valueOf() reads as 0. Comparing
        // with a value other than 0 also shows that the frame was there.
        return {};
    }
    // Has the fake send READ at `position` and waits until the sender has handled it (the time
    // report behind it has reached the delegate).
    void readAt(uint64_t position) {
        // Counted before anything is sent, so that the time report cannot slip in ahead of the
        // count. The position doubles as the reported time: readAt(1000) leaves "elapsed 1000"
        // among the events.
        const size_t before = media->events().size();
        fake.sendMediaCommand(READ, 2, position);
        fake.sendMediaCommand(PLAYER_TIME, 1, uint32_t(position));
        // A failure here returns from this helper and not from the calling test, which goes on
        // with its next line.
        ASSERT_TRUE(media->waitForEvents(before + 1));
    }
    // Frames from the app after its `n`-th media frame of `operation`.
    std::vector<ProjectorFrame> framesAfter(uint32_t operation, size_t n = 1) const {
        const auto frames = fake.frames();
        size_t seen = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            // The increment stands last in the condition, so it happens only for frames that
            // match. `n` counts from 1, and the result starts just behind the matching frame.
            if (frames[i].tag == kMedia && frames[i].words[0] == operation && ++seen == n) {
                return std::vector<ProjectorFrame>(frames.begin() + long(i) + 1, frames.end());
            }
        }
        // Also the result when there are fewer than `n` such frames. A loop over it would then
        // check nothing, so wait for the frame first or compare the result with something that is
        // not empty.
        return {};
    }

    // Created after the Session base but before the constructor's body runs, so it exists when the
    // body hands it to the sender.
    std::shared_ptr<RecordingMediaDelegate> media = std::make_shared<RecordingMediaDelegate>();
};

// Reads up to eight payload bytes, lowest byte first. The bytes A0 86 01 followed by zeros give
// 160 + 134 * 256 + 1 * 65536 = 100000. A shorter payload is read as far as it goes, and an empty
// one gives 0.
uint64_t valueOf(const ProjectorFrame& frame) {
    uint64_t value = 0;
    for (size_t i = 0; i < frame.payload.size() && i < 8; ++i) {
        value |= uint64_t(frame.payload[i]) << (8 * i);
    }
    return value;
}

// The hex digest; a failed or missing sha256sum fails the test instead of giving two equal blanks.
std::string sha256Of(const plat::Data& bytes) {
    const auto result = support::runProcess({"sha256sum"}, support::textOf(bytes));
    // The tool prints the digest first and a file name after it, so the first 64 characters are
    // the 256 bits in hex. Shorter output gives a shorter string, which the size check catches.
    const std::string digest = result.out.substr(0, 64);
    if (result.exitCode != 0 || digest.size() != 64 ||
        digest.find_first_not_of("0123456789abcdef") != std::string::npos) {
        ADD_FAILURE() << "sha256sum failed (exit " << result.exitCode << "): " << result.out;
        return "sha256sum failed";
    }
    return digest;
}

// A file that cannot be opened gives empty data and no failure. The stream buffer iterators take
// the bytes as they are, where formatted reading would skip white space.
plat::Data contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return plat::Data(std::istreambuf_iterator<char>(in), {});
}

TEST(ZKDPFImageSenderMedia, FilmIsServedBlockByBlock) {
    MediaSession session;
    const auto path = session.file("clip.mp4", 100000);
    session.media->setLocation(path);
    session.sender->requestForMediaStreaming();
    ASSERT_TRUE(session.media->waitForEvents(1));
    EXPECT_EQ(session.media->events(), Events{"accepted"});

    // The three commands go out together, without waiting between them. The checks by index below
    // therefore also show that the answers come in the order of the questions.
    session.fake.sendMediaCommand(GET_LENGTH);
    session.fake.sendMediaCommand(SEEKABLE);
    session.fake.sendMediaCommand(READ, 2, 0);
    ASSERT_TRUE(session.waitForMedia(FILE_EOF));

    const auto media = session.mediaFrames();
    ASSERT_EQ(media.size(), 5u);
    EXPECT_EQ(media[0].words, (std::array<uint32_t, 4>{START, 0, 0, 0}));
    // In these frames words[2] is the payload's size, and words[1] goes with the kind of value: 2
    // with eight bytes, 1 with four.
    EXPECT_EQ(media[1].words, (std::array<uint32_t, 4>{GET_LENGTH, 2, 8, 0}));
    EXPECT_EQ(valueOf(media[1]), 100000u);
    EXPECT_EQ(media[2].words, (std::array<uint32_t, 4>{SEEKABLE, 1, 4, 0}));
    EXPECT_EQ(valueOf(media[2]), 1u);
    EXPECT_EQ(media[3].words, (std::array<uint32_t, 4>{READ, 2, 8, 0}));
    EXPECT_EQ(valueOf(media[3]), 0u);
    EXPECT_EQ(media[4].words[0], FILE_EOF);

    std::vector<size_t> sizes;
    for (const auto& block : session.framesAfter(READ)) {
        if (block.tag == kData) {
            sizes.push_back(block.payload.size());
            EXPECT_EQ(block.words[3], block.payload.size());
        }
    }
    // 100000 bytes are three full blocks of 32768, together 98304, and a last one with the
    // remaining 1696.
    EXPECT_EQ(sizes, (std::vector<size_t>{32768, 32768, 32768, 1696}));
    EXPECT_EQ(sha256Of(session.fake.mediaFile()), sha256Of(contentsOf(path)));
}

// While a run is held up by a receiver that does not read, a length question leaves it alone
// and a read at a new position ends it and resumes from there. The run reads on its own queue: it
// is held up once its first block waits at the receiver, not as soon as the read is answered.
TEST(ZKDPFImageSenderMedia, ReadsMoveAndLengthQuestionsDoNotDisturb) {
    MediaSession session({.receiveBuffer = 64 * 1024});
    const size_t size = 6 * 1024 * 1024;  // more than the system's send buffer holds (4 MiB at most)
    const auto path = session.file("long.mp4", size);
    const auto source = contentsOf(path);
    session.media->setLocation(path);
    session.sender->requestForMediaStreaming();
    ASSERT_TRUE(session.media->waitForEvents(1));
    session.fake.pauseReading();
    session.readAt(0);
    ASSERT_TRUE(session.fake.waitFor([&] { return session.fake.unreadBytes() > 32768; }));
    // Not waited for here. The read that follows is sent behind it, so once readAt() returns the
    // question has been handled while the run was still held up.
    session.fake.sendMediaCommand(GET_LENGTH);
    // Not a multiple of 32768, so a sender that rounded the position to a block boundary would
    // fail the payload check below.
    const uint64_t moved = 1000;
    session.readAt(moved);
    session.fake.resumeReading();
    ASSERT_TRUE(session.waitForMedia(FILE_EOF));

    EXPECT_EQ(valueOf(session.firstMedia(GET_LENGTH)), size);
    // The second READ answer marks the move. The first block behind it has to hold bytes 1000 to
    // 33767 of the file, with no block of the old run in between.
    const auto after = session.framesAfter(READ, 2);
    const auto firstMoved = std::find_if(after.begin(), after.end(), [](auto& f) { return f.tag == kData; });
    ASSERT_NE(firstMoved, after.end());
    EXPECT_EQ(firstMoved->payload, plat::Data(source.begin() + moved, source.begin() + moved + 32768));
    // Bytes 0 to 999 lie before the new position and can only come from the first run, so this
    // also shows that its blocks arrived undamaged.
    EXPECT_EQ(session.fake.mediaFile(), source);
}

TEST(ZKDPFImageSenderMedia, NewRequestEndsTheRunningFileFirst) {
    MediaSession session({.receiveBuffer = 64 * 1024});
    const auto first = session.file("first.mp4", 12 * 1024 * 1024, 1);
    const auto second = session.file("second.mp4", 40000, 2);
    session.media->setLocation(first);
    session.sender->requestForMediaStreaming();
    ASSERT_TRUE(session.media->waitForEvents(1));
    session.fake.pauseReading();
    session.readAt(0);

    session.media->setLocation(second);
    session.sender->requestForMediaStreaming();
    session.fake.resumeReading();
    ASSERT_TRUE(session.waitForMedia(START, 2));
    session.flush();
    // No READ has been sent for the second file yet, so a block found behind the second START
    // could only belong to the first.
    for (const auto& frame : session.framesAfter(START, 2)) {
        EXPECT_FALSE(frame.tag == kData && frame.words[0] == kMediaData) << "a block of the first file";
    }
    session.fake.sendMediaCommand(READ, 2, 0);
    ASSERT_TRUE(session.waitForMedia(FILE_EOF));
    const auto rebuilt = session.fake.mediaFile();
    // The first file is far longer and was partly sent, so the rebuilt data may reach past the
    // second file's end. Only the 40000 bytes that the second file covers are compared.
    EXPECT_EQ(plat::Data(rebuilt.begin(), rebuilt.begin() + 40000), contentsOf(second));
}

TEST(ZKDPFImageSenderMedia, ReceiverStopsEndTheStreamByReason) {
    struct Case {
        uint32_t reason;
        std::string end;
    };
    // Reasons 5 and 6 have a text of their own, with the file's name in front. Reason 0 and the
    // otherwise unused 9 both end the stream without an error.
    const Case cases[] = {
        {5, "end 5 (clip.mp4)Unsupported or corrupted file"},
        {6, "end 6 (clip.mp4)Streaming is aborted by device"},
        {0, "end"},
        {9, "end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("reason " + std::to_string(c.reason));
        MediaSession session;
        session.media->setLocation(session.file("clip.mp4", 1000));
        session.sender->requestForMediaStreaming();
        ASSERT_TRUE(session.media->waitForEvents(1));
        session.fake.sendMediaCommand(STOP, 0, 0, c.reason);
        ASSERT_TRUE(session.media->waitForEvents(2));
        ASSERT_TRUE(session.waitForMedia(STOP));
        // The stream has already ended, so this call must add neither an event nor a second STOP.
        // The exact event list and the count of 1 below check both.
        session.sender->stopMediaStreaming();  // as an owner that heard the end does
        session.flush();
        EXPECT_EQ(session.media->events(), (Events{"accepted", c.end}));
        const auto media = session.mediaFrames();
        EXPECT_EQ(std::count_if(media.begin(), media.end(), [](auto& frame) { return frame.words[0] == STOP; }), 1)
            << "one stop for the ended stream";
    }
}

TEST(ZKDPFImageSenderMedia, NetworkAddresses) {
    MediaSession session;
    plat::LogCapture log;
    session.fake.sendMediaCommand(GET_URL);  // no network source: logged, no answer
    // Sent behind GET_URL, so its answer shows that GET_URL has been handled by then. It is
    // answered even though no source is set.
    session.fake.sendMediaCommand(SEEKABLE);
    ASSERT_TRUE(session.waitForMedia(SEEKABLE));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("AV_HTTP_GET_URL"), std::string::npos);

    session.media->setLocation("mms://x");
    session.sender->requestForMediaStreaming();
    ASSERT_TRUE(session.waitForMedia(HTTP_START));
    // The event list at the end still holds nothing but "accepted", which shows that this stop did
    // not end the network stream.
    session.fake.sendMediaCommand(STOP);  // no file source: nothing happens
    session.fake.sendMediaCommand(GET_URL);
    session.fake.sendMediaCommand(GET_USERAGENT);
    ASSERT_TRUE(session.waitForMedia(GET_USERAGENT));
    session.sender->requestForAudioStreaming();  // a file path here, and no audio file
    session.flush();

    const auto media = session.mediaFrames();
    ASSERT_EQ(media.size(), 4u);  // seekable, start, URL, user agent
    EXPECT_EQ(media[1].words[0], HTTP_START);
    EXPECT_EQ(media[2].words, (std::array<uint32_t, 4>{GET_URL, 3, 7, 0}));
    EXPECT_EQ(support::textOf(media[2].payload), "mms://x");
    EXPECT_EQ(support::textOf(media[3].payload), ZKMediaStreamingHTTPDataSource::kDefaultUserAgent);
    EXPECT_EQ(session.media->events(), Events{"accepted"});
}

TEST(ZKDPFImageSenderMedia, AppStopsAndPlayerControl) {
    MediaSession session;
    session.sender->stopMediaStreaming();  // no source: nothing sent, nothing told
    session.sender->seekToTime(90);
    session.sender->pauseMediaStreaming();
    session.sender->resumeMediaStreaming();
    session.sender->volumnUp();
    session.sender->volumnDown();
    // The value has a bit above the low 32, but the delegate takes a uint32_t. The expected "total
    // 5000" shows that the low half is what gets through.
    session.fake.sendMediaCommand(PLAYER_LENGTH, 2, (uint64_t(1) << 32) | 5000);
    session.fake.sendMediaCommand(PLAYER_TIME, 1, 42);
    ASSERT_TRUE(session.media->waitForEvents(2));
    EXPECT_EQ(session.media->events(), (Events{"total 5000", "elapsed 42"}));
    session.flush();
    std::vector<std::array<uint32_t, 4>> words;
    for (const auto& frame : session.mediaFrames()) {
        words.push_back(frame.words);
    }
    // One entry for each control call in the order made: the seek with its four-byte value, then
    // pause, resume, volume up and volume down. The stop without a source left no frame.
    EXPECT_EQ(words, (std::vector<std::array<uint32_t, 4>>{
                         {10, 1, 4, 0}, {11, 0, 0, 0}, {12, 0, 0, 0}, {16, 0, 0, 0}, {17, 0, 0, 0}}));
    EXPECT_EQ(valueOf(session.mediaFrames()[0]), 90u);

    session.media->setLocation(session.file("song.mp3", 1000));
    session.sender->requestForAudioStreaming();
    // An audio file starts with operation 22, where a film starts with START.
    ASSERT_TRUE(session.waitForMedia(22));
    session.sender->stopMediaStreaming();
    ASSERT_TRUE(session.media->waitForEvents(3));
    EXPECT_EQ(session.media->events().back(), "end 3072 User canceled media streaming process");
    ASSERT_TRUE(session.waitForMedia(STOP));
}

TEST(ZKDPFImageSenderMedia, ReceiverCommandsGoOnWhileTheDelegateAnswers) {
    MediaSession session;
    auto slow = std::make_shared<SlowAnsweringDelegate>();
    slow->setLocation(session.file("clip.mp4", 1000));
    session.sender->setMediaStreamingDelegate(slow);
    // The request runs on a thread of its own because the delegate holds it up. Made from the
    // test's thread it could block the very code that has to release it.
    plat::Thread requester("test.request", [&] { session.sender->requestForMediaStreaming(); });
    const bool asked = plat::testing::waitUntil([&] { return slow->asked.load(); });
    session.fake.sendMediaCommand(PLAYER_TIME, 1, 7);
    const bool heard = slow->waitForEvents(1);
    // Released and joined before the first ASSERT. A failing ASSERT leaves the test at once, and
    // the requester would then still be waiting on a delegate and a session that are going away.
    slow->answer.signal();
    requester.join();
    ASSERT_TRUE(asked);
    ASSERT_TRUE(heard);
    EXPECT_EQ(slow->events(), Events{"elapsed 7"});
    ASSERT_TRUE(session.waitForMedia(START));
}

TEST(ZKDPFImageSenderMedia, AFileThatCannotBeOpenedReadsAsEmpty) {
    MediaSession session;
    session.media->setLocation((session.home.path() / "missing.mp4").string());
    session.sender->requestForMediaStreaming();
    ASSERT_TRUE(session.media->waitForEvents(1));
    session.fake.sendMediaCommand(GET_LENGTH);
    session.fake.sendMediaCommand(READ, 2, 0);
    ASSERT_TRUE(session.waitForMedia(FILE_EOF));
    const auto media = session.mediaFrames();
    // Start, length, read and end of file: a missing file is still accepted and the read is still
    // answered, with a length of 0 and no block between READ and FILE_EOF.
    ASSERT_EQ(media.size(), 4u);
    EXPECT_EQ(valueOf(media[1]), 0u);
    EXPECT_EQ(media[2].words[0], READ);
    EXPECT_TRUE(session.blocks().empty());
}

}  // namespace
