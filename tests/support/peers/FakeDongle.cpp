/*
 * Answers UDP probes on two sockets and exchanges length-prefixed text frames over TCP on the
 * second socket's port number, recording what arrives so a test can look at it. Datagrams and new
 * connections come in through delegate callbacks, while one reader thread polls the accepted
 * descriptors. Both the accept callback and that thread hand connection bytes to one routine,
 * which cuts frames, records them and sends the answers scripted per method. The public methods
 * run on the caller's thread and share the recorded state with the others under one mutex. Reading
 * and writing have mutexes of their own, and neither is taken while the state mutex is held.
 * Construction opens the sockets, then the listener, then starts the reader; destruction ends the
 * reader before the shared state goes.
 */
#include "tests/support/peers/FakeDongle.h"

#include "platform/core/DispatchQueue.h"
#include "platform/crypto/Md5.h"
#include "platform/net/TcpListener.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace support {

namespace {

// Little-endian, so the bytes 05 01 00 00 give 5 + 256 = 261. The caller must have at least four
// bytes.
uint32_t lengthOf(const plat::Data& header) {
    return uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 | uint32_t(header[3]) << 24;
}

}  // namespace

// Must be owned by a shared_ptr, because listen() hands out weak_from_this(). The reader thread
// holds only a raw pointer, so it has to be joined before the last reference goes.
class FakeDongle::Peer : public plat::net::UdpSocketDelegate,
                         public plat::net::TcpListenerDelegate,
                         public std::enable_shared_from_this<FakeDongle::Peer> {
public:
    // An accepted control connection, read by the fake itself so that what the system holds for
    // it can be taken in at any moment. The descriptor closes with the last reference.
    struct Connection {
        explicit Connection(int fd) : fd(fd) {}
        ~Connection() { ::close(fd); }
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        const int fd;
        plat::Data input;  // received, not yet a whole frame
    };

    explicit Peer(Options options) : options(std::move(options)) {}
    // By now the reader has been joined or was never started, so nothing polls this descriptor any
    // more.
    ~Peer() override { ::close(wakeFd); }

    // The receiving socket decides the protocol. The answer is built under the lock and sent after
    // it is released.
    void udpSocketDidReceive(plat::net::UdpSocket& socket, const plat::Data& data, const std::string& host,
                             uint16_t port) override {
        const std::string text(data.begin(), data.end());
        std::string answer;
        {
            std::lock_guard guard(lock);
            if (&socket == projector.get()) {
                projectorProbes.push_back(data);
                // The nth answer uses the nth kind and the last kind repeats: with {Wrong, Right},
                // answers 0, 1 and 2 take indexes 0, 1 and min(2, 1) = 1. An empty list would make
                // size() - 1 wrap, which is why the constructor refuses one.
                const auto kind = options.md5.at(std::min(projectorAnswers, options.md5.size() - 1));
                answer = answerFor(kind);
                ++projectorAnswers;
            } else {
                // Recorded before the text is checked, so a probe that gets no answer still shows
                // up in remoteProbes() but not in remoteAnswers().
                remoteProbes.push_back(data);
                if (text != "0:2") {
                    return;
                }
                answer = options.remoteReply ? *options.remoteReply : options.ownAddress + ":hello";
                ++remoteAnswers;
            }
        }
        socket.send(plat::Data(answer.begin(), answer.end()), host, port, plat::net::UdpSocket::kNoTimeout, 0);
    }

    void listenerDidAccept(plat::net::TcpListener&, std::shared_ptr<plat::net::TcpSocket> socket) override {
        {
            std::lock_guard guard(lock);
            // stopListening() empties this pointer before it closes the listener, so a late accept
            // is turned away here and not counted.
            if (!listener) {
                socket->disconnect();  // reached a listener that was being closed
                return;
            }
        }
        auto released = socket->releaseFileDescriptor();
        std::shared_ptr<Connection> connection;
        if (released) {
            // write() relies on a blocking descriptor: on a non-blocking one a full send buffer
            // would fail with EAGAIN, which it would take for a lost peer. Reads pass MSG_DONTWAIT
            // and so don't block either way.
            const int flags = fcntl(released->fileDescriptor, F_GETFL);
            fcntl(released->fileDescriptor, F_SETFL, flags & ~O_NONBLOCK);
            connection = std::make_shared<Connection>(released->fileDescriptor);
            // Bytes the socket had already read come before anything still in the system's buffer,
            // so they must open the input.
            connection->input = std::move(released->readAhead);
        }
        {
            // Counted once it can be written to; one that ended before it was taken over is
            // counted all the same.
            std::lock_guard guard(lock);
            ++accepted;
            if (!connection) {
                return;
            }
            connections.push_back(connection);
        }
        // Read at once, because a whole frame may already sit in the read-ahead bytes, for which
        // poll would not report anything. The wake-up then makes the reader rebuild its poll set
        // with the new descriptor.
        receive(*connection);
        wake();
    }

    // Takes in what the system holds for the connection: whole frames are recorded (and "6:"
    // requests answered) in order; the end of the stream drops the connection.
    void receive(Connection& connection) {
        // The reader, the accept callback and catchUp() can all arrive here for the same
        // connection; without this lock their chunks could be appended out of order.
        std::lock_guard reading(readLock);
        bool ended = false;
        for (;;) {
            uint8_t chunk[64 * 1024];
            const ssize_t count = ::recv(connection.fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (count > 0) {
                connection.input.insert(connection.input.end(), chunk, chunk + count);
                continue;
            }
            // Zero is an orderly end and EAGAIN only means that nothing more is there for now.
            // Other errors, apart from an interrupted call, count as an end too.
            ended = count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
            if (!ended && errno == EINTR) {
                continue;
            }
            break;
        }
        // A frame is four length bytes plus the body: a body of 3 needs 7 bytes, and with only 6
        // the input waits for a later pass.
        while (connection.input.size() >= 4) {
            const size_t size = 4 + size_t(lengthOf(connection.input));
            if (connection.input.size() < size) {
                break;
            }
            plat::Data frame(connection.input.begin(), connection.input.begin() + ptrdiff_t(size));
            connection.input.erase(connection.input.begin(), connection.input.begin() + ptrdiff_t(size));
            {
                std::lock_guard guard(lock);
                // Recorded before it is answered, so a client that has its answer can rely on the
                // request being in frames(). The lock is released first because answer() takes it
                // again.
                frames.push_back(frame);
            }
            answer(connection, std::string(frame.begin() + 4, frame.end()));
        }
        // Dropped only after the frames are cut, so whole frames sent just before the end still
        // count; an incomplete rest goes with the connection.
        if (ended) {
            std::lock_guard guard(lock);
            std::erase_if(connections, [&](const auto& open) { return open.get() == &connection; });
        }
    }

    // Every open connection's received bytes, taken in now.
    void catchUp() {
        // Walks a copy, since receive() may remove the connection from the list and takes the same
        // lock.
        for (const auto& connection : openConnections()) {
            receive(*connection);
        }
    }

    // The copied pointers keep the descriptors open while the caller uses them, so a number being
    // polled cannot be closed and reused meanwhile.
    std::vector<std::shared_ptr<Connection>> openConnections() {
        std::lock_guard guard(lock);
        return connections;
    }

    // Repeats until all bytes are out, as send may take only a part. The lock keeps scripted
    // answers and the test's own frames from mixing on the wire, and MSG_NOSIGNAL turns a closed
    // peer into an error instead of a SIGPIPE.
    void write(Connection& connection, const plat::Data& bytes) {
        std::lock_guard writing(writeLock);
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t count = ::send(connection.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                return;  // the peer is gone; the reader drops the connection
            }
            sent += size_t(count);
        }
    }

    // The reader: waits for bytes or the end of any open connection, or for a wake-up.
    void run() {
        for (;;) {
            const auto open = openConnections();
            {
                // A wake-up that comes between this check and poll is not lost: the eventfd stays
                // readable until it is read, so poll returns at once.
                std::lock_guard guard(lock);
                if (quit) {
                    return;
                }
            }
            // The wake descriptor takes slot 0, so connection i of the copy is found at fds[i +
            // 1].
            std::vector<pollfd> fds{{wakeFd, POLLIN, 0}};
            for (const auto& connection : open) {
                fds.push_back({connection->fd, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                continue;
            }
            // Reading sets the counter back to zero; otherwise each later poll would return
            // immediately.
            if (fds[0].revents) {
                uint64_t value;
                [[maybe_unused]] auto got = ::read(wakeFd, &value, sizeof value);
            }
            for (size_t index = 0; index < open.size(); ++index) {
                // Tests for any event, since poll also reports hang-ups and errors that were not
                // asked for; receive() then finds the end of the stream.
                if (fds[index + 1].revents) {
                    receive(*open[index]);
                }
            }
        }
    }

    // Several wake-ups before the reader looks add up in the counter and cost it a single pass.
    void wake() {
        const uint64_t one = 1;
        [[maybe_unused]] auto put = ::write(wakeFd, &one, sizeof one);
    }

    // Answers a "6:" request whose method has a scripted answer.
    void answer(Connection& connection, const std::string& body) {
        if (body.rfind("6:", 0) != 0) {
            return;
        }
        const auto request = plat::parseJson(std::string_view(body).substr(2));
        // A request without an id gets neither answer nor follow-up, even when its method is
        // scripted.
        if (!request || !request->isObject() || !request->isMember("id") || !(*request)["method"].isString()) {
            return;
        }
        std::optional<plat::Value> response;
        std::optional<std::string> followUp;
        {
            std::lock_guard guard(lock);
            const std::string method = (*request)["method"].asString();
            if (const auto follows = followUps.find(method); follows != followUps.end()) {
                followUp = follows->second;
            }
            // Copied under the lock, so the script stays unchanged for the next request while this
            // copy takes the request's own id.
            if (const auto scripted = answers.find(method); scripted != answers.end()) {
                response = scripted->second;
            }
        }
        // The answer goes out before the follow-up. A method with only a follow-up scripted sends
        // just that.
        if (response) {
            (*response)["jsonrpc"] = "2.0";
            (*response)["id"] = (*request)["id"];
            write(connection, FakeDongle::frame("JSONRPC:1:" + plat::writeJson(*response)));
        }
        if (followUp) {
            write(connection, FakeDongle::frame("JSONRPC:1:" + *followUp));
        }
    }

    std::shared_ptr<Connection> newestConnection() {
        std::lock_guard guard(lock);
        if (connections.empty()) {
            throw std::runtime_error("FakeDongle: no control connection");
        }
        return connections.back();
    }

    // Returns the error, or nothing on success. After a failure the listener is taken out again,
    // so the constructor can try another port.
    std::optional<plat::Error> listen(uint16_t port) {
        auto made = plat::net::TcpListener::create(weak_from_this(), queue);
        {
            std::lock_guard guard(lock);
            listener = made;  // in place before the first accept
        }
        auto error = made->listen(port);
        if (error) {
            std::lock_guard guard(lock);
            listener.reset();
        }
        return error;
    }

    // Reads only the constant options and takes no lock, so it may be called with the lock held,
    // as for a projector probe, or without it. With fields "a" and secret "b", Right gives
    // "a:md5=" and the digest of "ab".
    std::string answerFor(Md5 kind) const {
        switch (kind) {
            case Md5::Right:
                return options.projectorFields + ":md5=" + plat::md5Hex(options.projectorFields + options.secret);
            case Md5::Wrong:
                return options.projectorFields + ":md5=" + plat::md5Hex(options.projectorFields + "wrong-secret-0000");
            case Md5::Missing:
                return options.projectorFields;
        }
        return {};
    }

    const Options options;
    plat::DispatchQueue queue = plat::DispatchQueue::serial("FakeDongle");
    std::shared_ptr<plat::net::UdpSocket> projector;
    std::shared_ptr<plat::net::UdpSocket> remote;
    // Guards the recorded probes and frames, the counters, the listener, the connection list, the
    // scripts and `quit`.
    mutable std::mutex lock;
    std::vector<plat::Data> projectorProbes;
    std::vector<plat::Data> remoteProbes;
    size_t projectorAnswers = 0;
    int remoteAnswers = 0;
    std::shared_ptr<plat::net::TcpListener> listener;
    std::vector<std::shared_ptr<Connection>> connections;  // open ones, oldest first
    std::vector<plat::Data> frames;
    // Not lowered when a connection ends.
    int accepted = 0;
    std::map<std::string, plat::Value> answers;    // by method
    std::map<std::string, std::string> followUps;  // by method
    std::mutex readLock;                           // one pass over received bytes at a time
    std::mutex writeLock;                          // one write at a time
    int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    bool quit = false;
    std::thread reader;
};

namespace {

std::shared_ptr<plat::net::UdpSocket> openSocket(const std::shared_ptr<FakeDongle::Peer>& peer,
                                                 const plat::DispatchQueue& queue, uint16_t port,
                                                 const std::string& address) {
    auto socket = plat::net::UdpSocket::create(peer, queue);
    socket->enableBroadcast(true);
    // Both calls return an error or nothing, and receiving starts only if the bind worked.
    if (socket->bind(port, address) || socket->beginReceiving()) {
        throw std::runtime_error("FakeDongle: cannot bind port " + std::to_string(port));
    }
    return socket;
}

}  // namespace

FakeDongle::FakeDongle(Options options) : m_peer(std::make_shared<Peer>(std::move(options))) {
    if (m_peer->options.md5.empty()) {
        throw std::invalid_argument("FakeDongle: no md5 kind");
    }
    m_peer->projector = openSocket(m_peer, m_peer->queue, m_peer->options.projectorPort, m_peer->options.bindAddress);
    // The control channel takes the remote port's number; with any free port, one free for both.
    for (int attempt = 0;; ++attempt) {
        // With port 0 the system picks a UDP port, and the TCP listener then tries the same
        // number. If that is taken, the socket is closed and another port tried, up to 21 times; a
        // fixed port gets one try.
        m_peer->remote = openSocket(m_peer, m_peer->queue, m_peer->options.remotePort, m_peer->options.bindAddress);
        if (!m_peer->listen(m_peer->remote->localPort())) {
            break;
        }
        m_peer->remote->close();
        if (m_peer->options.remotePort != 0 || attempt == 20) {
            throw std::runtime_error("FakeDongle: cannot listen on the remote port");
        }
    }
    m_peer->reader = std::thread([peer = m_peer.get()] { peer->run(); });
}

FakeDongle::~FakeDongle() {
    m_peer->projector->close();
    m_peer->remote->close();
    // Comes before the list is emptied, so that connections accepted afterwards are turned away.
    stopListening();
    std::vector<std::shared_ptr<Peer::Connection>> open;
    {
        std::lock_guard guard(m_peer->lock);
        open.swap(m_peer->connections);
        m_peer->quit = true;
    }
    // Shut down rather than closed, as the reader may still be polling these descriptors; they
    // close when the last reference goes.
    for (const auto& connection : open) {
        ::shutdown(connection->fd, SHUT_RDWR);
    }
    m_peer->wake();
    m_peer->reader.join();
}

uint16_t FakeDongle::projectorPort() const {
    return m_peer->projector->localPort();
}

uint16_t FakeDongle::remotePort() const {
    return m_peer->remote->localPort();
}

std::vector<plat::Data> FakeDongle::projectorProbes() const {
    std::lock_guard guard(m_peer->lock);
    return m_peer->projectorProbes;
}

std::vector<plat::Data> FakeDongle::remoteProbes() const {
    std::lock_guard guard(m_peer->lock);
    return m_peer->remoteProbes;
}

int FakeDongle::projectorAnswers() const {
    std::lock_guard guard(m_peer->lock);
    return static_cast<int>(m_peer->projectorAnswers);
}

int FakeDongle::remoteAnswers() const {
    std::lock_guard guard(m_peer->lock);
    return m_peer->remoteAnswers;
}

std::string FakeDongle::projectorAnswer(Md5 kind) const {
    return m_peer->answerFor(kind);
}

// Leaves through the remote socket, so it arrives from remotePort(). Number 3 with text "hi" is
// sent as "CUSTOMER:3:hi".
void FakeDongle::sendCustomer(const std::string& text, const std::string& host, uint16_t port, int number) {
    const std::string message = "CUSTOMER:" + std::to_string(number) + ":" + text;
    m_peer->remote->send(plat::Data(message.begin(), message.end()), host, port, plat::net::UdpSocket::kNoTimeout, 0);
}

// The inverse of lengthOf(): a body of 300 bytes gets the header 2C 01 00 00, since 300 = 44 +
// 256.
plat::Data FakeDongle::frame(const std::string& body) {
    const auto length = static_cast<uint32_t>(body.size());
    plat::Data bytes(4 + body.size());
    for (size_t i = 0; i < 4; ++i) {
        bytes[i] = uint8_t(length >> (8 * i));
    }
    std::copy(body.begin(), body.end(), bytes.begin() + 4);
    return bytes;
}

// Each entry still has its four length bytes in front.
std::vector<plat::Data> FakeDongle::frames() const {
    std::lock_guard guard(m_peer->lock);
    return m_peer->frames;
}

int FakeDongle::connections() const {
    std::lock_guard guard(m_peer->lock);
    return m_peer->accepted;
}

int FakeDongle::openConnections() const {
    std::lock_guard guard(m_peer->lock);
    return int(m_peer->connections.size());
}

void FakeDongle::sendFrames(const std::vector<std::string>& bodies, Delivery delivery) {
    // Chosen once, so all bodies go to the same connection even if another is accepted meanwhile.
    const auto connection = m_peer->newestConnection();
    plat::Data all;
    for (const auto& body : bodies) {
        const auto bytes = frame(body);
        switch (delivery) {
            case Delivery::FramePerWrite:
                m_peer->write(*connection, bytes);
                break;
            case Delivery::BytePerWrite:
                for (uint8_t byte : bytes) {
                    m_peer->write(*connection, plat::Data{byte});
                }
                break;
            case Delivery::OneWrite:
                all.insert(all.end(), bytes.begin(), bytes.end());
                break;
        }
    }
    // Filled only by OneWrite, which sends its frames back to back in one piece.
    if (!all.empty()) {
        m_peer->write(*connection, all);
    }
}

void FakeDongle::sendRaw(const plat::Data& bytes) {
    m_peer->write(*m_peer->newestConnection(), bytes);
}

void FakeDongle::closeConnection() {
    const auto connection = m_peer->newestConnection();
    {
        std::lock_guard guard(m_peer->lock);
        // Taken off the list first, so openConnections() is lower at once and does not wait for
        // the reader to see the end.
        std::erase(m_peer->connections, connection);
    }
    ::shutdown(connection->fd, SHUT_RDWR);
    m_peer->wake();
}

void FakeDongle::catchUp() {
    m_peer->catchUp();
}

void FakeDongle::stopListening() {
    std::shared_ptr<plat::net::TcpListener> listener;
    {
        std::lock_guard guard(m_peer->lock);
        // Moved out under the lock, so a second call finds nothing and returns. Connections
        // already accepted stay open.
        listener = std::move(m_peer->listener);
    }
    if (!listener) {
        return;
    }
    // Read while the listener is still open, as the probes below need the number.
    const uint16_t port = listener->localPort();
    listener->close();
    // The listening socket closes on the I/O thread; until then the system still completes
    // handshakes. Return once the port refuses.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Each probe that connects means the port is still listening, and the next follows after a
    // millisecond. After five seconds the method returns even if the port has not refused.
    while (std::chrono::steady_clock::now() < deadline) {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool refused =
            ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED;
        ::close(probe);
        if (refused) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void FakeDongle::listenAgain() {
    // Takes the UDP remote port's number again, so both channels keep sharing one port.
    if (m_peer->listen(remotePort())) {
        throw std::runtime_error("FakeDongle: cannot listen again");
    }
}

std::vector<std::string> FakeDongle::jsonrpcTexts() const {
    std::vector<std::string> texts;
    for (const auto& frame : frames()) {
        const std::string body(frame.begin() + 4, frame.end());
        // Keeps only the frames that carry requests, with the "6:" cut off; other frames remain
        // visible through frames().
        if (body.rfind("6:", 0) == 0) {
            texts.push_back(body.substr(2));
        }
    }
    return texts;
}

// Applies to each later request for the method until it is set again; "jsonrpc" and "id" are
// overwritten on sending.
void FakeDongle::answerMethod(const std::string& method, const plat::Value& answer) {
    std::lock_guard guard(m_peer->lock);
    m_peer->answers[method] = answer;
}

// The text is sent as given, without the request's id.
void FakeDongle::followMethod(const std::string& method, const std::string& text) {
    std::lock_guard guard(m_peer->lock);
    m_peer->followUps[method] = text;
}

void FakeDongle::sendJsonrpc(const std::string& text) {
    sendFrames({"JSONRPC:1:" + text});
}

}  // namespace support
