#include "platform/core/DispatchQueue.h"
#include "platform/core/Farewells.h"
#include "platform/core/ManualClock.h"
#include "platform/core/ProgrammingError.h"
#include "platform/net/IoService.h"
#include "platform/net/SocketError.h"
#include "platform/net/TcpListener.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/tests/Recorders.h"
#include "tests/support/BridgedHosts.h"
#include "tests/support/BusyLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <iostream>
#include <random>
#include <thread>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using nettest::Acceptor;
using nettest::TcpRecorder;
using plat::DispatchQueue;
using plat::net::SocketErrorCode;
using plat::net::SocketFailure;
using plat::net::TcpListener;
using plat::net::TcpSocket;
using plat::testing::ManualClock;
using support::bytesOf;

constexpr double kNoTimeout = TcpSocket::kNoTimeout;

// A listener on a free loopback port and a client connected to it.
struct LoopbackPair {
    LoopbackPair() {
        EXPECT_EQ(listener->listen(0), std::nullopt);
        EXPECT_EQ(client->connect("127.0.0.1", listener->localPort(), 5.0), std::nullopt);
        std::tie(server, serverRecorder) = acceptor->accepted();
    }

    std::shared_ptr<Acceptor> acceptor = std::make_shared<Acceptor>();
    std::shared_ptr<TcpListener> listener = TcpListener::create(acceptor, DispatchQueue::serial("test.listener"));
    std::shared_ptr<TcpRecorder> clientRecorder = std::make_shared<TcpRecorder>();
    std::shared_ptr<TcpSocket> client = TcpSocket::create(clientRecorder, DispatchQueue::serial("test.client"));
    std::shared_ptr<TcpSocket> server;
    std::shared_ptr<TcpRecorder> serverRecorder;
};

TEST(TcpSocket, ConnectsAndKnowsBothEnds) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.server);
    ASSERT_TRUE(pair.clientRecorder->waitForEvents(1));

    std::string port = std::to_string(pair.listener->localPort());
    EXPECT_EQ(pair.clientRecorder->eventsNow(), std::vector<std::string>{"connect 127.0.0.1:" + port});
    EXPECT_TRUE(pair.client->isConnected());
    EXPECT_EQ(pair.client->connectedHost(), "127.0.0.1");
    EXPECT_EQ(pair.server->connectedPort(), pair.client->localPort());
}

TEST(TcpSocket, ImmediateConnectErrorsAreReturned) {
    auto recorder = std::make_shared<TcpRecorder>();
    auto socket = TcpSocket::create(recorder, DispatchQueue::serial("test.client"));
    auto notAnAddress = socket->connect("receiver.local", 80, 5.0);
    ASSERT_TRUE(notAnAddress);
    EXPECT_EQ(notAnAddress->code, static_cast<long>(SocketErrorCode::BadParam));

    LoopbackPair pair;
    auto again = pair.client->connect("127.0.0.1", pair.listener->localPort(), 5.0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->code, static_cast<long>(SocketErrorCode::BadConfig));
    EXPECT_TRUE(recorder->eventsNow().empty());
}

TEST(TcpSocket, ClosedPortIsRefused) {
    auto acceptor = std::make_shared<Acceptor>();
    auto listener = TcpListener::create(acceptor, DispatchQueue::serial("test.listener"));
    ASSERT_EQ(listener->listen(0), std::nullopt);
    uint16_t port = listener->localPort();
    listener->close();

    auto recorder = std::make_shared<TcpRecorder>();
    auto socket = TcpSocket::create(recorder, DispatchQueue::serial("test.client"));
    ASSERT_EQ(socket->connect("127.0.0.1", port, 5.0), std::nullopt);
    ASSERT_TRUE(recorder->waitForDisconnect());
    EXPECT_EQ(recorder->failuresNow(), std::vector{SocketFailure::Refused});
    EXPECT_EQ(recorder->eventsNow(), std::vector<std::string>{"disconnect"});
}

TEST(TcpSocket, PeerCloseIsReportedOnceAndLocalDisconnectWithoutError) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.server);
    pair.client->readToLength(4, kNoTimeout, 104);
    pair.server->disconnectLingering(2.0);

    ASSERT_TRUE(pair.clientRecorder->waitForDisconnect());
    ASSERT_TRUE(pair.serverRecorder->waitForDisconnect());
    EXPECT_EQ(pair.clientRecorder->failuresNow(), std::vector{SocketFailure::ClosedByPeer});
    EXPECT_EQ(pair.serverRecorder->failuresNow(), std::vector{SocketFailure::None});
    pair.client->disconnect();
    EXPECT_TRUE(pair.client->isDisconnected());
    EXPECT_EQ(pair.client->connectedHost(), "");
}

