#include "platform/web/DevToolsPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat::web {

namespace {

constexpr int kBrowserCommandFd = 3;  // the browser reads commands here
constexpr int kBrowserReplyFd = 4;    // and writes answers and events here
constexpr int kFirstFreeFd = 5;
// The reply pipe's size and the most the I/O thread reads at once: a screencast frame's message.
constexpr int kReadSize = 1 << 20;

// A close-on-exec descriptor numbered kFirstFreeFd or above, so that moving the pipes onto 3 and
// 4 in the child can never overwrite one with the other.
int raised(int fd) {
    if (fd >= kFirstFreeFd) {
        return fd;
    }
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeFd);
    ::close(fd);
    return moved;
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

DevToolsPipe::~DevToolsPipe() {
    close();
    closeBrowserEnds();
}

bool DevToolsPipe::open(std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) {
            *error = what + ": " + std::strerror(errno);
        }
        return false;
    };
    // Commands go on a socket: a write to a browser that has gone fails with EPIPE instead of
    // raising SIGPIPE (MSG_NOSIGNAL), and ours never blocks.
    int commands[2];
    int replies[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, commands) != 0) {
        return fail("cannot make the command socket");
    }
    if (pipe2(replies, O_CLOEXEC) != 0) {
        ::close(commands[0]);
        ::close(commands[1]);
        return fail("cannot make the reply pipe");
    }
    // Room for a whole screencast frame: the browser writes it in one go and the I/O thread reads
    // it in one wake-up (the frame is acknowledged sooner). The system's default stays otherwise.
    fcntl(replies[0], F_SETPIPE_SZ, kReadSize);
    for (int* fd : {&commands[0], &commands[1], &replies[0], &replies[1]}) {
        *fd = raised(*fd);
    }
    m_browserCommands = commands[0];
    m_browserReplies = replies[1];
    m_toBrowser = commands[1];
    m_fromBrowser = replies[0];
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0 || fcntl(m_toBrowser, F_SETFL, O_NONBLOCK) != 0) {
        closeBrowserEnds();
        closeFd(m_toBrowser);
        closeFd(m_fromBrowser);
        return fail("cannot make the browser's I/O event");
    }
    return true;
}

std::vector<std::pair<int, int>> DevToolsPipe::browserEnds() const {
    return {{m_browserCommands, kBrowserCommandFd}, {m_browserReplies, kBrowserReplyFd}};
}

void DevToolsPipe::closeBrowserEnds() {
    closeFd(m_browserCommands);
    closeFd(m_browserReplies);
}

void DevToolsPipe::start(MessageHandler message, std::function<void()> ended) {
    // It blocks in poll(): answers wake their callers, events reach the main queue, and what the
    // browser did not take at once is written as it can.
    m_reader = Thread(
        "plat.chromium",
        [this, message = std::move(message), ended = std::move(ended)] {
            ioLoop(message);
            {
                std::lock_guard lock(m_writeMutex);
                m_outbox.clear();
            }
            ended();
        },
        Thread::Counting::Uncounted);
}

bool DevToolsPipe::post(std::string text) {
    std::lock_guard lock(m_writeMutex);
    const bool queued = !m_outbox.empty();
    m_outbox += text;
    if (!queued && !flushOutbox()) {
        return false;  // the browser has gone: the I/O thread tells
    }
    const bool waits = !m_outbox.empty();
    if (waits) {
        wake();  // the I/O thread writes the rest
    }
    return waits;
}

bool DevToolsPipe::flushOutbox() {
    while (!m_outbox.empty()) {
        if (m_toBrowser < 0) {
            m_outbox.clear();
            return false;
        }
        ssize_t n = ::send(m_toBrowser, m_outbox.data(), m_outbox.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        if (n <= 0) {
            m_outbox.clear();
            return false;
        }
        m_outbox.erase(0, size_t(n));
    }
    return true;
}

void DevToolsPipe::wake() {
    if (m_wake < 0) {
        return;
    }
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(m_wake, &one, sizeof one);
}

void DevToolsPipe::ioLoop(const MessageHandler& message) {
    std::string buffer;
    std::vector<char> chunk(kReadSize);
    for (;;) {
        bool writes = false;
        {
            std::lock_guard lock(m_writeMutex);
            writes = !m_outbox.empty() && m_toBrowser >= 0;
        }
        pollfd ready[3] = {{m_fromBrowser, POLLIN, 0}, {m_wake, POLLIN, 0}, {writes ? m_toBrowser : -1, POLLOUT, 0}};
        int polled = ::poll(ready, 3, -1);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled < 0) {
            break;
        }
        if (ready[1].revents != 0) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t taken = ::read(m_wake, &count, sizeof count);
            if (m_closing) {
                break;
            }
        }
        if (ready[2].revents != 0) {
            std::lock_guard lock(m_writeMutex);
            flushOutbox();  // a browser that has gone also closes its answers: the read below ends
        }
        if (ready[0].revents == 0) {
            continue;
        }
        ssize_t n = ::read(m_fromBrowser, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        const size_t unread = buffer.size();  // no message ends before the new bytes
        buffer.append(chunk.data(), size_t(n));
        size_t start = 0;
        for (size_t end = buffer.find('\0', unread); end != std::string::npos; end = buffer.find('\0', start)) {
            message(std::string_view(buffer).substr(start, end - start));
            start = end + 1;
        }
        buffer.erase(0, start);
    }
}

size_t DevToolsPipe::unsentBytes() const {
    std::lock_guard lock(m_writeMutex);
    return m_outbox.size();
}

void DevToolsPipe::close() {
    m_closing = true;
    {
        std::lock_guard lock(m_writeMutex);
        wake();
    }
    m_reader.join();
    {
        std::lock_guard lock(m_writeMutex);
        m_outbox.clear();
        closeFd(m_toBrowser);
        closeFd(m_wake);
    }
    closeFd(m_fromBrowser);
}

}  // namespace plat::web
