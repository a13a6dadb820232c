/*
 * Plays the receiving end of a picture channel over TCP: one thread polls, accepts, reads and cuts
 * the byte stream into frames, while test threads steer it. FakeProjector forwards to Peer, whose
 * setters change flags under m_mutex and then write to an eventfd, so that the blocked poll
 * returns and run() looks at the flags again. A frame goes from receive() to record(), which shows
 * it to the callback, feeds the media file, stores it and sends the automatic answers. Writes come
 * from both sides and are serialised by m_writeMutex. Where both locks are needed, m_writeMutex is
 * taken first.
 */
#include "tests/support/peers/FakeProjector.h"

#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace support {

namespace {

constexpr size_t kPrefixLength = 8;
// The header is tag (4 bytes), flag, len, two spare bytes and four words of 4 bytes: 4 + 1 + 1 + 2
// + 16 = 24.
constexpr size_t kHeaderLength = 24;
constexpr uint32_t kRequestTag = 6;
constexpr uint32_t kNotificationTag = 7;
constexpr uint32_t kQueryInfoTag = 5;
constexpr uint32_t kSetDataTag = 9;
constexpr uint32_t kMediaTag = 8;
constexpr uint32_t kDataTag = 2;
constexpr uint32_t kMediaDataFormat = 6;
constexpr uint32_t kMediaRead = 5;
constexpr uint32_t kJpegFormat = 1;

// Little-endian whatever the host: bytes 10 01 00 00 (hex) give 0x110, or 272. Each byte is
// widened before its shift, since a plain uint8_t would become a signed int and overflow at 24
// bits.
uint32_t readU32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void appendU32(plat::Data& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(uint8_t(value >> shift));
    }
}

}  // namespace