// A server going away before its peer's request arrives still ends the stream cleanly: the peer
// reads all that was written, then the end, and no reset.
TEST(TcpSocket, LingeringDisconnectEndsTheStreamCleanlyDespiteALateRequest) {
    ManualClock clock;
    LoopbackPair pair;
    ASSERT_TRUE(pair.server);
    const plat::Data sent = support::randomBytes(1 << 20, 3);
    pair.server->write(sent, kNoTimeout, 2);
    ASSERT_TRUE(pair.serverRecorder->waitForEvents(1));
    pair.server->disconnectLingering(2.0);
    ASSERT_TRUE(pair.serverRecorder->waitForDisconnect());

    pair.client->write(bytesOf("GET / HTTP/1.0\r\n\r\n"), kNoTimeout, 1);
    pair.client->readToLength(sent.size(), kNoTimeout, 3);
    ASSERT_TRUE(pair.clientRecorder->waitForDisconnect());
    ASSERT_EQ(pair.clientRecorder->readsNow().size(), 1u);
    EXPECT_TRUE(pair.clientRecorder->readsNow()[0].second == support::textOf(sent));
    EXPECT_EQ(pair.clientRecorder->failuresNow(), std::vector{SocketFailure::ClosedByPeer});
}

// A reader of length-prefixed messages that asks for each part from the call that brought the
// part before, as protocols read.
class FramedReader : public nettest::TcpRecorder {
public:
    void socketDidRead(TcpSocket& socket, const plat::Data& data, long tag) override {
        TcpRecorder::socketDidRead(socket, data, tag);
        if (tag == kLength) {
            socket.readToLength(data[0], kNoTimeout, kBody);
        } else {
            socket.readToLength(1, kNoTimeout, kLength);
        }
    }
    static constexpr long kLength = 1, kBody = 2;
};

// A peer that ends its stream right after writing: every message it wrote reaches a reader that
// asks for each part as the one before arrives, and only then the end.
TEST(TcpSocket, BytesBeforeThePeersEndReachReadsAskedForAfterIt) {
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        auto reader = std::make_shared<FramedReader>();
        LoopbackPair pair;
        ASSERT_TRUE(pair.server);
        pair.client->setDelegate(reader, DispatchQueue::serial("test.reader"));
        pair.client->readToLength(1, kNoTimeout, FramedReader::kLength);
        std::vector<std::string> sent;
        for (int i = 0; i < 5; ++i) {
            sent.push_back("message " + std::to_string(i));
            plat::Data frame{uint8_t(sent.back().size())};
            frame.insert(frame.end(), sent.back().begin(), sent.back().end());
            pair.server->write(frame, kNoTimeout, i);
        }
        pair.server->disconnect();
        ASSERT_TRUE(reader->waitForDisconnect());
        std::vector<std::string> bodies;
        for (const auto& [tag, text] : reader->readsNow()) {
            if (tag == FramedReader::kBody) {
                bodies.push_back(text);
            }
        }
        EXPECT_EQ(bodies, sent);
        EXPECT_EQ(reader->failuresNow(), std::vector{SocketFailure::ClosedByPeer});
    }
}

TEST(TcpSocket, PeerCloseIsNoticedWithoutAPendingRead) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.server);
    pair.server->disconnectLingering(2.0);
    ASSERT_TRUE(pair.clientRecorder->waitForDisconnect());
    EXPECT_EQ(pair.clientRecorder->failuresNow(), std::vector{SocketFailure::ClosedByPeer});
}

TEST(TcpSocket, OneSegmentIsCutIntoExactReads) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.server);
    std::string first = std::string("\x02\x00\x00\x00", 4);
    std::string second = std::string("\x03\x00\x00\x00", 4);
    pair.server->write(bytesOf(first + "hi" + second + "you"), 5.0, 1000);
    pair.client->readToLength(4, kNoTimeout, 104);
    pair.client->readToLength(2, kNoTimeout, 105);
    pair.client->readToLength(4, kNoTimeout, 104);
    pair.client->readToLength(3, kNoTimeout, 105);

    ASSERT_TRUE(pair.clientRecorder->waitFor([&] { return pair.clientRecorder->reads.size() == 4; }));
    using Reads = std::vector<std::pair<long, std::string>>;
    EXPECT_EQ(pair.clientRecorder->readsNow(), (Reads{{104, first}, {105, "hi"}, {104, second}, {105, "you"}}));
    // The server hears of its write on its own queue, which may come after the client's reads.
    ASSERT_TRUE(pair.serverRecorder->waitForEvents(1));
    EXPECT_EQ(pair.serverRecorder->eventsNow(), std::vector<std::string>{"write 1000"});
}

TEST(TcpSocket, ReleasedConnectionKeepsTheBytesReadAhead) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.server);
    pair.server->write(bytesOf("hello world"), 5.0, 1);
    pair.client->readToLength(5, kNoTimeout, 2);
    ASSERT_TRUE(pair.clientRecorder->waitFor([&] { return pair.clientRecorder->reads.size() == 1; }));

    auto released = pair.client->releaseFileDescriptor();
    ASSERT_TRUE(released);
    EXPECT_EQ(support::textOf(released->readAhead), " world");
    EXPECT_TRUE(pair.client->isDisconnected());
    EXPECT_FALSE(pair.client->releaseFileDescriptor());

    // The descriptor is the caller's: the connection goes on through it, and the socket is quiet.
    pair.server->write(bytesOf("!"), 5.0, 3);
    char byte = 0;
    pollfd entry{released->fileDescriptor, POLLIN, 0};
    EXPECT_EQ(::poll(&entry, 1, 5000), 1);  // the descriptor stays non-blocking
    EXPECT_EQ(::recv(released->fileDescriptor, &byte, 1, 0), 1);
    EXPECT_EQ(byte, '!');
    ::close(released->fileDescriptor);
    ASSERT_TRUE(pair.serverRecorder->waitForDisconnect());
    EXPECT_EQ(pair.clientRecorder->eventsNow(),
              (std::vector<std::string>{"connect 127.0.0.1:" + std::to_string(pair.listener->localPort()), "read 2"}));
}

