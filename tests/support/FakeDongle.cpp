/*
 * Plays two UDP services for a test, a projector and a remote, each on its own socket. Both
 * sockets report to one Peer, which records a datagram, picks the answer by the socket it came in
 * on and sends it back to the sender. The test reads the probes and counts through the accessors,
 * which copy them under the Peer's lock, so it may look while datagrams still arrive.
 */
#include "tests/support/FakeDongle.h"

#include "platform/core/DispatchQueue.h"
#include "platform/crypto/Md5.h"
#include "platform/net/UdpSocket.h"

#include <mutex>
#include <stdexcept>

namespace support {

// Holds the state shared by the socket callbacks and the test's thread. `options` is const and so
// is read without the lock; the probes and counts need it.
class FakeDongle::Peer : public plat::net::UdpSocketDelegate {
public:
    explicit Peer(Options options) : options(std::move(options)) {}

    void udpSocketDidReceive(plat::net::UdpSocket& socket, const plat::Data& data, const std::string& host,
                             uint16_t port) override {
        const std::string text(data.begin(), data.end());
        std::string answer;
        {
            std::lock_guard guard(lock);
            if (&socket == projector.get()) {
                projectorProbes.push_back(data);
                // Successive probes walk through the md5 list and then stay on its last entry:
                // with {Wrong, Right}, probe 1 gets Wrong, and probes 2, 3 and later get Right.
                const auto kind = options.md5.at(std::min(projectorAnswers, options.md5.size() - 1));
                answer = answerFor(kind);
                ++projectorAnswers;
            } else {
                remoteProbes.push_back(data);
                // Any other text is recorded but gets no answer and does not count as one.
                if (text != "0:2") {
                    return;
                }
                answer = options.remoteReply ? *options.remoteReply : options.ownAddress + ":hello";
                ++remoteAnswers;
            }
        }
        // Sent after the lock is released but counted before, so a test that has received the
        // answer also finds it counted.
        socket.send(plat::Data(answer.begin(), answer.end()), host, port, plat::net::UdpSocket::kNoTimeout, 0);
    }

    // Takes no lock: udpSocketDidReceive() calls it with the mutex held, which is not recursive.
    std::string answerFor(Md5 kind) const {
        switch (kind) {
            case Md5::Right:
                return options.projectorFields + ":md5=" + plat::md5Hex(options.projectorFields + options.secret);
            case Md5::Wrong:
                // Same form as the right answer, but the digest is made over another secret.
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
    mutable std::mutex lock;
    std::vector<plat::Data> projectorProbes;
    std::vector<plat::Data> remoteProbes;
    size_t projectorAnswers = 0;
    int remoteAnswers = 0;
};

namespace {

std::shared_ptr<plat::net::UdpSocket> openSocket(const std::shared_ptr<FakeDongle::Peer>& peer,
                                                 const plat::DispatchQueue& queue, uint16_t port,
                                                 const std::string& address) {
    auto socket = plat::net::UdpSocket::create(peer, queue);
    socket->enableBroadcast(true);
    // Both calls return something true on failure; receiving is not tried when the bind failed.
    if (socket->bind(port, address) || socket->beginReceiving()) {
        throw std::runtime_error("FakeDongle: cannot bind port " + std::to_string(port));
    }
    return socket;
}

}  // namespace

FakeDongle::FakeDongle(Options options) : m_peer(std::make_shared<Peer>(std::move(options))) {
    // Checked before a socket opens, because the callback takes size() - 1 of this list.
    if (m_peer->options.md5.empty()) {
        throw std::invalid_argument("FakeDongle: no md5 kind");
    }
    m_peer->projector = openSocket(m_peer, m_peer->queue, m_peer->options.projectorPort, m_peer->options.bindAddress);
    m_peer->remote = openSocket(m_peer, m_peer->queue, m_peer->options.remotePort, m_peer->options.bindAddress);
}

FakeDongle::~FakeDongle() {
    m_peer->projector->close();
    m_peer->remote->close();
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

// Leaves from the remote socket, so the receiver sees the remote port as its source: number 7 and
// text "hi" go out as "CUSTOMER:7:hi". It is not counted in remoteAnswers().
void FakeDongle::sendCustomer(const std::string& text, const std::string& host, uint16_t port, int number) {
    const std::string message = "CUSTOMER:" + std::to_string(number) + ":" + text;
    m_peer->remote->send(plat::Data(message.begin(), message.end()), host, port, plat::net::UdpSocket::kNoTimeout, 0);
}

}  // namespace support