// Keep the lock order when adding a method: code that holds m_mutex must not call sendCommand() or
// closeConnectionFd(), which take m_writeMutex. Neither mutex is recursive.
class FakeProjector::Peer {
public:
    // The thread starts last, when the sockets, the eventfd and the media file are in place,
    // because run() uses them without further checks of the setup.
    explicit Peer(Options options) : m_options(std::move(options)) {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        // Lets a fixed port be bound again while connections of an earlier listener still linger
        // in TIME_WAIT.
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (m_options.receiveBuffer > 0) {
            // Set before listening so that accepted connections start with it.
            setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &m_options.receiveBuffer, sizeof m_options.receiveBuffer);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_options.port);
        if (m_options.bindAddress.empty()) {
            address.sin_addr.s_addr = htonl(INADDR_ANY);
        } else if (inet_pton(AF_INET, m_options.bindAddress.c_str(), &address.sin_addr) != 1) {
            // A constructor that throws gets no destructor call, so the socket has to be closed
            // here.
            close(m_listener);
            throw std::runtime_error("fake projector: not an IPv4 address: " + m_options.bindAddress);
        }
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listener, 4) != 0) {
            close(m_listener);
            throw std::runtime_error(std::string("fake projector cannot listen: ") + strerror(errno));
        }
        // With port 0 the kernel chose the port at bind; this reads back the real one for port().
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (!m_options.mediaFilePath.empty()) {
            // An existing file is emptied. Without a descriptor m_mediaFd stays -1, and media()
            // then rebuilds the file in memory.
            m_mediaFd = open(m_options.mediaFilePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        }
        // Non-blocking, so that clearing it in run() can't hang. Several wakes before a read add
        // up in the counter and are cleared by one read.
        m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_thread = std::thread([this] { run(); });
    }

    // The thread must have ended before the descriptors are closed, as it may be polling them. The
    // wake is what gets it out of a poll without time limit.
    ~Peer() {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        wake();
        m_thread.join();
        closeConnectionFd();
        if (m_listener >= 0) {
            close(m_listener);
        }
        close(m_wake);
        if (m_mediaFd >= 0) {
            close(m_mediaFd);
        }
    }

    uint16_t port() const { return m_port; }

    bool isConnected() const {
        std::lock_guard lock(m_mutex);
        return m_connected;
    }
    int connectionsAccepted() const {
        std::lock_guard lock(m_mutex);
        return m_accepted;
    }
    std::vector<ProjectorFrame> frames() const {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }
    // Copies only the frames that match.
    std::vector<ProjectorFrame> framesWhere(const std::function<bool(const ProjectorFrame&)>& matches) const {
        // The predicate runs with m_mutex held, so it must not call back into methods that lock
        // it, such as frameCount().
        std::lock_guard lock(m_mutex);
        std::vector<ProjectorFrame> found;
        for (const auto& frame : m_frames) {
            if (matches(frame)) {
                found.push_back(frame);
            }
        }
        return found;
    }
    size_t frameCount() const {
        std::lock_guard lock(m_mutex);
        return m_frames.size();
    }

    void setSplitAnswer(SplitAnswer answer) {
        std::lock_guard lock(m_mutex);
        m_options.splitAnswer = answer;
    }
    void setMediaStartAnswer(std::optional<uint32_t> result) {
        std::lock_guard lock(m_mutex);
        m_options.mediaStartAnswer = result;
    }
    plat::Data mediaFile() const {
        std::lock_guard lock(m_mutex);
        return m_media;
    }

    // Builds the command first and frames it under m_writeMutex, so that sequence numbers reach
    // the wire in rising order even when the test and the fake's own answers send at once. The
    // sequence runs on across connections, and a number is used up even when no peer is connected.
    void sendCommand(uint32_t tag, std::array<uint32_t, 4> words, const plat::Data& payload) {
        plat::Data command;
        appendU32(command, tag);
        command.push_back(0);   // flag
        // The size of the four words that follow the header's first 8 bytes: 4 * 4 = 16. The
        // payload isn't counted.
        command.push_back(16);  // len
        command.push_back(0);
        command.push_back(0);
        for (uint32_t word : words) {
            appendU32(command, word);
        }
        command.insert(command.end(), payload.begin(), payload.end());

        std::lock_guard lock(m_writeMutex);
        plat::Data frame;
        appendU32(frame, m_sequence++);
        // Counts header and payload but not the prefix: a 5-byte payload announces 29, and the
        // whole frame takes 37 bytes.
        appendU32(frame, uint32_t(command.size()));
        frame.insert(frame.end(), command.begin(), command.end());
        writeLocked(frame);
    }

    void sendRaw(const plat::Data& bytes) {
        std::lock_guard lock(m_writeMutex);
        writeLocked(bytes);
    }

    // Only shuts the socket down; the descriptor stays valid for the thread, which then reads the
    // end of the stream and closes it. While reading is paused the connection isn't polled, so
    // isConnected() stays true until reading resumes.
    void closeConnection() {
        std::lock_guard lock(m_writeMutex);
        if (m_connection >= 0) {
            shutdown(m_connection, SHUT_RDWR);
        }
    }

    // The fake's thread closes the listener itself, since it may be polling it. The wait releases
    // m_mutex, which run() needs to get there. A second call finds m_listener at -1 and returns at
    // once; a connection already accepted goes on.
    void stopListening() {
        std::unique_lock lock(m_mutex);
        m_stopListening = true;
        wake();
        m_changed.wait(lock, [&] { return m_listener < 0; });
    }

    // Grants one more picture and waits until it has been read. With 2 pictures read and no credit
    // left, the target is 2 + 1 = 3. After a time-out the credit remains, so a late picture is
    // still read, and the next call then waits for the one after it.
    bool readPicture(double realSeconds) {
        size_t target;
        {
            std::lock_guard lock(m_mutex);
            ++m_pictureCredit;
            target = m_picturesPaced + m_pictureCredit;
        }
        wake();
        return plat::testing::waitUntil(
            [&] {
                std::lock_guard lock(m_mutex);
                return m_picturesPaced >= target;
            },
            realSeconds);
    }

    // Asks the kernel what its receive buffer holds; part of a frame already moved to m_input
    // doesn't count. The lock keeps the descriptor from being closed meanwhile.
    size_t unreadBytes() {
        std::lock_guard lock(m_writeMutex);
        int waiting = 0;
        if (m_connection < 0 || ioctl(m_connection, FIONREAD, &waiting) != 0 || waiting < 0) {
            return 0;
        }
        return size_t(waiting);
    }

    void setPaused(bool paused) {
        {
            std::lock_guard lock(m_mutex);
            m_paused = paused;
        }
        // The poll under way still has the old set of descriptors. This returns without waiting
        // for the thread, so a read that has begun may still finish after a pause.
        wake();
    }

