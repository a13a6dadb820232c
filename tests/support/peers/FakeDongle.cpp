#include "tests/support/peers/FakeDongle.h"

#include "platform/core/DispatchQueue.h"
#include "platform/crypto/Md5.h"
#include "platform/net/TcpListener.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/UdpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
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

constexpr long kLengthTag = 1;
constexpr long kBodyTag = 2;

uint32_t lengthOf(const plat::Data& header) {
    return uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 | uint32_t(header[3]) << 24;
}

}  // namespace

class FakeDongle::Peer : public plat::net::UdpSocketDelegate,
                         public plat::net::TcpListenerDelegate,
                         public plat::net::TcpSocketDelegate,
                         public std::enable_shared_from_this<FakeDongle::Peer> {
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
                const auto kind = options.md5.at(std::min(projectorAnswers, options.md5.size() - 1));
                answer = answerFor(kind);
                ++projectorAnswers;
            } else {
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
            if (!listener) {
                socket->disconnect();  // reached a listener that was being closed
                return;
            }
            connections.push_back(socket);
            ++accepted;
        }
        socket->setDelegate(weak_from_this(), queue);
        socket->readToLength(4, plat::net::TcpSocket::kNoTimeout, kLengthTag);
    }

    void socketDidRead(plat::net::TcpSocket& socket, const plat::Data& data, long tag) override {
        if (tag == kLengthTag) {
            const uint32_t length = lengthOf(data);
            if (length > 0) {
                std::lock_guard guard(lock);
                headers[&socket] = data;
                socket.readToLength(length, plat::net::TcpSocket::kNoTimeout, kBodyTag);
                return;
            }
            std::lock_guard guard(lock);
            frames.push_back(data);
        } else {
            {
                std::lock_guard guard(lock);
                plat::Data frame = headers[&socket];
                frame.insert(frame.end(), data.begin(), data.end());
                frames.push_back(std::move(frame));
            }
            answer(socket, std::string(data.begin(), data.end()));
        }
        socket.readToLength(4, plat::net::TcpSocket::kNoTimeout, kLengthTag);
    }

    void socketDidDisconnect(plat::net::TcpSocket& socket, const std::optional<plat::Error>&) override {
        std::lock_guard guard(lock);
        headers.erase(&socket);
        std::erase_if(connections, [&](const auto& open) { return open.get() == &socket; });
    }

    // Answers a "6:" request whose method has a scripted answer.
    void answer(plat::net::TcpSocket& socket, const std::string& body) {
        if (body.rfind("6:", 0) != 0) {
            return;
        }
        const auto request = plat::parseJson(std::string_view(body).substr(2));
        if (!request || !request->isObject() || !request->isMember("id") || !(*request)["method"].isString()) {
            return;
        }
        plat::Value response;
        {
            std::lock_guard guard(lock);
            const auto scripted = answers.find((*request)["method"].asString());
            if (scripted == answers.end()) {
                return;
            }
            response = scripted->second;
        }
        response["jsonrpc"] = "2.0";
        response["id"] = (*request)["id"];
        socket.write(FakeDongle::frame("JSONRPC:1:" + plat::writeJson(response)), plat::net::TcpSocket::kNoTimeout, 0);
    }

    std::shared_ptr<plat::net::TcpSocket> newestConnection() {
        std::lock_guard guard(lock);
        if (connections.empty()) {
            throw std::runtime_error("FakeDongle: no control connection");
        }
        return connections.back();
    }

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
    mutable std::mutex lock;
    std::vector<plat::Data> projectorProbes;
    std::vector<plat::Data> remoteProbes;
    size_t projectorAnswers = 0;
    int remoteAnswers = 0;
    std::shared_ptr<plat::net::TcpListener> listener;
    std::vector<std::shared_ptr<plat::net::TcpSocket>> connections;  // open ones, oldest first
    std::map<const plat::net::TcpSocket*, plat::Data> headers;       // length read, body awaited
    std::vector<plat::Data> frames;
    int accepted = 0;
    std::map<std::string, plat::Value> answers;  // by method
};

