#include "platform/web/ChromiumBrowser.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/web/BrowserMessage.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace plat::web {

namespace {

constexpr int kCommandFd = 3;  // the browser reads commands here
constexpr int kReplyFd = 4;    // and writes answers and events here
constexpr int kFirstFreeFd = 5;
// The reply pipe's size and the most the I/O thread reads at once: a screencast frame's message.
constexpr int kReadSize = 1 << 20;

const char* const kFlags[] = {
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    // Updates stay off, yet the browser still asks Google's update server for one component at its
    // start, and while that goes unanswered its network service wakes four times a second: the name
    // resolves to nothing here, so the request fails at once. No page needs that server.
    "--host-resolver-rules=MAP update.googleapis.com ~NOTFOUND",
    "--disable-sync",
    "--remote-debugging-pipe",
    "--hide-scrollbars",
    "--mute-audio",
    // A key scrolls the page at once: a smooth scroll drops the scroll of a key that comes as it
    // ends (End pressed as Space's glide stops did nothing).
    "--disable-smooth-scrolling",
    "--force-color-profile=srgb",
    // No page of its own: each page is one a view asked for, so no idle renderer waits beside them.
    "--no-startup-window",
    // No extensions, and so no checks for their updates.
    "--disable-extensions",
    // Every window would render its (never shown) address bar's popups in a renderer of their own.
    // At rest every process would wake every few seconds: to look for hung threads (HangWatcher,
    // the GPU process's too) and to hand freed memory back (PartitionAllocMemoryReclaimer, done on
    // memory pressure still). Half a minute after its start the browser would fill the databases of
    // its usage models (SegmentationPlatform), a few seconds of work for a browser UI no one sees.
    // In the background it would ask Google for the time (NetworkTimeServiceQuerying) and for its
    // page-load prediction models (OptimizationHints), and retry while unanswered; a web view needs
    // neither (certificates are checked against the system's clock).
    "--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup,EnableHangWatcher,EnableHangWatcherOnGpuProcess,"
    "PartitionAllocMemoryReclaimer,SegmentationPlatform,SegmentationPlatformUkmEngine,NetworkTimeServiceQuerying,"
    "OptimizationHints",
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

std::atomic<long> g_timeouts{0};

std::mutex g_sharedMutex;  // guards the app's browser

std::shared_ptr<ChromiumBrowser>& sharedBrowser() {
    // Never destroyed: the browser sees its pipe close as the process ends.
    static auto* browser = new std::shared_ptr<ChromiumBrowser>();
    return *browser;
}

constexpr const char* kNotRunning = "the browser is not running";
constexpr const char* kGone = ".gone";  // a closed browser's folder, renamed until it is removed

// The browser keeps its one-instance socket in a folder of its own in the system's temporary
// folder (the profile links to it), which only the browser's own close removes. Empty when unknown.
std::filesystem::path singletonFolderOf(const std::filesystem::path& profile) {
    std::error_code error;
    const std::filesystem::path socket = std::filesystem::read_symlink(profile / "SingletonSocket", error);
    const std::filesystem::path folder = socket.parent_path();
    if (error || socket.filename() != "SingletonSocket" ||
        folder.filename().string().rfind("org.chromium.Chromium.", 0) != 0) {
        return {};
    }
    return folder;
}

// Folders of browsers closed before (by this run or one that ended first) go, off this thread.
void removeClosedFolders() {
    std::error_code error;
    std::vector<std::filesystem::path> gone;
    for (const auto& entry : std::filesystem::directory_iterator(plat::paths::temporary(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("chromium-", 0) == 0 && name.size() > std::strlen(kGone) &&
            name.compare(name.size() - std::strlen(kGone), std::string::npos, kGone) == 0) {
            gone.push_back(entry.path());
        }
    }
    if (!gone.empty()) {
        DispatchQueue::global(DispatchQueue::Priority::Background).async([gone = std::move(gone)] {
            for (const auto& folder : gone) {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        });
    }
}

}  // namespace

std::shared_ptr<ChromiumBrowser> ChromiumBrowser::launch(std::string* error) {
    removeClosedFolders();
    std::shared_ptr<ChromiumBrowser> browser(new ChromiumBrowser());
    if (!browser->start(error)) {
        return nullptr;
    }
    return browser;
}

std::shared_ptr<ChromiumBrowser> ChromiumBrowser::shared(std::string* error) {
    std::shared_ptr<ChromiumBrowser> replaced;  // released after the lock
    std::lock_guard lock(g_sharedMutex);
    auto& browser = sharedBrowser();
    if (browser && browser->isRunning() && browser->folder().parent_path() == plat::paths::temporary()) {
        return browser;
    }
    replaced = std::exchange(browser, launch(error));
    return browser;
}

void ChromiumBrowser::closeShared() {
    std::shared_ptr<ChromiumBrowser> browser;
    {
        std::lock_guard lock(g_sharedMutex);
        browser = std::exchange(sharedBrowser(), nullptr);
    }
    if (browser) {
        browser->close();
    }
}

long ChromiumBrowser::timeoutCount() {
    return g_timeouts.load();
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

    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0 || fcntl(commands[1], F_SETFL, O_NONBLOCK) != 0) {
        ::close(commands[0]);
        ::close(replies[1]);
        ::close(commands[1]);
        ::close(replies[0]);
        return fail("cannot make the browser's I/O event");
    }
    ChildProcess::Options options;
    options.arguments.push_back("chromium");
    options.arguments.insert(options.arguments.end(), std::begin(kFlags), std::end(kFlags));
    options.arguments.push_back("--user-data-dir=" + profile.string());
    options.output = ChildProcess::Output::File;
    options.outputFile = m_folder / "chromium.log";
    options.ownProcessGroup = true;  // its renderers and helpers go with it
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
    // It blocks in poll(): answers wake their callers, events reach the main queue, and what the
    // browser did not take at once is written as it can.
    m_reader = Thread(
        "plat.chromium", [this] { ioLoop(); }, Thread::Counting::Uncounted);
    return true;
}

ChromiumBrowser::~ChromiumBrowser() {
    close();
}

void ChromiumBrowser::setEventHandler(const std::string& sessionId, EventHandler handler) {
    std::lock_guard lock(m_mutex);
    m_sessions[sessionId].handler = std::move(handler);
}

long ChromiumBrowser::write(const std::string& method, const plat::Value& params, const std::string& sessionId,
                            Answer answer, double timeout) {
    long id = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_pipeOpen) {
            return 0;
        }
        id = m_nextId++;
        auto pending = std::make_shared<Pending>();
        pending->method = method;
        pending->sessionId = sessionId;
        pending->answer = std::move(answer);
        if (pending->answer) {
            pending->timeout = watchAnswer(id, timeout, Clock::realNow() + timeout);
        }
        m_pending[id] = std::move(pending);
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
    post(std::move(text));
    return id;
}

plat::Value ChromiumBrowser::evaluateParams(const std::string& script) {
    plat::Value params(Json::objectValue);
    params["expression"] = script;
    params["returnByValue"] = true;
    return params;
}

void ChromiumBrowser::post(std::string text) {
    bool waits = false;
    {
        std::lock_guard lock(m_writeMutex);
        const bool queued = !m_outbox.empty();
        m_outbox += text;
        if (!queued && !flushOutbox()) {
            return;  // the browser has gone: the I/O thread tells
        }
        waits = !m_outbox.empty();
        if (waits) {
            wake();  // the I/O thread writes the rest
        }
    }
    if (waits) {
        checkAlive();
    }
}

bool ChromiumBrowser::flushOutbox() {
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

void ChromiumBrowser::wake() {
    if (m_wake < 0) {
        return;
    }
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(m_wake, &one, sizeof one);
}

void ChromiumBrowser::checkAlive() {
    {
        std::lock_guard lock(m_mutex);
        if (m_checkingAlive || !m_pipeOpen || m_closed) {
            return;
        }
        m_checkingAlive = true;
    }
    std::weak_ptr<ChromiumBrowser> weak = weak_from_this();
    ask(
        "Browser.getVersion", plat::Value(), "",
        [weak](std::optional<plat::Value> answer, const std::string& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            {
                std::lock_guard lock(self->m_mutex);
                self->m_checkingAlive = false;
            }
            if (!answer && error != kNotRunning) {
                self->endStalled();
            }
        },
        kStallTimeout);
}

void ChromiumBrowser::endStalled() {
    std::lock_guard lock(m_mutex);
    if (m_closed || !m_pipeOpen || m_stalled) {
        return;
    }
    m_stalled = true;
    plat::logDebug("chromium: the browser stopped answering; it is ended");
    if (m_process) {
        m_process->kill(SIGKILL);  // its pipes close: the I/O thread tells the end
    }
}

void ChromiumBrowser::send(const std::string& method, const plat::Value& params, const std::string& sessionId) {
    long id = write(method, params, sessionId);
    std::lock_guard lock(m_mutex);
    m_pending.erase(id);  // nobody waits for it; a late answer is dropped
}

long ChromiumBrowser::ask(const std::string& method, const plat::Value& params, const std::string& sessionId,
                          Answer answer, double timeout) {
    long id = write(method, params, sessionId, answer, timeout);
    if (id == 0) {
        DispatchQueue::main().async([answer] { answer(std::nullopt, kNotRunning); });
    }
    return id;
}

void ChromiumBrowser::abandon(long id) {
    std::lock_guard lock(m_mutex);
    m_pending.erase(id);
}

std::unique_ptr<DispatchTimer> ChromiumBrowser::watchAnswer(long id, double timeout, double realEnd) {
    std::weak_ptr<ChromiumBrowser> weak = weak_from_this();
    auto timer = std::make_unique<DispatchTimer>(
        DispatchQueue::main(), 0.0,
        [weak, id, realEnd] {
            if (auto self = weak.lock()) {
                self->answerTimedOut(id, realEnd);
            }
        },
        timeout);
    timer->start();
    return timer;
}

// On a manual clock the answer also has the same span of real time: a test that moves the clock
// far at once does not time out a page that answers in a few milliseconds.
void ChromiumBrowser::answerTimedOut(long id, double realEnd) {
    std::shared_ptr<Pending> pending;
    std::unique_ptr<DispatchTimer> fired;  // the timer running this, let go after the lock
    {
        std::lock_guard lock(m_mutex);
        auto found = m_pending.find(id);
        if (found == m_pending.end()) {
            return;
        }
        if (Clock::isManual() && Clock::realNow() < realEnd) {
            fired = std::exchange(found->second->timeout, watchAnswer(id, realEnd - Clock::realNow(), realEnd));
            return;
        }
        pending = found->second;
        fired = std::move(pending->timeout);
        m_pending.erase(found);
    }
    ++g_timeouts;
    plat::logDebug("chromium: " + pending->method + " timed out");
    checkAlive();  // the page may be slow, or the browser gone quiet
    pending->answer(std::nullopt, pending->method + " timed out");
}

void ChromiumBrowser::approve(const std::string& sessionId, const std::string& url) {
    std::lock_guard lock(m_mutex);
    m_sessions[sessionId].approved = url;
}

void ChromiumBrowser::answerPausedRequest(const std::string& sessionId, const plat::Value& requestId,
                                          const std::string& errorReason) {
    plat::Value answer(Json::objectValue);
    answer["requestId"] = requestId;
    if (errorReason.empty()) {
        send("Fetch.continueRequest", answer, sessionId);
    } else {
        answer["errorReason"] = errorReason;
        send("Fetch.failRequest", answer, sessionId);
    }
}

void ChromiumBrowser::closeSession(const std::string& sessionId) {
    std::lock_guard lock(m_mutex);
    m_sessions.erase(sessionId);
    std::erase_if(m_pending, [&](const auto& entry) { return entry.second->sessionId == sessionId; });
}

void ChromiumBrowser::ioLoop() {
    std::string buffer;
    std::vector<char> chunk(kReadSize);
    bool firstAnswer = true;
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
            std::lock_guard lock(m_mutex);
            if (m_closed) {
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
        // The browser answers once it holds its one instance: its profile (which a test's home
        // may take away before the browser is closed) links to the socket's folder by then.
        if (std::exchange(firstAnswer, false)) {
            m_singletonFolder = singletonFolderOf(m_folder / "profile");
        }
        size_t start = 0;
        for (size_t end = buffer.find('\0', unread); end != std::string::npos; end = buffer.find('\0', start)) {
            dispatch(std::string_view(buffer).substr(start, end - start));
            start = end + 1;
        }
        buffer.erase(0, start);
    }
    std::vector<Answer> unanswered;
    bool endedByItself = false;
    {
        std::lock_guard lock(m_mutex);
        m_pipeOpen = false;
        for (auto entry = m_pending.begin(); entry != m_pending.end();) {
            if (entry->second->answer) {
                unanswered.push_back(std::move(entry->second->answer));
                entry = m_pending.erase(entry);
            } else {
                ++entry;
            }
        }
        if (!m_closed) {
            endedByItself = true;
            if (m_process) {
                m_process->kill(SIGKILL);  // what it started goes with it
            }
        }
    }
    {
        std::lock_guard lock(m_writeMutex);
        m_outbox.clear();
    }
    std::weak_ptr<ChromiumBrowser> weak = weak_from_this();
    for (auto& answer : unanswered) {
        DispatchQueue::main().async([weak, answer = std::move(answer)] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            {
                std::lock_guard lock(self->m_mutex);
                if (self->m_closed) {
                    return;
                }
            }
            answer(std::nullopt, kNotRunning);
        });
    }
    if (endedByItself) {
        plat::logDebug(m_stalled ? "chromium: the browser was ended" : "chromium: the browser ended by itself");
        tellSessionsEnded();
    }
}

// After the failed answers: each session hears once that its page has gone.
void ChromiumBrowser::tellSessionsEnded() {
    std::weak_ptr<ChromiumBrowser> weak = weak_from_this();
    DispatchQueue::main().async([weak] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        std::vector<EventHandler> handlers;
        {
            std::lock_guard lock(self->m_mutex);
            if (self->m_closed) {
                return;
            }
            for (auto& [id, session] : self->m_sessions) {
                if (session.handler) {
                    handlers.push_back(std::exchange(session.handler, nullptr));
                }
            }
        }
        for (auto& handler : handlers) {
            handler(kBrowserEnded, plat::Value(Json::objectValue));
        }
    });
}