private:
    void wake() {
        uint64_t one = 1;
        [[maybe_unused]] auto written = write(m_wake, &one, sizeof one);
    }

    // The caller holds m_writeMutex. send() may take only part of the bytes, hence the loop; on an
    // error other than an interruption the rest is dropped. MSG_NOSIGNAL turns a write to a closed
    // connection into an error instead of a SIGPIPE that would end the test process.
    void writeLocked(const plat::Data& bytes) {
        size_t done = 0;
        while (m_connection >= 0 && done < bytes.size()) {
            ssize_t sent = send(m_connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0) {
                if (sent < 0 && errno == EINTR) {
                    continue;
                }
                return;
            }
            done += size_t(sent);
        }
    }

    // Runs on the fake's thread, or in the destructor once that has been joined. m_input is
    // emptied so that half a frame of this peer isn't taken for the start of the next peer's first
    // one. Recorded frames and media stay.
    void closeConnectionFd() {
        std::lock_guard writeLock(m_writeMutex);
        if (m_connection >= 0) {
            close(m_connection);
            m_connection = -1;
        }
        std::lock_guard lock(m_mutex);
        m_connected = false;
        m_input.clear();
    }

    // Each round reads the flags afresh and builds the poll set from them, so a change takes
    // effect by waking the poll rather than by handling it on the spot.
    void run() {
        for (;;) {
            bool paused;
            {
                std::lock_guard lock(m_mutex);
                if (m_quit) {
                    return;
                }
                if (m_stopListening && m_listener >= 0) {
                    close(m_listener);
                    m_listener = -1;
                    m_changed.notify_all();
                }
                // A paced fake without credit counts as paused: its bytes stay in the kernel and
                // hold the sender back.
                paused = m_paused || (m_options.pacedPictures && m_pictureCredit == 0);
            }
            pollfd fds[3];
            int count = 0;
            fds[count++] = {m_wake, POLLIN, 0};
            // Read without m_writeMutex, which is fine here because this thread is the one that
            // changes m_connection while it runs.
            const bool connected = m_connection >= 0;
            if (connected && !paused) {
                fds[count++] = {m_connection, POLLIN, 0};
            }
            int listenerIndex = -1;
            // Leaving the listener out while a peer is connected is what keeps it to one
            // connection at a time; another peer waits in the backlog.
            if (!connected && m_listener >= 0) {
                listenerIndex = count;
                fds[count++] = {m_listener, POLLIN, 0};
            }
            if (poll(fds, nfds_t(count), -1) < 0) {
                continue;
            }
            // Without this read the counter would stay above zero and each poll would return at
            // once.
            if (fds[0].revents) {
                uint64_t value;
                [[maybe_unused]] auto got = read(m_wake, &value, sizeof value);
            }
            // Index 0 is the eventfd, so a polled listener has index 1. It is polled only without
            // a connection, so in the other branch index 1 is the connection.
            if (listenerIndex > 0 && fds[listenerIndex].revents) {
                accept();
            } else if (connected && !paused && fds[1].revents) {
                receive();
            }
        }
    }

    void accept() {
        int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            return;
        }
        // Called before either lock is taken, so the callback may use the fake; it doesn't find
        // this connection in connectionsAccepted() yet.
        if (m_options.onAccept) {
            m_options.onAccept();
        }
        std::lock_guard writeLock(m_writeMutex);
        m_connection = connection;
        std::lock_guard lock(m_mutex);
        // Set after m_connection, so a test that sees isConnected() can send straight away.
        m_connected = true;
        ++m_accepted;
    }

    // Makes one recv per poll and appends to m_input, then records each complete frame found
    // there. A frame may arrive in many pieces, or many frames in one.
    void receive() {
        uint8_t chunk[256 * 1024];
        size_t wanted = sizeof chunk;
        if (m_options.pacedPictures) {
            // Only what completes the frame under way.
            wanted = kPrefixLength - std::min(kPrefixLength, m_input.size());
            if (wanted == 0) {
                // First the prefix alone, then the rest of that frame: for a length of 100 with 68
                // bytes held, 8 + 100 - 68 = 40. The loop below takes complete frames out after
                // each read, so this never comes to zero.
                wanted = std::min<size_t>(sizeof chunk, kPrefixLength + readU32(m_input.data() + 4) - m_input.size());
            }
        }
        ssize_t got = recv(m_connection, chunk, wanted, 0);
        if (got < 0 && errno == EINTR) {
            return;
        }
        if (got <= 0) {
            closeConnectionFd();
            return;
        }
        m_input.insert(m_input.end(), chunk, chunk + got);
        size_t used = 0;
        while (m_input.size() - used >= kPrefixLength) {
            const uint8_t* prefix = m_input.data() + used;
            const uint32_t length = readU32(prefix + 4);
            // Checked as soon as the prefix is there, before the body is awaited, so an oversized
            // command is never collected.
            if (length > m_options.maxCommand) {
                closeConnectionFd();
                return;
            }
            if (m_input.size() - used < kPrefixLength + length) {
                break;
            }
            record(readU32(prefix), prefix + kPrefixLength, length);
            used += kPrefixLength + length;
        }
        // One erase after the loop instead of one per frame. Of 100 bytes with three bare 32-byte
        // frames, 96 go and 4 stay as the start of the next prefix.
        m_input.erase(m_input.begin(), m_input.begin() + long(used));
    }

    // The order matters: the callback and media() need the payload before it is dropped, and the
    // frame is stored before an answer goes out, so a test that receives the answer already finds
    // the request in frames(). Answers are sent after m_mutex is released, to keep the lock order.
    void record(uint32_t sequence, const uint8_t* command, uint32_t length) {
        ProjectorFrame frame;
        frame.sequence = sequence;
        frame.length = length;
        frame.arrival = plat::Clock::now();
        // A command too short for a header is still recorded, with its sequence, length and time;
        // its tag stays 0, so it gets no answer.
        if (length >= kHeaderLength) {
            frame.tag = readU32(command);
            frame.flag = command[4];
            frame.len = command[5];
            for (int i = 0; i < 4; ++i) {
                frame.words[size_t(i)] = readU32(command + 8 + 4 * i);
            }
            frame.payload.assign(command + kHeaderLength, command + length);
        }
        if (m_options.onFrame) {
            m_options.onFrame(frame);
        }
        const std::optional<uint32_t> startAnswer = media(frame);
        if (!m_options.keepPayloads) {
            frame.payload = {};
        }
        SplitAnswer answer;
        {
            std::lock_guard lock(m_mutex);
            m_frames.push_back(frame);
            answer = m_options.splitAnswer;
            // Uses up the credit with the picture's last byte. At zero, run() stops polling the
            // connection before anything of the next frame is read.
            if (frame.tag == kDataTag && frame.words[0] == kJpegFormat && m_pictureCredit > 0) {
                --m_pictureCredit;
                ++m_picturesPaced;
            }
        }
        if (frame.tag == kRequestTag && answer != SplitAnswer::Silent) {
            const bool accept = answer == SplitAnswer::Accept;
            // Echoes the request's words 1 and 2, so that the peer can match the answer; the last
            // word is the verdict.
            sendCommand(kRequestTag, {1, frame.words[1], frame.words[2], accept ? 1u : 0u}, {});
        }
        if (startAnswer) {
            sendCommand(kMediaTag, {frame.words[0], 0, 0, *startAnswer}, {});
        }
    }

    // Follows the media conversation; gives the answer a start request gets.
    std::optional<uint32_t> media(const ProjectorFrame& frame) {
        std::lock_guard lock(m_mutex);
        if (frame.tag == kMediaTag) {
            const uint32_t operation = frame.words[0];
            if (operation == kMediaRead && frame.payload.size() >= 8) {
                // A 64-bit position, low half first: words 0 and 1 mean byte 4294967296.
                m_mediaPosition = uint64_t(readU32(frame.payload.data())) | uint64_t(readU32(frame.payload.data() + 4))
                                                                                << 32;
            }
            if (operation == 1 || operation == 18 || operation == 22) {
                return m_options.mediaStartAnswer;
            }
        } else if (frame.tag == kDataTag && frame.words[0] == kMediaDataFormat) {
            const auto& block = frame.payload;
            if (m_mediaFd >= 0) {
                [[maybe_unused]] auto written = pwrite(m_mediaFd, block.data(), block.size(), off_t(m_mediaPosition));
            } else {
                // Only ever grows. With 10 bytes held, a 4-byte block at 8 makes it 12; with 100
                // held the size stays and bytes 8 to 11 are overwritten.
                if (m_media.size() < m_mediaPosition + block.size()) {
                    m_media.resize(m_mediaPosition + block.size());
                }
                std::copy(block.begin(), block.end(), m_media.begin() + long(m_mediaPosition));
            }
            m_mediaPosition += block.size();
        }
        return std::nullopt;
    }

    // splitAnswer and mediaStartAnswer change later, under m_mutex. The other fields stay as
    // constructed, so the thread reads them without a lock.
    Options m_options;
    uint16_t m_port = 0;
    // Set to -1 under m_mutex when the thread closes it; stopListening() waits for that value.
    int m_listener = -1;
    int m_wake = -1;
    std::thread m_thread;

    std::mutex m_writeMutex;  // guards m_connection (written and closed under it) and m_sequence
    int m_connection = -1;
    uint32_t m_sequence = 0;

    mutable std::mutex m_mutex;  // guards what follows
    std::condition_variable m_changed;
    bool m_quit = false;
    bool m_paused = false;
    size_t m_pictureCredit = 0;  // pictures a paced fake may still read
    size_t m_picturesPaced = 0;
    bool m_stopListening = false;
    bool m_connected = false;
    int m_accepted = 0;
    std::vector<ProjectorFrame> m_frames;
    // Where the next data block goes: set by a read answer, moved on by each block's size, and
    // kept across connections.
    uint64_t m_mediaPosition = 0;
    plat::Data m_media;
    int m_mediaFd = -1;

    plat::Data m_input;  // the fake's thread only
};