TEST(TcpSocket, ALoneWriteLeavesFromTheCallersThread) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.server);
    ASSERT_TRUE(pair.clientRecorder->waitForEvents(1));
    auto peer = pair.server->releaseFileDescriptor();
    ASSERT_TRUE(peer);

    // With the I/O thread held, only the caller's own send can deliver the bytes.
    auto held = std::make_shared<std::promise<void>>();
    std::promise<void> release;
    plat::IoService::shared().post([held, released = release.get_future().share()] {
        held->set_value();
        released.wait();
    });
    held->get_future().wait();
    pair.client->write(bytesOf("now"), 5.0, 1);
    char bytes[3] = {};
    pollfd entry{peer->fileDescriptor, POLLIN, 0};
    const bool arrived = ::poll(&entry, 1, 5000) == 1 && ::recv(peer->fileDescriptor, bytes, 3, 0) == 3;
    release.set_value();
    EXPECT_TRUE(arrived);
    EXPECT_EQ(std::string(bytes, 3), "now");
    ASSERT_TRUE(pair.clientRecorder->waitForEvents(2));
    EXPECT_EQ(pair.clientRecorder->eventsNow().back(), "write 1");
    ::close(peer->fileDescriptor);
}

// Lets go of the socket when it hears of the second write, before it records it.
class LetGoAtSecondWrite : public TcpRecorder {
public:
    void socketDidWrite(TcpSocket& socket, long tag) override {
        if (tag == 2) {
            socket.setDelegate({}, DispatchQueue::serial("test.nobody"));
        }
        TcpRecorder::socketDidWrite(socket, tag);
    }
};

// Completions that wait for a busy delegate reach it together and in order; a delegate let go in
// the middle of them hears none of the rest.
TEST(TcpSocket, WriteCompletionsWaitingForTheDelegateStopWhereItLetsGo) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.server);
    ASSERT_TRUE(pair.clientRecorder->waitForEvents(1));
    const auto queue = DispatchQueue::serial("test.busy");
    auto delegate = std::make_shared<LetGoAtSecondWrite>();
    pair.client->setDelegate(delegate, queue);
    std::promise<void> release;
    queue.async([released = release.get_future().share()] { released.wait(); });
    for (long tag = 1; tag <= 4; ++tag) {
        pair.client->write(bytesOf("x"), 5.0, tag);
    }
    release.set_value();
    ASSERT_TRUE(delegate->waitForEvents(2));
    queue.sync([] {});  // the rest of those completions has had its turn
    pair.client->setDelegate(delegate, queue);
    pair.client->write(bytesOf("y"), 5.0, 5);
    ASSERT_TRUE(delegate->waitForEvents(3));
    EXPECT_EQ(delegate->eventsNow(), (std::vector<std::string>{"write 1", "write 2", "write 5"}));
}

TEST(TcpSocket, WritesIssuedWhileConnectingGoOutInOrder) {
    auto acceptor = std::make_shared<Acceptor>();
    auto listener = TcpListener::create(acceptor, DispatchQueue::serial("test.listener"));
    ASSERT_EQ(listener->listen(0), std::nullopt);
    auto recorder = std::make_shared<TcpRecorder>();
    // A concurrent queue: the socket still hands its calls over one at a time, in order.
    auto client = TcpSocket::create(recorder, DispatchQueue::global(DispatchQueue::Priority::High));
    std::string big(300 * 1024, 'b');
    client->write(bytesOf("early "), 5.0, 1);
    ASSERT_EQ(client->connect("127.0.0.1", listener->localPort(), 5.0), std::nullopt);
    client->write(bytesOf(big), 5.0, 2);
    client->write(bytesOf(" last"), 5.0, 3);

    const auto accepted = acceptor->accepted();
    const auto& server = accepted.first;
    const auto& serverRecorder = accepted.second;
    ASSERT_TRUE(server);
    server->readToLength(6 + big.size() + 5, 5.0, 7);
    ASSERT_TRUE(serverRecorder->waitFor([&] { return serverRecorder->reads.size() == 1; }));
    EXPECT_EQ(serverRecorder->readsNow()[0].second, "early " + big + " last");
    ASSERT_TRUE(recorder->waitForEvents(4));
    std::string port = std::to_string(listener->localPort());
    EXPECT_EQ(recorder->eventsNow(),
              (std::vector<std::string>{"connect 127.0.0.1:" + port, "write 1", "write 2", "write 3"}));
}

