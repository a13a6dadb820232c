#include "platform/web/ChromiumBrowser.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace plat::web {

namespace {

constexpr int kCommandFd = 3;  // the browser reads commands here
constexpr int kReplyFd = 4;    // and writes answers and events here
constexpr int kFirstFreeFd = 5;
constexpr auto kSlice = std::chrono::milliseconds(10);

const char* const kFlags[] = {
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--remote-debugging-pipe",
    "--hide-scrollbars",
    "--mute-audio",
    "--force-color-profile=srgb",
};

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

bool pastDeadline(double deadline, double realEnd) {
    return Clock::now() >= deadline || (Clock::isManual() && Clock::realNow() >= realEnd);
}

}  // namespace

std::shared_ptr<ChromiumBrowser> ChromiumBrowser::launch(std::string* error) {
    std::shared_ptr<ChromiumBrowser> browser(new ChromiumBrowser());
    if (!browser->start(error)) {
        return nullptr;
    }
    return browser;
}

bool ChromiumBrowser::start(std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) {
            *error = what + ": " + std::strerror(errno);
        }
        return false;
    };
    std::string pattern = (plat::paths::temporary() / "chromium-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        return fail("cannot make the browser folder");
    }
    m_folder = name.data();
    std::filesystem::path profile = m_folder / "profile";
    if (mkdir(profile.c_str(), 0700) != 0) {
        return fail("cannot make the browser profile");
    }

    int commands[2];
    int replies[2];
    if (pipe2(commands, O_CLOEXEC) != 0) {
        return fail("cannot make the command pipe");
    }
    if (pipe2(replies, O_CLOEXEC) != 0) {
        ::close(commands[0]);
        ::close(commands[1]);
        return fail("cannot make the reply pipe");
    }
    for (int* fd : {&commands[0], &commands[1], &replies[0], &replies[1]}) {
        *fd = raised(*fd);
    }

    m_stopReading = eventfd(0, EFD_CLOEXEC);
    if (m_stopReading < 0) {
        ::close(commands[0]);
        ::close(replies[1]);
        ::close(commands[1]);
        ::close(replies[0]);
        return fail("cannot make the reader's stop event");
    }
    ChildProcess::Options options;
    options.arguments.push_back("chromium");
    options.arguments.insert(options.arguments.end(), std::begin(kFlags), std::end(kFlags));
    options.arguments.push_back("--user-data-dir=" + profile.string());
    options.arguments.push_back("about:blank");
    options.output = ChildProcess::Output::File;
    options.outputFile = m_folder / "chromium.log";
    options.fds = {{commands[0], kCommandFd}, {replies[1], kReplyFd}};
    m_process = ChildProcess::start(options);
    int spawned = errno;
    ::close(commands[0]);
    ::close(replies[1]);
    m_toBrowser = commands[1];
    m_fromBrowser = replies[0];
    if (!m_process) {
        errno = spawned;
        return fail("cannot start chromium");
    }
    {
        std::lock_guard lock(m_mutex);
        m_pipeOpen = true;
    }
    // It blocks in poll(): answers wake their callers, events reach the main queue.
    m_reader = Thread(
        "plat.chromium", [this] { readLoop(); }, Thread::Counting::Uncounted);
    return true;
}

ChromiumBrowser::~ChromiumBrowser() {
    close();
}

void ChromiumBrowser::setEventHandler(EventHandler handler) {
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

long ChromiumBrowser::write(const std::string& method, const plat::Value& params, const std::string& sessionId) {
    long id = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_pipeOpen) {
            return 0;
        }
        id = m_nextId++;
        m_pending[id] = std::make_shared<Pending>();
    }
    plat::Value message(Json::objectValue);
    message["id"] = Json::Int64(id);
    message["method"] = method;
    message["params"] = params.isNull() ? plat::Value(Json::objectValue) : params;
    if (!sessionId.empty()) {
        message["sessionId"] = sessionId;
    }
    std::string text = plat::writeJson(message);
    text.push_back('\0');
    std::lock_guard lock(m_writeMutex);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(m_toBrowser, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            std::lock_guard guard(m_mutex);
            m_pending.erase(id);
            return 0;
        }
        done += size_t(n);
    }
    return id;
}

void ChromiumBrowser::send(const std::string& method, const plat::Value& params, const std::string& sessionId) {
    long id = write(method, params, sessionId);
    std::lock_guard lock(m_mutex);
    m_pending.erase(id);  // nobody waits for it; a late answer is dropped
}