FakeProjector::FakeProjector(Options options) : m_peer(std::make_shared<Peer>(std::move(options))) {}

// Dropping the last reference runs ~Peer(), which joins the thread, so no callback comes after it.
FakeProjector::~FakeProjector() = default;

uint16_t FakeProjector::port() const {
    return m_peer->port();
}

bool FakeProjector::isConnected() const {
    return m_peer->isConnected();
}

int FakeProjector::connectionsAccepted() const {
    return m_peer->connectionsAccepted();
}

std::vector<ProjectorFrame> FakeProjector::frames() const {
    return m_peer->frames();
}

std::vector<ProjectorFrame> FakeProjector::framesWithTag(uint32_t tag) const {
    return m_peer->framesWhere([&](const ProjectorFrame& frame) { return frame.tag == tag; });
}

std::vector<ProjectorFrame> FakeProjector::framesWithFormat(uint32_t format) const {
    // Word 0 is a format only in data commands; the tag check keeps out others that happen to have
    // the same number there.
    return m_peer->framesWhere(
        [&](const ProjectorFrame& frame) { return frame.tag == kDataTag && frame.words[0] == format; });
}

// Looks at the present state: a connection that came and went earlier doesn't satisfy it, though
// connectionsAccepted() has counted it.
bool FakeProjector::waitForConnection(double realSeconds) const {
    return plat::testing::waitUntil([&] { return isConnected(); }, realSeconds);
}