TEST(TcpSocket, DelimiterReadsStopAtTheDelimiterOrFailPastTheirBound) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.server);
    plat::Data crlf = bytesOf("\r\n");
    pair.server->write(bytesOf("GET / HTTP/1.1\r\nHost: x\r\n0123456789"), 5.0, 1);
    pair.client->readToDelimiter(crlf, 16, kNoTimeout, 1);  // the delimiter fits exactly
    pair.client->readToDelimiter(crlf, 64, kNoTimeout, 2);
    pair.client->readToDelimiter(crlf, 8, kNoTimeout, 3);  // ten bytes follow without one

    ASSERT_TRUE(pair.clientRecorder->waitForDisconnect());
    using Reads = std::vector<std::pair<long, std::string>>;
    EXPECT_EQ(pair.clientRecorder->readsNow(), (Reads{{1, "GET / HTTP/1.1\r\n"}, {2, "Host: x\r\n"}}));
    EXPECT_EQ(pair.clientRecorder->failuresNow(), std::vector{SocketFailure::Other});
    EXPECT_THROW(pair.client->readToDelimiter({}, 8, kNoTimeout, 4), plat::ProgrammingError);
}

TEST(TcpSocket, ReadTimeOutFollowsTheClock) {
    ManualClock clock;
    LoopbackPair pair;
    ASSERT_TRUE(pair.server);
    ASSERT_TRUE(pair.clientRecorder->waitForEvents(1));
    // A read that completes in time leaves nothing behind to expire.
    pair.client->readToLength(4, 2.0, 1);
    pair.server->write(bytesOf("abcd"), 5.0, 1);
    ASSERT_TRUE(pair.clientRecorder->waitForEvents(2));
    clock.advance(3.0);

    pair.client->readToLength(4, 2.0, 2);
    clock.advance(1.9);
    EXPECT_EQ(pair.clientRecorder->eventsNow().size(), 2u);
    clock.advance(0.1);
    ASSERT_TRUE(pair.clientRecorder->waitForDisconnect());
    EXPECT_EQ(pair.clientRecorder->failuresNow(), std::vector{SocketFailure::ReadTimeout});
}

TEST(TcpSocket, WriteTimesOutWhenThePeerStopsReading) {
    ManualClock clock;
    LoopbackPair pair;
    ASSERT_TRUE(pair.server);
    ASSERT_TRUE(pair.clientRecorder->waitForEvents(1));
    // Far more than the socket buffers hold; the server reads nothing.
    pair.client->write(plat::Data(64 * 1024 * 1024, 'x'), 5.0, 1);
    clock.advance(5.0);
    ASSERT_TRUE(pair.clientRecorder->waitForDisconnect());
    EXPECT_EQ(pair.clientRecorder->failuresNow(), std::vector{SocketFailure::WriteTimeout});
}

// Writes from several threads at once, some taken by the system at once and some queued behind
// others, some handed over by reference: each arrives whole and in its thread's order, and the
// completions come in the order the writes went out.
TEST(TcpSocket, WritesFromSeveralThreadsLeaveWholeAndInOrder) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.server);
    ASSERT_TRUE(pair.clientRecorder->waitForEvents(1));
    constexpr int kThreads = 4;
    constexpr int kWrites = 150;
    // A write: its tag (thread * 1000 + number) in four bytes, then a run of one byte value.
    auto message = [](int thread, int number) {
        const size_t length = 4 + size_t(number * 7919 % (96 * 1024));
        plat::Data bytes(length, uint8_t(thread * 50 + number % 50));
        const uint32_t tag = uint32_t(thread * 1000 + number);
        std::memcpy(bytes.data(), &tag, 4);
        return bytes;
    };
    size_t total = 0;
    for (int t = 0; t < kThreads; ++t) {
        for (int n = 0; n < kWrites; ++n) {
            total += message(t, n).size();
        }
    }
    pair.server->readToLength(total, 30.0, 1);
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int n = 0; n < kWrites; ++n) {
                if (n % 2 == 0) {
                    pair.client->write(message(t, n), 30.0, t * 1000 + n);
                } else {
                    pair.client->write(std::make_shared<const plat::Data>(message(t, n)), 30.0, t * 1000 + n);
                }
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    // About 28 MB: slow under a sanitizer on a busy machine, so the wait is the read's own 30 s.
    ASSERT_TRUE(pair.serverRecorder->waitFor([&] { return pair.serverRecorder->reads.size() == 1; }, 30.0));
    const std::string stream = pair.serverRecorder->readsNow()[0].second;
    ASSERT_EQ(stream.size(), total);

    std::vector<std::string> sent;  // in the order the stream holds them
    std::vector<int> next(kThreads, 0);
    for (size_t at = 0; at < stream.size();) {
        uint32_t tag = 0;
        std::memcpy(&tag, stream.data() + at, 4);
        const int thread = int(tag / 1000);
        const int number = int(tag % 1000);
        ASSERT_LT(thread, kThreads);
        ASSERT_EQ(number, next[size_t(thread)]++) << "thread " << thread;
        const plat::Data expected = message(thread, number);
        ASSERT_EQ(stream.compare(at, expected.size(), reinterpret_cast<const char*>(expected.data()), expected.size()),
                  0)
            << "write " << tag;
        sent.push_back("write " + std::to_string(tag));
        at += expected.size();
    }
    ASSERT_TRUE(pair.clientRecorder->waitForEvents(1 + sent.size()));
    const auto events = pair.clientRecorder->eventsNow();
    EXPECT_EQ(std::vector<std::string>(events.begin() + 1, events.end()), sent);
}

// A raw peer on a free loopback port whose receive buffer is fixed before it accepts, and which
// reads only when the test does; `client` is connected to it.
struct SlowPeer {
    static constexpr int kReceiveBuffer = 64 * 1024;  // asked for; the system holds twice that