void ChromiumBrowser::dispatch(std::string_view text) {
    auto message = parseBrowserMessage(text);
    if (!message || !message->isObject()) {
        return;
    }
    std::weak_ptr<ChromiumBrowser> weak = weak_from_this();
    if (const plat::Value* id = plat::findMember(*message, "id"); id && id->isIntegral()) {
        std::shared_ptr<Pending> pending;
        std::unique_ptr<DispatchTimer> timeout;  // answered: it never falls due
        {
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
            pending = found->second;
            timeout = std::move(pending->timeout);
            m_pending.erase(found);
            if (!pending->answer) {
                return;  // sent without waiting, answered before send() forgot it
            }
        }
        // In order with the events: both go through the main queue as they are read.
        DispatchQueue::main().async([weak, pending] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            {
                std::lock_guard lock(self->m_mutex);
                if (self->m_closed ||
                    (!pending->sessionId.empty() && self->m_sessions.count(pending->sessionId) == 0)) {
                    return;
                }
            }
            pending->answer(pending->result, pending->error);
        });
        return;
    }
    const plat::Value* method = plat::findMember(*message, "method");
    if (!method || !method->isString()) {
        return;
    }
    std::string name = method->asString();
    std::string sessionId = message->get("sessionId", "").asString();
    if (name == kScreencastFrame) {
        acknowledgeFrame(*message);
        deliverFrame(sessionId, std::move(*message));
        return;
    }
    if (name == "Fetch.requestPaused") {
        takePausedRequest(sessionId, *message);
    } else if (name == "Page.javascriptDialogOpening") {
        answerDialog(sessionId, (*message)["params"]);
    }
    DispatchQueue::main().async(
        [weak, sessionId = std::move(sessionId), name = std::move(name), message = std::move(*message)] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            EventHandler handler;
            {
                std::lock_guard lock(self->m_mutex);
                auto session = self->m_sessions.find(sessionId);
                if (self->m_closed || session == self->m_sessions.end()) {
                    return;
                }
                handler = session->second.handler;
            }
            if (handler) {
                handler(name, message["params"]);
            }
        });
}