bool FakeProjector::waitForDisconnection(double realSeconds) const {
    return plat::testing::waitUntil([&] { return !isConnected(); }, realSeconds);
}

// The count is the total since construction, not the number of new frames. It is checked without
// copying the recorded frames.
bool FakeProjector::waitForFrames(size_t count, double realSeconds) const {
    return plat::testing::waitUntil([&] { return m_peer->frameCount() >= count; }, realSeconds);
}

bool FakeProjector::waitFor(const std::function<bool()>& condition, double realSeconds) const {
    return plat::testing::waitUntil(condition, realSeconds);
}

void FakeProjector::setSplitAnswer(SplitAnswer answer) {
    m_peer->setSplitAnswer(answer);
}

void FakeProjector::sendCommand(uint32_t tag, std::array<uint32_t, 4> words, const plat::Data& payload) {
    m_peer->sendCommand(tag, words, payload);
}

void FakeProjector::setMediaStartAnswer(std::optional<uint32_t> result) {
    m_peer->setMediaStartAnswer(result);
}

// The third word is the payload's size: 4 for type 1, which sends the low 32 bits of the value, 8
// for type 2, low half first, and 0 otherwise, where the value is ignored.
void FakeProjector::sendMediaCommand(uint32_t operation, uint32_t type, uint64_t value, uint32_t result) {
    plat::Data payload;
    if (type == 1) {
        appendU32(payload, uint32_t(value));
    } else if (type == 2) {
        appendU32(payload, uint32_t(value));
        appendU32(payload, uint32_t(value >> 32));
    }
    sendCommand(kMediaTag, {operation, type, uint32_t(payload.size()), result}, payload);
}