    SlowPeer() {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener, 1), 0);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        EXPECT_EQ(client->connect("127.0.0.1", port, 5.0), std::nullopt);
        connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        EXPECT_TRUE(recorder->waitForEvents(1));
    }
    ~SlowPeer() {
        ::close(connection);
        ::close(listener);
    }
    // Up to `most` bytes, waiting for the first; 0 at the end of the stream.
    size_t read(size_t most) {
        std::vector<char> chunk(most);
        auto n = ::recv(connection, chunk.data(), most, 0);
        return n > 0 ? size_t(n) : 0;
    }

    int listener = -1;
    int connection = -1;
    uint16_t port = 0;
    std::shared_ptr<TcpRecorder> recorder = std::make_shared<TcpRecorder>();
    std::shared_ptr<TcpSocket> client = TcpSocket::create(recorder, DispatchQueue::serial("test.client"));
};

// What a paced reader took before its stream ended: the bytes, whether it ended cleanly (not with
// a reset), the real seconds from the close, and from its last read that brought bytes, to the
// end, and the longest it went without bytes while it read (its pace, unless it was starved).
struct ReaderRecord {
    plat::Data stream;
    bool clean = false;
    double endedAfter = 0;
    double quietBeforeEnd = 0;
    double longestGap = 0;
};

// Reads every `pace` seconds of real time, for `readFor` seconds (then nothing more until the
// stream ends), as a receiver busy with each piece does. Each read takes all the peer holds, so
// that each opens its window and lets more bytes reach it: reads of less could leave it shut, and
// the sender would see nothing arrive for two paces or more.
ReaderRecord readPaced(int connection, std::chrono::steady_clock::time_point closedAt, double pace,
                       double readFor = 1e9) {
    ReaderRecord record;
    const auto start = std::chrono::steady_clock::now();
    auto lastBytes = start;
    const auto since = [](auto from) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    };
    std::vector<uint8_t> chunk(4 * SlowPeer::kReceiveBuffer);
    for (;;) {
        if (since(start) >= readFor) {
            pollfd watched{connection, POLLRDHUP, 0};
            if (::poll(&watched, 1, 10'000) <= 0) {
                break;
            }
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(connection, SOL_SOCKET, SO_ERROR, &error, &length);
            record.clean = error == 0;
            break;
        }
        const ssize_t n = ::recv(connection, chunk.data(), chunk.size(), 0);
        if (n <= 0) {
            record.clean = n == 0;
            break;
        }
        record.stream.insert(record.stream.end(), chunk.begin(), chunk.begin() + n);
        record.longestGap = std::max(record.longestGap, since(lastBytes));
        lastBytes = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(pace));
    }
    record.endedAfter = since(closedAt);
    record.quietBeforeEnd = since(lastBytes);
    return record;
}

// On the real clock: a local disconnect lets the writes issued before it leave for as long as the
// peer keeps reading, however long that takes past the close's bound: the writes still queued (a
// large one, a drained one, the goodbye) and one already reported written. Every byte arrives,
// then a clean end, and the quit's wait is held meanwhile. A peer that stops reading, or never
// reads, is reset once nothing has reached it for the bound.
TEST(TcpSocket, DisconnectLetsWritesLeaveWhileThePeerReads) {
    const plat::Data large = support::randomBytes(4 << 20, 5);
    const plat::Data drained = support::randomBytes(1000, 6);
    const plat::Data goodbye = bytesOf("goodbye");
    const plat::Data reported = support::randomBytes(512 << 10, 7);
    struct Row {
        double pace;           // real seconds between reads
        bool writtenBefore;    // the write was reported written before the close
        size_t largeBytes;     // of `large`, queued with the drained write and the goodbye
        double readFor = 1e9;  // then the peer reads nothing more
    };
    const std::vector<Row> rows = {
        {0.005, false, large.size()},
        {0.040, false, large.size()},
        {0.160, false, 1 << 20},
        {0.005, true, 0},
        {0.040, true, 0},
        {0.250, true, 0},
        {0.040, false, large.size(), 0.5},
        {0.040, false, large.size(), 0.0},
    };
    const int farewellsBefore = plat::Farewells::pending();
    std::vector<std::unique_ptr<SlowPeer>> peers;
    std::vector<plat::Data> expected;
    std::vector<std::future<ReaderRecord>> readers;
    // Row by row, so that no peer waits unread behind the others' set-up (a peer that takes no
    // bytes for KeepAlive's bound is gone).
    for (const Row& row : rows) {
        auto& peer = *peers.emplace_back(std::make_unique<SlowPeer>());
        plat::Data bytes;
        if (row.writtenBefore) {
            peer.client->write(reported, kNoTimeout, 1);
            ASSERT_TRUE(peer.recorder->waitForEvents(2));  // connect, then the write
            bytes = reported;
        } else {
            const plat::Data head(large.begin(), large.begin() + std::ptrdiff_t(row.largeBytes));
            peer.client->write(head, kNoTimeout, 1);
            peer.client->writeDrained(drained, kNoTimeout, 2);
            peer.client->write(goodbye, kNoTimeout, 3);
            bytes = head;
            bytes.insert(bytes.end(), drained.begin(), drained.end());
            bytes.insert(bytes.end(), goodbye.begin(), goodbye.end());
        }
        expected.push_back(std::move(bytes));
        const auto closedAt = std::chrono::steady_clock::now();
        peer.client->disconnect();
        EXPECT_TRUE(peer.client->isClosing());
        EXPECT_GT(plat::Farewells::pending(), farewellsBefore) << "the close holds the quit";
        readers.push_back(std::async(std::launch::async, readPaced, peer.connection, closedAt, row.pace, row.readFor));
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("reading every " + std::to_string(rows[i].pace) + " s" +
                     (rows[i].writtenBefore ? ", written before the close" : ""));
        const ReaderRecord record = readers[i].get();
        EXPECT_TRUE(peers[i]->recorder->waitForDisconnect());
        EXPECT_EQ(peers[i]->recorder->failuresNow(), std::vector{SocketFailure::None});
        if (rows[i].readFor < 1e9) {
            // Its last progress came as its last read opened the window, and no earlier than the
            // close for a peer that never reads.
            EXPECT_FALSE(record.clean) << "a peer that stops reading is reset";
            EXPECT_LT(record.stream.size(), expected[i].size());
            EXPECT_GE(record.endedAfter, TcpSocket::kCloseLinger - 0.05) << "not before the bound";
            EXPECT_LT(record.quietBeforeEnd, TcpSocket::kCloseLinger + 1.0) << "nor long after it";
            continue;
        }
        if (record.longestGap >= TcpSocket::kCloseLinger - 0.1) {
            // The reader itself went the bound without reading (a thread starved on a loaded
            // machine): then a reset is right, and the row shows nothing either way.
            std::cerr << "reader stalled for " << record.longestGap << " s; row not judged\n";
            continue;
        }
        EXPECT_TRUE(record.clean) << "the stream ends with our end, not a reset";
        EXPECT_EQ(record.stream.size(), expected[i].size());
        EXPECT_TRUE(record.stream == expected[i]) << "every byte, in order";
    }
    for (const auto& peer : peers) {
        EXPECT_TRUE(plat::testing::waitUntil([&] { return !peer->client->isClosing(); }));
    }
    EXPECT_TRUE(plat::testing::waitUntil([&] { return plat::Farewells::pending() == farewellsBefore; }));
}