namespace {

std::shared_ptr<plat::net::UdpSocket> openSocket(const std::shared_ptr<FakeDongle::Peer>& peer,
                                                 const plat::DispatchQueue& queue, uint16_t port,
                                                 const std::string& address) {
    auto socket = plat::net::UdpSocket::create(peer, queue);
    socket->enableBroadcast(true);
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
        m_peer->remote = openSocket(m_peer, m_peer->queue, m_peer->options.remotePort, m_peer->options.bindAddress);
        if (!m_peer->listen(m_peer->remote->localPort())) {
            break;
        }
        m_peer->remote->close();
        if (m_peer->options.remotePort != 0 || attempt == 20) {
            throw std::runtime_error("FakeDongle: cannot listen on the remote port");
        }
    }
}

FakeDongle::~FakeDongle() {
    m_peer->projector->close();
    m_peer->remote->close();
    stopListening();
    std::vector<std::shared_ptr<plat::net::TcpSocket>> open;
    {
        std::lock_guard guard(m_peer->lock);
        open.swap(m_peer->connections);
    }
    for (const auto& socket : open) {
        socket->disconnect();
    }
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

void FakeDongle::sendCustomer(const std::string& text, const std::string& host, uint16_t port, int number) {
    const std::string message = "CUSTOMER:" + std::to_string(number) + ":" + text;
    m_peer->remote->send(plat::Data(message.begin(), message.end()), host, port, plat::net::UdpSocket::kNoTimeout, 0);
}

plat::Data FakeDongle::frame(const std::string& body) {
    const auto length = static_cast<uint32_t>(body.size());
    plat::Data bytes{uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

std::vector<plat::Data> FakeDongle::frames() const {
    std::lock_guard guard(m_peer->lock);
    return m_peer->frames;
}

int FakeDongle::connections() const {
    std::lock_guard guard(m_peer->lock);
    return m_peer->accepted;
}

void FakeDongle::sendFrames(const std::vector<std::string>& bodies, Delivery delivery) {
    const auto socket = m_peer->newestConnection();
    plat::Data all;
    for (const auto& body : bodies) {
        const auto bytes = frame(body);
        switch (delivery) {
            case Delivery::FramePerWrite:
                socket->write(bytes, plat::net::TcpSocket::kNoTimeout, 0);
                break;
            case Delivery::BytePerWrite:
                for (uint8_t byte : bytes) {
                    socket->write(plat::Data{byte}, plat::net::TcpSocket::kNoTimeout, 0);
                }
                break;
            case Delivery::OneWrite:
                all.insert(all.end(), bytes.begin(), bytes.end());
                break;
        }
    }
    if (!all.empty()) {
        socket->write(std::move(all), plat::net::TcpSocket::kNoTimeout, 0);
    }
}

void FakeDongle::sendRaw(const plat::Data& bytes) {
    m_peer->newestConnection()->write(bytes, plat::net::TcpSocket::kNoTimeout, 0);
}

void FakeDongle::closeConnection() {
    const auto socket = m_peer->newestConnection();
    {
        std::lock_guard guard(m_peer->lock);
        std::erase(m_peer->connections, socket);
    }
    socket->disconnect();
}

void FakeDongle::stopListening() {
    std::shared_ptr<plat::net::TcpListener> listener;
    {
        std::lock_guard guard(m_peer->lock);
        listener = std::move(m_peer->listener);
    }
    if (!listener) {
        return;
    }
    const uint16_t port = listener->localPort();
    listener->close();
    // The listening socket closes on the I/O thread; until then the system still completes
    // handshakes. Return once the port refuses.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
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
    if (m_peer->listen(remotePort())) {
        throw std::runtime_error("FakeDongle: cannot listen again");
    }
}

std::vector<std::string> FakeDongle::jsonrpcTexts() const {
    std::vector<std::string> texts;
    for (const auto& frame : frames()) {
        const std::string body(frame.begin() + 4, frame.end());
        if (body.rfind("6:", 0) == 0) {
            texts.push_back(body.substr(2));
        }
    }
    return texts;
}

void FakeDongle::answerMethod(const std::string& method, const plat::Value& answer) {
    std::lock_guard guard(m_peer->lock);
    m_peer->answers[method] = answer;
}

void FakeDongle::sendJsonrpc(const std::string& text) {
    sendFrames({"JSONRPC:1:" + text});
}

}  // namespace support
