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
#include <utility>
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
    // Every window would render its (never shown) address bar's popups in a renderer of their own.
    "--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup",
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

std::atomic<long> g_timeouts{0};

std::mutex g_sharedMutex;  // guards the app's browser

std::shared_ptr<ChromiumBrowser>& sharedBrowser() {
    // Never destroyed: the browser sees its pipe close as the process ends.
    static auto* browser = new std::shared_ptr<ChromiumBrowser>();
    return *browser;
}

constexpr const char* kNotRunning = "the browser is not running";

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

}  // namespace

std::shared_ptr<ChromiumBrowser> ChromiumBrowser::launch(std::string* error) {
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
    // It blocks in poll(): answers wake their callers, events reach the main queue.
    m_reader = Thread(
        "plat.chromium", [this] { readLoop(); }, Thread::Counting::Uncounted);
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
                            Answer answer) {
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
    std::lock_guard lock(m_writeMutex);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = m_toBrowser < 0 ? -1 : ::write(m_toBrowser, text.data() + done, text.size() - done);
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
    return wait(write(method, params, sessionId), method, sessionId, error, timeout, false);
}

std::optional<plat::Value> ChromiumBrowser::callUnlessHeld(const std::string& method, const plat::Value& params,
                                                           const std::string& sessionId, std::string* error,
                                                           double timeout) {
    if (holdsRequest(sessionId)) {
        if (error) {
            *error = "held";
        }
        return std::nullopt;
    }
    return wait(write(method, params, sessionId), method, sessionId, error, timeout, true);
}

std::optional<plat::Value> ChromiumBrowser::wait(long id, const std::string& method, const std::string& sessionId,
                                                 std::string* error, double timeout, bool givesWayToHeld) {
    std::unique_lock lock(m_mutex);
    auto found = m_pending.find(id);
    if (id == 0 || found == m_pending.end()) {
        if (error) {
            *error = kNotRunning;
        }
        return std::nullopt;
    }
    auto pending = found->second;
    auto held = [&] {
        auto session = m_sessions.find(sessionId);
        return givesWayToHeld && session != m_sessions.end() && !session->second.held.empty();
    };
    double deadline = Clock::now() + timeout;
    double realEnd = Clock::realNow() + timeout;
    while (!pending->answered && m_pipeOpen && !held() && !pastDeadline(deadline, realEnd)) {
        m_answered.wait_for(lock, kSlice);
    }
    m_pending.erase(id);
    if (!pending->answered) {
        std::string why = held() ? "held" : m_pipeOpen ? method + " timed out" : kNotRunning;
        if (m_pipeOpen && !held()) {
            ++g_timeouts;
        }
        if (error) {
            *error = why;
        }
        return std::nullopt;
    }
    if (!pending->result && error) {
        *error = pending->error;
    }
    return pending->result;
}

long ChromiumBrowser::ask(const std::string& method, const plat::Value& params, const std::string& sessionId,
                          Answer answer, double timeout) {
    long id = write(method, params, sessionId, answer);
    if (id == 0) {
        DispatchQueue::main().async([answer] { answer(std::nullopt, kNotRunning); });
        return 0;
    }
    watchAnswer(id, timeout, Clock::realNow() + timeout);
    return id;
}

void ChromiumBrowser::abandon(long id) {
    std::lock_guard lock(m_mutex);
    m_pending.erase(id);
}

// On a manual clock the answer also has the same span of real time: a test that moves the clock
// far at once does not time out a page that answers in a few milliseconds.
void ChromiumBrowser::watchAnswer(long id, double timeout, double realEnd) {
    std::weak_ptr<ChromiumBrowser> weak = weak_from_this();
    DispatchQueue::main().after(timeout, [weak, id, realEnd] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        std::shared_ptr<Pending> pending;
        {
            std::lock_guard lock(self->m_mutex);
            auto found = self->m_pending.find(id);
            if (found == self->m_pending.end()) {
                return;
            }
            if (Clock::isManual() && Clock::realNow() < realEnd) {
                self->watchAnswer(id, realEnd - Clock::realNow(), realEnd);
                return;
            }
            pending = found->second;
            self->m_pending.erase(found);
        }
        ++g_timeouts;
        plat::log("chromium: " + pending->method + " timed out");
        pending->answer(std::nullopt, pending->method + " timed out");
    });
}