bool ChromiumBrowser::takePausedRequest(const std::string& sessionId, plat::Value& message) {
    plat::Value& params = message["params"];
    bool continueHere = false;
    {
        std::lock_guard lock(m_mutex);
        auto session = m_sessions.find(sessionId);
        if (session == m_sessions.end()) {
            return false;
        }
        auto& approved = session->second.approved;
        if (approved && *approved == params["request"]["url"].asString()) {
            approved.reset();
            continueHere = true;
        }
    }
    if (continueHere) {
        plat::Value answer(Json::objectValue);
        answer["requestId"] = params["requestId"];
        send("Fetch.continueRequest", answer, sessionId);
        params["continued"] = true;
    }
    return continueHere;
}

// Acknowledged as it is taken in, so the browser draws the next one meanwhile. Only the newest
// frame of a session goes on to its handler: one that a newer frame overtook while the main queue
// was busy is dropped there, so frames never pile up behind a busy main queue.
void ChromiumBrowser::deliverFrame(const std::string& sessionId, plat::Value message) {
    uint64_t number = 0;
    {
        std::lock_guard lock(m_mutex);
        auto session = m_sessions.find(sessionId);
        if (session == m_sessions.end()) {
            return;
        }
        number = ++session->second.framesTaken;
        session->second.newestFrame = std::move(message);
    }
    std::weak_ptr<ChromiumBrowser> weak = weak_from_this();
    DispatchQueue::main().async([weak, sessionId, number] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        EventHandler handler;
        plat::Value frame;
        {
            std::lock_guard lock(self->m_mutex);
            auto session = self->m_sessions.find(sessionId);
            if (self->m_closed || session == self->m_sessions.end() || number != session->second.framesTaken) {
                return;
            }
            handler = session->second.handler;
            frame = std::exchange(session->second.newestFrame, plat::Value());
        }
        if (handler) {
            handler(kScreencastFrame, frame["params"]);
        }
    });
}

