// Loopback throughput of TcpSocket writing buffers back to back (64 KiB and 200 KiB), issued from
// another thread or from the delegate's queue, next to plain blocking loops of the same buffers
// into the same kind of sink, in the same run: one send() a buffer, and one writev() a round, which
// gathers its buffers as TcpSocket hands queued writes over. On both sides the sink has the last of the
// process's cores to itself and the sending side the others, as with a receiver on another machine.
//
//   taskset -c 6,7 build/bench/bench/bench_TcpSocketThroughputBench --benchmark_repetitions=5

#include "bench/LoopbackSockets.h"
#include "platform/core/DispatchQueue.h"
#include "platform/net/TcpSocket.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kBuffersPerIteration = 32;

// As the app does at start-up: large blocks come from the heap instead of fresh mappings.
const int kMallocTuned = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return 0;
}();

// Before any thread starts: the threads of the sending side (the I/O thread and the delegate's
// workers among them) inherit the main thread's cores.
const int kSinkApart = [] {
    bench::keepSinkApart();
    return 0;
}();

// Accepts one connection on a loopback port and reads everything into a scratch buffer.
class Sink {
public:
    Sink() {
        m_listener = bench::listenOnLoopback(m_port);
        m_thread = std::thread([this] {
            bench::pinToSinkCore();
            int connection = accept(m_listener, nullptr, nullptr);
            std::vector<char> scratch(256 * 1024);
            while (recv(connection, scratch.data(), scratch.size(), 0) > 0) {
            }
            close(connection);
        });
    }
    ~Sink() {
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
    }
    uint16_t port() const { return m_port; }

private:
    int m_listener;
    uint16_t m_port;
    std::thread m_thread;
};

class Counter : public plat::net::TcpSocketDelegate {
public:
    void socketDidConnect(plat::net::TcpSocket&, const std::string&, uint16_t) override { bump(); }
    void socketDidWrite(plat::net::TcpSocket&, long) override { bump(); }
    void waitFor(long count) {
        std::unique_lock lock(m_mutex);
        m_awaited = count;
        m_changed.wait(lock, [&] { return m_count >= count; });
    }

private:
    // Wakes the waiter once, when its count is reached, not at every completion on the way, and
    // after letting go of the lock, so that it does not wake only to wait for it.
    void bump() {
        bool reached;
        {
            std::lock_guard lock(m_mutex);
            reached = ++m_count == m_awaited;
        }
        if (reached) {
            m_changed.notify_all();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    long m_count = 0;
    long m_awaited = 0;
};

// Each round of writes is issued from another thread, or a block on the delegate's own
// queue, as the app's senders write (their completions then need no thread hop each).
void writeRounds(benchmark::State& state, bool onDelegateQueue) {
    Sink sink;
    auto counter = std::make_shared<Counter>();
    const plat::DispatchQueue queue = plat::DispatchQueue::serial("bench.tcp");
    auto socket = plat::net::TcpSocket::create(counter, queue);
    socket->connect("127.0.0.1", sink.port(), 5.0);
    counter->waitFor(1);
    const auto size = static_cast<size_t>(state.range(0));
    auto buffer = std::make_shared<const plat::Data>(size, 'x');
    auto round = [&] {
        for (int i = 0; i < kBuffersPerIteration; ++i) {
            socket->write(buffer, 5.0, i);  // held by reference, as by a caller that keeps its buffer
        }
    };
    long expected = 1;
    for (auto _ : state) {
        if (onDelegateQueue) {
            queue.async(round);
        } else {
            round();
        }
        expected += kBuffersPerIteration;
        counter->waitFor(expected);
    }
    state.SetBytesProcessed(state.iterations() * kBuffersPerIteration * state.range(0));
    socket->disconnect();
}

void TcpSocketWrites(benchmark::State& state) {
    writeRounds(state, false);
}

void TcpSocketWritesFromDelegateQueue(benchmark::State& state) {
    writeRounds(state, true);
}

void BlockingSendLoop(benchmark::State& state) {
    Sink sink;
    int fd = bench::connectToLoopback(sink.port());
    int on = 1;  // as TcpSocket sets on every connection
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::vector<char> buffer(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        for (int i = 0; i < kBuffersPerIteration; ++i) {
            if (!bench::sendAll(fd, buffer.data(), buffer.size())) {
                state.SkipWithError("send failed");
                close(fd);
                return;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * kBuffersPerIteration * state.range(0));
    close(fd);
}

// A round's buffers in one writev(), again after a partial one from where it stopped.
void BlockingWritevLoop(benchmark::State& state) {
    Sink sink;
    int fd = bench::connectToLoopback(sink.port());
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::vector<char> buffer(static_cast<size_t>(state.range(0)), 'x');
    std::vector<iovec> round(kBuffersPerIteration, iovec{buffer.data(), buffer.size()});
    for (auto _ : state) {
        std::vector<iovec> left = round;
        size_t first = 0;
        while (first < left.size()) {
            ssize_t sent = writev(fd, left.data() + first, int(left.size() - first));
            if (sent < 0) {
                state.SkipWithError("writev failed");
                close(fd);
                return;
            }
            for (auto taken = size_t(sent); taken > 0;) {
                const size_t step = std::min(taken, left[first].iov_len);
                left[first].iov_base = static_cast<char*>(left[first].iov_base) + step;
                left[first].iov_len -= step;
                taken -= step;
                first += left[first].iov_len == 0 ? 1 : 0;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * kBuffersPerIteration * state.range(0));
    close(fd);
}

}  // namespace

BENCHMARK(TcpSocketWrites)->Arg(64 * 1024)->Arg(200 * 1024)->UseRealTime();
BENCHMARK(TcpSocketWritesFromDelegateQueue)->Arg(64 * 1024)->Arg(200 * 1024)->UseRealTime();
BENCHMARK(BlockingSendLoop)->Arg(64 * 1024)->Arg(200 * 1024)->UseRealTime();
BENCHMARK(BlockingWritevLoop)->Arg(64 * 1024)->Arg(200 * 1024)->UseRealTime();