void ChromiumBrowser::approve(const std::string& sessionId, const std::string& url) {
    std::lock_guard lock(m_mutex);
    m_sessions[sessionId].approved = url;
}

void ChromiumBrowser::answerPausedRequest(const std::string& sessionId, const plat::Value& requestId,
                                          const std::string& errorReason) {
    {
        std::lock_guard lock(m_mutex);
        if (auto session = m_sessions.find(sessionId); session != m_sessions.end()) {
            session->second.held.erase(requestId.asString());
        }
    }
    plat::Value answer(Json::objectValue);
    answer["requestId"] = requestId;
    if (errorReason.empty()) {
        send("Fetch.continueRequest", answer, sessionId);
    } else {
        answer["errorReason"] = errorReason;
        send("Fetch.failRequest", answer, sessionId);
    }
}

bool ChromiumBrowser::holdsRequest(const std::string& sessionId) const {
    std::lock_guard lock(m_mutex);
    auto session = m_sessions.find(sessionId);
    return session != m_sessions.end() && !session->second.held.empty();
}

void ChromiumBrowser::closeSession(const std::string& sessionId) {
    std::lock_guard lock(m_mutex);
    m_sessions.erase(sessionId);
    std::erase_if(m_pending, [&](const auto& entry) { return entry.second->sessionId == sessionId; });
}

void ChromiumBrowser::readLoop() {
    std::string buffer;
    char chunk[65536];
    bool firstAnswer = true;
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
        // The browser answers once it holds its one instance: its profile (which a test's home
        // may take away before the browser is closed) links to the socket's folder by then.
        if (std::exchange(firstAnswer, false)) {
            m_singletonFolder = singletonFolderOf(m_folder / "profile");
        }
        size_t start = 0;
        for (size_t end; (end = buffer.find('\0', start)) != std::string::npos; start = end + 1) {
            dispatch(buffer.substr(start, end - start));
        }
        buffer.erase(0, start);
    }
    std::vector<Answer> unanswered;
    {
        std::lock_guard lock(m_mutex);
        m_pipeOpen = false;
        m_answered.notify_all();
        for (auto entry = m_pending.begin(); entry != m_pending.end();) {
            if (entry->second->answer) {
                unanswered.push_back(std::move(entry->second->answer));
                entry = m_pending.erase(entry);
            } else {
                ++entry;
            }
        }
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
}

void ChromiumBrowser::dispatch(const std::string& text) {
    auto message = plat::parseJson(text, true);
    if (!message || !message->isObject()) {
        return;
    }
    std::weak_ptr<ChromiumBrowser> weak = weak_from_this();
    if (const plat::Value* id = plat::findMember(*message, "id"); id && id->isIntegral()) {
        std::shared_ptr<Pending> pending;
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
            found->second->answered = true;
            m_answered.notify_all();
            if (!found->second->answer) {
                return;
            }
            pending = found->second;
            m_pending.erase(found);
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
        } else {
            session->second.held.insert(params["requestId"].asString());
            m_answered.notify_all();  // a wait that gives way to it ends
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
        // Its profile is thrown away with the folder, so nothing is left to close gracefully:
        // the whole group goes at once and the caller does not wait on the browser's own close.
        m_process->kill(SIGKILL);
        m_process->waitRealTime(-1);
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
        if (m_singletonFolder.empty()) {
            m_singletonFolder = singletonFolderOf(m_folder / "profile");
        }
        if (!m_singletonFolder.empty()) {
            std::filesystem::remove_all(m_singletonFolder, ignored);
        }
        std::filesystem::remove_all(m_folder, ignored);
    }
}

}  // namespace plat::web