// No dialog is shown: an alert is dismissed, confirm() and prompt() hear Cancel (false and null),
// and a page asking before it is left is left, as the person asked for a new page or the screen.
void ChromiumBrowser::answerDialog(const std::string& sessionId, const plat::Value& params) {
    plat::Value answer(Json::objectValue);
    const std::string type = params["type"].asString();
    answer["accept"] = type == "alert" || type == "beforeunload";
    send("Page.handleJavaScriptDialog", answer, sessionId);
}

void ChromiumBrowser::acknowledgeFrame(const plat::Value& message) {
    plat::Value ack(Json::objectValue);
    ack["sessionId"] = message["params"]["sessionId"];
    send("Page.screencastFrameAck", ack, message.get("sessionId", "").asString());
}

size_t ChromiumBrowser::unsentBytes() const {
    std::lock_guard lock(m_writeMutex);
    return m_outbox.size();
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
        if (m_process) {
            // Its profile is thrown away, so nothing is left to close gracefully: the whole group
            // goes at once, and the caller waits neither on the browser's own close nor its death.
            m_process->kill(SIGKILL);
        }
    }
    if (m_process) {
        // A browser takes a while to die (half a second on a busy machine): the reaper collects
        // it, nobody waits for it.
        m_process->release();
        m_process.reset();
    }
    {
        std::lock_guard lock(m_writeMutex);
        wake();
    }
    m_reader.join();
    {
        std::lock_guard lock(m_writeMutex);
        m_outbox.clear();
        if (m_toBrowser >= 0) {
            ::close(m_toBrowser);
            m_toBrowser = -1;
        }
        if (m_wake >= 0) {
            ::close(m_wake);
            m_wake = -1;
        }
    }
    if (m_fromBrowser >= 0) {
        ::close(m_fromBrowser);
        m_fromBrowser = -1;
    }
    if (!m_folder.empty()) {
        std::error_code ignored;
        if (m_singletonFolder.empty()) {
            m_singletonFolder = singletonFolderOf(m_folder / "profile");
        }
        if (!m_singletonFolder.empty()) {
            std::filesystem::remove_all(m_singletonFolder, ignored);
        }
        // The profile's many files would hold the caller (the app's quit): the folder is renamed
        // out of the way, and the next launch removes it.
        std::filesystem::path gone = m_folder;
        gone += kGone;
        std::filesystem::rename(m_folder, gone, ignored);
        if (ignored) {
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
}

}  // namespace plat::web