plat::Data FakeProjector::mediaFile() const {
    return m_peer->mediaFile();
}

// Same layout as the automatic answer in record(), but sent whatever splitAnswer says. To answer
// by hand only, set that to Silent first.
void FakeProjector::sendSplitAnswer(bool accept, uint32_t split, uint32_t position) {
    sendCommand(kRequestTag, {1, split, position, accept ? 1u : 0u});
}

void FakeProjector::sendNotification(uint32_t type, uint32_t data1, uint32_t data2) {
    sendCommand(kNotificationTag, {type, data1, data2, 0});
}

void FakeProjector::sendQueryInfoAnswer(const std::string& address) {
    plat::Data payload(address.begin(), address.end());
    payload.push_back(0);
    // The size leaves out the closing zero: an address of 11 characters gives 11 here and a
    // payload of 12 bytes.
    sendCommand(kQueryInfoTag, {1, uint32_t(address.size()), 1, 0}, payload);
}

void FakeProjector::sendSetDataAnswer(bool allow) {
    sendCommand(kSetDataTag, {1, 0, 0, allow ? 1u : 0u});
}

// Uses up no sequence number, and shares the write lock, so it can't land in the middle of a
// framed command.
void FakeProjector::sendRaw(const plat::Data& bytes) {
    m_peer->sendRaw(bytes);
}

void FakeProjector::closeConnection() {
    m_peer->closeConnection();
}

void FakeProjector::stopListening() {
    m_peer->stopListening();
}

void FakeProjector::pauseReading() {
    m_peer->setPaused(true);
}

void FakeProjector::resumeReading() {
    m_peer->setPaused(false);
}

size_t FakeProjector::unreadBytes() const {
    return m_peer->unreadBytes();
}

bool FakeProjector::readPicture(double realSeconds) {
    return m_peer->readPicture(realSeconds);
}

}  // namespace support