// Bytes received and not asked for, then the peer's end: the socket ends whether or not its
// delegate is still there to ask for them.
TEST(TcpSocket, PeersEndWithUnreadBytesEndsTheSocketWithoutADelegate) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.server);
    ASSERT_TRUE(pair.clientRecorder->waitForEvents(1));
    pair.server->write(bytesOf("never read"), kNoTimeout, 1);
    pair.clientRecorder.reset();
    pair.server->disconnect();
    EXPECT_TRUE(plat::testing::waitUntil([&] { return pair.client->isDisconnected(); }))
        << "still connected after the peer's end";
}

// A drained write is reported only once the peer holds nearly all of it, whatever the system's
// send buffer could have taken; the plain write before it is not held back.
TEST(TcpSocket, DrainedWriteIsReportedOnlyOnceThePeerHoldsNearlyAllOfIt) {
    SlowPeer peer;
    auto& recorder = peer.recorder;
    auto& client = peer.client;
    constexpr size_t kSize = 4 * 1024 * 1024;
    client->write(plat::Data(100, 'a'), kNoTimeout, 1);
    client->writeDrained(plat::Data(kSize, 'b'), kNoTimeout, 2);

    // Reading a chunk at a time, note how much had been read when the report was first seen.
    const std::vector<std::string> done = {"connect 127.0.0.1:" + std::to_string(peer.port), "write 1", "write 2"};
    size_t read = 0;
    std::optional<size_t> seenAt;
    while (read < kSize + 100) {
        const size_t got = peer.read(16 * 1024);
        ASSERT_GT(got, 0u);
        read += got;
        if (!seenAt && recorder->eventsNow() == done) {
            seenAt = read;
        }
    }
    ASSERT_TRUE(recorder->waitForEvents(3));
    EXPECT_EQ(recorder->eventsNow(), done);
    // What the peer had not read yet was in its own buffer (twice what it asked for) or among
    // the few bytes still allowed to wait unsent.
    const size_t bound = 2 * SlowPeer::kReceiveBuffer + TcpSocket::kDrainedUnsent + 16 * 1024;
    if (seenAt) {
        EXPECT_GE(*seenAt, kSize + 100 - bound);
    }
}

// Each drained write ends once a quiet peer (one that sends nothing back) reads its bytes, also
// after a write that had to wait for room: the system wakes a waiting writer only once it has
// been seen blocked, and nothing from the peer's side comes to look.
TEST(TcpSocket, DrainedWritesEndWhenAQuietPeerCatchesUp) {
    SlowPeer peer;
    auto readAll = [&](size_t total) {
        for (size_t read = 0; read < total;) {
            const size_t got = peer.read(256 * 1024);
            if (got == 0) {
                return false;
            }
            read += got;
        }
        return true;
    };
    constexpr size_t kBlocking = 8 * 1024 * 1024;  // more than both buffers hold: the writer waits
    peer.client->write(plat::Data(kBlocking, 'a'), kNoTimeout, 1);
    ASSERT_TRUE(readAll(kBlocking));
    ASSERT_TRUE(peer.recorder->waitForEvents(2));

    constexpr size_t kPicture = 512 * 1024;
    for (size_t round = 0; round < 5; ++round) {
        peer.client->writeDrained(plat::Data(kPicture, 'p'), kNoTimeout, long(10 + round));
        // The picture fills the peer's buffer and waits, mostly unsent, before the peer reads it.
        ASSERT_TRUE(plat::testing::waitUntil([&] {
            int queued = 0;
            ::ioctl(peer.connection, FIONREAD, &queued);
            return queued >= SlowPeer::kReceiveBuffer / 2;
        }));
        ASSERT_TRUE(readAll(kPicture));
        ASSERT_TRUE(peer.recorder->waitForEvents(3 + round)) << "round " << round;
    }
}

