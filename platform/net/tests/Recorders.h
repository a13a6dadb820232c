/*
 * Socket callbacks arrive on dispatch queues while the test thread looks on, so recorders store
 * what they hear under one mutex and tests wait for conditions on the stored data. A wait checks
 * its condition under that mutex and releases it on return; results are then copied out under a
 * new lock. The listener's recorder gives each accepted socket a recorder of its own, so both ends
 * of a connection can be observed separately.
 */
#pragma once
// Delegates that record what the sockets tell them, for the socket tests. Every method is safe
// from any thread; waits run the main run loop until the condition holds (real time).

#include "platform/core/ManualClock.h"
#include "platform/net/SocketError.h"
#include "platform/net/TcpListener.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/UdpSocket.h"
#include "tests/support/Bytes.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace nettest {

struct Datagram {
    plat::Data data;
    std::string host;
    uint16_t port;
};

class Recorder {
public:
    // The condition runs with the mutex held, so it may read the fields directly but must not call
    // a method that locks, such as eventsNow: the mutex is not recursive.
    bool waitFor(const std::function<bool()>& condition, double realSeconds = 10.0) {
        return plat::testing::waitUntil(
            [&] {
                std::lock_guard lock(m_mutex);
                return condition();
            },
            realSeconds);
    }

protected:
    std::mutex m_mutex;
};

class TcpRecorder : public Recorder, public plat::net::TcpSocketDelegate {
public:
    void socketDidConnect(plat::net::TcpSocket&, const std::string& host, uint16_t port) override {
        std::lock_guard lock(m_mutex);
        events.push_back("connect " + host + ":" + std::to_string(port));
    }
    void socketDidRead(plat::net::TcpSocket&, const plat::Data& data, long tag) override {
        std::lock_guard lock(m_mutex);
        // The text and its event are added under one lock, so whoever sees "read 104" also finds
        // the bytes read with tag 104.
        reads.emplace_back(tag, support::textOf(data));
        events.push_back("read " + std::to_string(tag));
    }
    void socketDidWrite(plat::net::TcpSocket&, long tag) override {
        std::lock_guard lock(m_mutex);
        events.push_back("write " + std::to_string(tag));
    }
    void socketDidDisconnect(plat::net::TcpSocket&, const std::optional<plat::Error>& error) override {
        std::lock_guard lock(m_mutex);
        // An entry is added for a disconnect without an error too, so a non-empty list means the
        // connection has ended, whatever the reason.
        failures.push_back(plat::net::socketFailure(error));
        events.push_back("disconnect");
    }

    // Counts all events since the recorder was made, the connect included: waiting for the first
    // write after a connect means waiting for 2.
    bool waitForEvents(size_t count) {
        return waitFor([&] { return events.size() >= count; });
    }
    bool waitForDisconnect() {
        return waitFor([&] { return !failures.empty(); });
    }
    // Returns a copy, which stays as it is while later callbacks go on adding to the list.
    std::vector<std::string> eventsNow() {
        std::lock_guard lock(m_mutex);
        return events;
    }
    std::vector<std::pair<long, std::string>> readsNow() {
        std::lock_guard lock(m_mutex);
        return reads;
    }
    std::vector<plat::net::SocketFailure> failuresNow() {
        std::lock_guard lock(m_mutex);
        return failures;
    }

    // Public so that wait conditions can read them under the lock; elsewhere the copying methods
    // above are the way to read them while callbacks may still arrive.
    std::vector<std::string> events;
    std::vector<std::pair<long, std::string>> reads;
    std::vector<plat::net::SocketFailure> failures;
};

// Accepts connections and keeps them, each with a TcpRecorder as delegate.
class Acceptor : public Recorder, public plat::net::TcpListenerDelegate {
public:
    void listenerDidAccept(plat::net::TcpListener&, std::shared_ptr<plat::net::TcpSocket> socket) override {
        auto recorder = std::make_shared<TcpRecorder>();
        // The delegate is set before the socket is stored, so a test that gets the socket from
        // accepted() finds its recorder already attached.
        socket->setDelegate(recorder, plat::DispatchQueue::serial("test.accepted"));
        std::lock_guard lock(m_mutex);
        // Both lists grow under the same lock, so one index always names a socket and its own
        // recorder.
        sockets.push_back(socket);
        recorders.push_back(recorder);
    }

    // The n-th accepted connection, waiting for it.
    std::pair<std::shared_ptr<plat::net::TcpSocket>, std::shared_ptr<TcpRecorder>> accepted(size_t index = 0) {
        waitFor([&] { return sockets.size() > index; });
        std::lock_guard lock(m_mutex);
        // The wait may have run out of time, so the size is checked again; the caller then gets
        // two null pointers, which tests check before using them.
        if (sockets.size() <= index) {
            return {};
        }
        return {sockets[index], recorders[index]};
    }

    std::vector<std::shared_ptr<plat::net::TcpSocket>> sockets;
    std::vector<std::shared_ptr<TcpRecorder>> recorders;
};

class UdpRecorder : public Recorder, public plat::net::UdpSocketDelegate {
public:
    void udpSocketDidReceive(plat::net::UdpSocket&, const plat::Data& data, const std::string& host,
                             uint16_t port) override {
        std::lock_guard lock(m_mutex);
        received.push_back({data, host, port});
    }
    void udpSocketDidSend(plat::net::UdpSocket&, long tag) override {
        std::lock_guard lock(m_mutex);
        sent.push_back(tag);
    }
    void udpSocketDidNotSend(plat::net::UdpSocket&, long tag, const plat::Error& error) override {
        std::lock_guard lock(m_mutex);
        notSent.emplace_back(tag, error);
    }
    void udpSocketDidClose(plat::net::UdpSocket&, const std::optional<plat::Error>& error) override {
        std::lock_guard lock(m_mutex);
        closes.push_back(error);
    }

    // The index counts from zero over all datagrams so far: 1 waits for the second. If it does not
    // come in time the result is empty.
    std::optional<Datagram> waitForDatagram(size_t index = 0) {
        waitFor([&] { return received.size() > index; });
        std::lock_guard lock(m_mutex);
        return received.size() > index ? std::optional(received[index]) : std::nullopt;
    }

    std::vector<Datagram> received;
    std::vector<long> sent;
    std::vector<std::pair<long, plat::Error>> notSent;
    // One entry for each close, empty when it came without an error, so the size counts the
    // closes.
    std::vector<std::optional<plat::Error>> closes;
};

}  // namespace nettest