std::optional<plat::Value> ChromiumBrowser::call(const std::string& method, const plat::Value& params,
                                                 const std::string& sessionId, std::string* error, double timeout) {
    long id = write(method, params, sessionId);
    std::unique_lock lock(m_mutex);
    auto found = m_pending.find(id);
    if (id == 0 || found == m_pending.end()) {
        if (error) {
            *error = "the browser is not running";
        }
        return std::nullopt;
    }
    auto pending = found->second;
    double deadline = Clock::now() + timeout;
    double realEnd = Clock::realNow() + timeout;
    while (!pending->answered && m_pipeOpen && !pastDeadline(deadline, realEnd)) {
        m_answered.wait_for(lock, kSlice);
    }
    m_pending.erase(id);
    if (!pending->answered) {
        if (error) {
            *error = m_pipeOpen ? method + " timed out" : "the browser is not running";
        }
        return std::nullopt;
    }
    if (!pending->result && error) {
        *error = pending->error;
    }
    return pending->result;
}

void ChromiumBrowser::readLoop() {
    std::string buffer;
    char chunk[65536];
    for (;;) {
        pollfd ready[2] = {{m_fromBrowser, POLLIN, 0}, {m_stopReading, POLLIN, 0}};
        int polled = ::poll(ready, 2, -1);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled < 0 || ready[1].revents != 0) {
            break;
        }
        ssize_t n = ::read(m_fromBrowser, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        buffer.append(chunk, size_t(n));
        size_t start = 0;
        for (size_t end; (end = buffer.find('\0', start)) != std::string::npos; start = end + 1) {
            dispatch(buffer.substr(start, end - start));
        }
        buffer.erase(0, start);
    }
    std::lock_guard lock(m_mutex);
    m_pipeOpen = false;
    m_answered.notify_all();
}

void ChromiumBrowser::dispatch(const std::string& text) {
    auto message = plat::parseJson(text, true);
    if (!message || !message->isObject()) {
        return;
    }
    if (const plat::Value* id = plat::findMember(*message, "id"); id && id->isIntegral()) {
        std::lock_guard lock(m_mutex);
        auto found = m_pending.find(long(id->asInt64()));
        if (found == m_pending.end()) {
            return;
        }
        if (const plat::Value* result = plat::findMember(*message, "result")) {
            found->second->result = *result;
        } else {
            found->second->error = (*message)["error"].get("message", "error").asString();
        }
        found->second->answered = true;
        m_answered.notify_all();
        return;
    }
    const plat::Value* method = plat::findMember(*message, "method");
    if (!method || !method->isString()) {
        return;
    }
    std::string name = method->asString();
    std::weak_ptr<ChromiumBrowser> weak = weak_from_this();
    if (name == kScreencastFrame) {
        // Acknowledged as it is taken in, so the browser draws the next one meanwhile. Only the
        // newest frame goes on to the handler: one that a newer frame overtook while the main
        // queue was busy is dropped there, so frames never pile up behind a busy main queue.
        acknowledgeFrame(*message);
        uint64_t number = 0;
        {
            std::lock_guard lock(m_mutex);
            number = ++m_framesTaken;
            m_newestFrame = std::move(*message);
        }
        DispatchQueue::main().async([weak, number] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            EventHandler handler;
            plat::Value frame;
            {
                std::lock_guard lock(self->m_mutex);
                if (number != self->m_framesTaken) {
                    return;
                }
                handler = self->m_handler;
                frame = std::move(self->m_newestFrame);
                self->m_newestFrame = plat::Value();
            }
            if (handler) {
                handler(kScreencastFrame, frame["params"]);
            }
        });
        return;
    }
    DispatchQueue::main().async([weak, name = std::move(name), message = std::move(*message)] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        EventHandler handler;
        {
            std::lock_guard lock(self->m_mutex);
            handler = self->m_handler;
        }
        if (handler) {
            handler(name, message["params"]);
        }
    });
}

void ChromiumBrowser::acknowledgeFrame(const plat::Value& message) {
    plat::Value ack(Json::objectValue);
    ack["sessionId"] = message["params"]["sessionId"];
    send("Page.screencastFrameAck", ack, message.get("sessionId", "").asString());
}

bool ChromiumBrowser::isRunning() const {
    std::lock_guard lock(m_mutex);
    return m_pipeOpen && !m_closed;
}

void ChromiumBrowser::close() {
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            return;
        }
        m_closed = true;
    }
    if (m_process) {
        send("Browser.close");
        // Given real time to close even while a manual clock stands still.
        if (!m_process->waitRealTime(kCloseGrace)) {
            plat::log("chromium did not close; killing it");
            m_process->kill(SIGKILL);
            m_process->waitRealTime(-1);
        }
        m_process.reset();
    }
    {
        // The reader thread writes too (frame acknowledgements).
        std::lock_guard lock(m_writeMutex);
        if (m_toBrowser >= 0) {
            ::close(m_toBrowser);
            m_toBrowser = -1;
        }
    }
    if (m_stopReading >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(m_stopReading, &one, sizeof one);
    }
    m_reader.join();
    if (m_stopReading >= 0) {
        ::close(m_stopReading);
        m_stopReading = -1;
    }
    if (m_fromBrowser >= 0) {
        ::close(m_fromBrowser);
        m_fromBrowser = -1;
    }
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

}  // namespace plat::web