// The client's system socket, found by its local port, for options the socket does not offer.
int systemSocketWithLocalPort(uint16_t port) {
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.sin_family == AF_INET &&
            ntohs(address.sin_port) == port) {
            sockaddr_in peer{};
            socklen_t peerLength = sizeof peer;
            if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0) {
                return fd;
            }
        }
    }
    return -1;
}

// Pictures sent one at a time, each a prefix and a drained write, to a quiet peer that reads in
// bursts of random size after random pauses, through a small send buffer, on a busy machine: each
// drained write ends once the peer has read it. Sizes sit at the unsent limit, the peer's buffer
// and the send buffer.
TEST(TcpSocket, DrainedWritesKeepEndingForABurstyReaderOnABusyMachine) {
    support::BusyLoad load(10);
    SlowPeer peer;
    const int sendBuffer = 32 * 1024;
    const int clientFd = systemSocketWithLocalPort(peer.client->localPort());
    ASSERT_GE(clientFd, 0);
    ASSERT_EQ(::setsockopt(clientFd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer), 0);

    const size_t unsent = TcpSocket::kDrainedUnsent;
    const size_t peerHolds = 2 * SlowPeer::kReceiveBuffer;
    const std::vector<size_t> sizes = {
        unsent - 1, unsent,        unsent + 1,        unsent / 2,    2 * unsent,     peerHolds - 8,
        peerHolds,  peerHolds + 8, 2 * peerHolds,     64 * 1024 + 1, 160 * 1024 - 8, 3 * unsent + 5,
        1,          512 * 1024,    peerHolds + unsent};
    constexpr size_t kRounds = 300;
    size_t total = 0;
    for (size_t round = 0; round < kRounds; ++round) {
        total += 8 + sizes[round % sizes.size()];
    }
    std::atomic<size_t> read{0};
    std::thread reader([&] {
        std::mt19937 random(11);
        while (read < total) {
            const auto pause = std::chrono::microseconds(random() % 3000);
            std::this_thread::sleep_for(random() % 4 == 0 ? pause * 10 : pause);
            for (int burst = int(random() % 8); burst >= 0 && read < total; --burst) {
                const size_t got = peer.read(1 + random() % (192 * 1024));
                if (got == 0) {
                    return;
                }
                read += got;
            }
        }
    });
    size_t written = 0;
    for (size_t round = 0; round < kRounds; ++round) {
        const size_t size = sizes[round % sizes.size()];
        peer.client->write(plat::Data(8, 'h'), kNoTimeout, 1);
        peer.client->writeDrained(plat::Data(size, 'p'), kNoTimeout, 2);
        written += 8 + size;
        const bool ended = peer.recorder->waitForEvents(3 + 2 * round);
        if (!ended) {
            int unsentNow = -1;
            ::ioctl(clientFd, SIOCOUTQNSD, &unsentNow);
            ADD_FAILURE() << "round " << round << " of " << size << " bytes never ended; the peer read " << read.load()
                          << " of " << written << ", " << unsentNow << " unsent";
            break;
        }
    }
    ::shutdown(peer.connection, SHUT_RDWR);
    reader.join();
}

// A connection that ends while a drained write waits for its bytes to leave is reported once,
// whichever side ends it, and the write whose bytes never left is not reported as done.
TEST(TcpSocket, ConnectionEndingDuringADrainedWaitIsReported) {
    enum class End { LocalDisconnect, PeerCloses, PeerResets };
    for (const End end : {End::LocalDisconnect, End::PeerCloses, End::PeerResets}) {
        SlowPeer peer;
        peer.client->writeDrained(plat::Data(1024 * 1024, 'p'), kNoTimeout, 2);
        ASSERT_TRUE(plat::testing::waitUntil([&] {
            int queued = 0;
            ::ioctl(peer.connection, FIONREAD, &queued);
            return queued >= SlowPeer::kReceiveBuffer;
        }));
        if (end == End::LocalDisconnect) {
            peer.client->disconnect();
        } else {
            if (end == End::PeerResets) {
                const linger abort{1, 0};
                ::setsockopt(peer.connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            }
            ::close(peer.connection);
            peer.connection = -1;
        }
        ASSERT_TRUE(peer.recorder->waitForDisconnect()) << int(end);
        plat::testing::waitUntil([] { return false; }, 0.1);
        const std::vector<std::string> connected = {"connect 127.0.0.1:" + std::to_string(peer.port), "disconnect"};
        EXPECT_EQ(peer.recorder->eventsNow(), connected) << int(end);
        EXPECT_EQ(peer.recorder->failuresNow().front() == SocketFailure::None, end == End::LocalDisconnect) << int(end);
    }
}

// The write's time-out also covers the wait for the bytes to leave: a quarter megabyte the system
// would take at once never drains into a peer that reads nothing.
TEST(TcpSocket, DrainedWriteTimesOutWhenThePeerStopsReading) {
    ManualClock clock;
    SlowPeer peer;
    auto& recorder = peer.recorder;
    auto& client = peer.client;
    client->writeDrained(plat::Data(256 * 1024, 'x'), 5.0, 1);
    clock.advance(5.0);
    ASSERT_TRUE(recorder->waitForDisconnect());
    EXPECT_EQ(recorder->failuresNow(), std::vector{SocketFailure::WriteTimeout});
    EXPECT_EQ(recorder->eventsNow().size(), 2u);  // connected, then disconnected: never written
}

// Queued writes go out together, yet each one's time-out runs from when the one before it is done:
// a later write with a shorter time-out is not failed by the wait for an earlier one.
TEST(TcpSocket, QueuedWriteTimeOutRunsFromWhenTheWriteBeforeItIsDone) {
    ManualClock clock;
    SlowPeer peer;
    auto& recorder = peer.recorder;
    constexpr size_t kSize = 16 * 1024 * 1024;  // far more than the socket buffers hold
    peer.client->write(plat::Data(kSize, 'a'), 10.0, 1);
    peer.client->write(plat::Data(kSize, 'b'), 3.0, 2);
    clock.advance(8.0);
    EXPECT_TRUE(peer.client->isConnected());

    size_t read = 0;
    while (read < kSize) {
        const size_t got = peer.read(std::min<size_t>(kSize - read, 256 * 1024));
        ASSERT_GT(got, 0u);
        read += got;
    }
    ASSERT_TRUE(recorder->waitForEvents(2));
    // The first write's deadline passes; the second one's (3 seconds from now) has not.
    clock.advance(2.0);
    EXPECT_TRUE(recorder->failuresNow().empty());
    EXPECT_TRUE(peer.client->isConnected());
    clock.advance(1.0);
    ASSERT_TRUE(recorder->waitForDisconnect());
    EXPECT_EQ(recorder->failuresNow(), std::vector{SocketFailure::WriteTimeout});
    EXPECT_EQ(recorder->eventsNow()[1], "write 1");
}

// A connect to an address nobody answers ends only by its own time-out, read on the clock.
TEST(TcpSocketNetns, ConnectToASilentAddressTimesOut) {
    ManualClock clock;
    support::BridgedHosts hosts(1);
    auto recorder = std::make_shared<TcpRecorder>();
    auto socket = TcpSocket::create(recorder, DispatchQueue::serial("test.client"));
    {
        support::NetNamespace::Enter inside(hosts.host(0));
        ASSERT_EQ(socket->connect(hosts.silentAddress(), 63630, 5.0), std::nullopt);
    }
    clock.advance(4.9);
    EXPECT_TRUE(recorder->eventsNow().empty());
    clock.advance(0.1);
    ASSERT_TRUE(recorder->waitForDisconnect());
    EXPECT_EQ(recorder->failuresNow(), std::vector{SocketFailure::ConnectTimeout});
}

// A peer whose link goes down without closing is reported within 15 s of real time (the kernel's
// probes), whether the connection was idle or had bytes on their way.
TEST(TcpSocketNetns, APeerGoneSilentEndsTheConnection) {
    support::BridgedHosts hosts(2);
    int listening = -1;
    {
        support::NetNamespace::Enter inside(hosts.host(0));
        listening = ::socket(AF_INET, SOCK_STREAM, 0);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(63631);
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 4), 0);

    struct Client {
        std::shared_ptr<TcpRecorder> recorder = std::make_shared<TcpRecorder>();
        std::shared_ptr<TcpSocket> socket = TcpSocket::create(recorder, DispatchQueue::serial("test.client"));
    };
    Client idle;
    Client busy;
    {
        support::NetNamespace::Enter inside(hosts.host(1));
        ASSERT_EQ(idle.socket->connect(hosts.address(0), 63631, 5.0), std::nullopt);
        ASSERT_EQ(busy.socket->connect(hosts.address(0), 63631, 5.0), std::nullopt);
    }
    ASSERT_TRUE(idle.recorder->waitForEvents(1));
    ASSERT_TRUE(busy.recorder->waitForEvents(1));
    int accepted[] = {::accept(listening, nullptr, nullptr), ::accept(listening, nullptr, nullptr)};

    hosts.host(0).ip({"link", "set", "eth0", "down"});
    auto start = std::chrono::steady_clock::now();
    busy.socket->write(plat::Data(256 * 1024, 'x'), kNoTimeout, 1);
    EXPECT_TRUE(plat::testing::waitUntil(
        [&] { return !idle.recorder->failuresNow().empty() && !busy.recorder->failuresNow().empty(); }, 20.0));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(seconds, 15.0);
    EXPECT_NE(idle.recorder->failuresNow(), std::vector{SocketFailure::None});
    EXPECT_NE(busy.recorder->failuresNow(), std::vector{SocketFailure::None});
    for (int fd : {accepted[0], accepted[1], listening}) {
        ::close(fd);
    }
}

}  // namespace
