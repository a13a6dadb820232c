/*
 * Starts a Chromium child, writes commands to it as JSON and sorts what comes back. A command is
 * entered in the answer table, then posted to the pipe; the I/O thread hands each incoming message
 * to dispatch(), which matches it to a waiting answer or passes it on as an event, both through
 * the router. When the pipe closes, ended() fails the answers still waiting and, unless close()
 * came first, tells the sessions. m_mutex guards the state that close(), ended() and the stall
 * check share, so that a browser already let go is not killed again.
 */
#include "platform/web/ChromiumBrowser.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/web/BrowserMessage.h"
#include "platform/web/DialogPolicy.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace plat::web {

namespace {

std::mutex g_sharedMutex;  // guards the app's browser

// Callers hold g_sharedMutex for as long as they use the returned reference.
std::shared_ptr<ChromiumBrowser>& sharedBrowser() {
    // Never destroyed: the browser sees its pipe close as the process ends.
    static auto* browser = new std::shared_ptr<ChromiumBrowser>();
    return *browser;
}

// Also a marker: checkAlive() compares an answer's error with this text to tell an ended browser
// from a silent one.
constexpr const char* kNotRunning = "the browser is not running";
constexpr const char* kNoSandbox = "its page sandbox cannot start here: ";

}  // namespace

std::shared_ptr<ChromiumBrowser> ChromiumBrowser::launch(std::string* error) {
    BrowserProcess::removeClosedFolders();
    // Owned by a shared_ptr before start() runs, because start() calls weak_from_this(). On
    // failure the destructor's close() undoes whatever had been set up.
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
    // A running browser is still replaced when the temporary folder has changed, since its own
    // folder then lies under the old one.
    if (browser && browser->isRunning() && browser->folder().parent_path() == plat::paths::temporary()) {
        return browser;
    }
    // The launch happens under the lock, so two callers at once get the same browser. A failed
    // launch stores null, and the next call tries again.
    replaced = std::exchange(browser, launch(error));
    return browser;
}

void ChromiumBrowser::closeShared() {
    std::shared_ptr<ChromiumBrowser> browser;
    {
        std::lock_guard lock(g_sharedMutex);
        // Taken out under the lock but closed after it, so shared() is not held up. The explicit
        // close() matters because web views may still hold the pointer.
        browser = std::exchange(sharedBrowser(), nullptr);
    }
    if (browser) {
        browser->close();
    }
}

long ChromiumBrowser::timeoutCount() {
    return AnswerTable::timeoutCount();
}

bool ChromiumBrowser::start(std::string* error) {
    if (!m_process.makeFolder(error) || !m_pipe.open(error)) {
        return false;
    }
    const bool started = m_process.start(m_pipe.browserEnds());
    // Saved at once: closing the browser's ends of the pipe may overwrite errno before the message
    // is built.
    const int spawned = errno;
    // Closed whether or not the start worked. A copy left open here would keep the connection from
    // reading as closed when the browser dies, and ended() would not run.
    m_pipe.closeBrowserEnds();
    if (!started) {
        if (error) {
            *error = std::string("cannot start chromium: ") + std::strerror(spawned);
        }
        return false;
    }
    // Held weakly: the table belongs to the browser, so a strong pointer in its callback would
    // form a cycle and keep the browser from being destroyed.
    std::weak_ptr<ChromiumBrowser> weak = weak_from_this();
    m_answers->setTimedOut([weak] {
        if (auto self = weak.lock()) {
            self->checkAlive();
        }
    });
    // Opened before the I/O thread starts; opened later, it could undo the close that ended()
    // makes when a browser dies at once.
    m_answers->open();
    m_pipe.start([this](std::string_view message) { dispatch(message); }, [this] { ended(); });
    // Ahead of any page: a response the browser would save is refused (its page hears of it).
    plat::Value downloads(Json::objectValue);
    downloads["behavior"] = "deny";
    send("Browser.setDownloadBehavior", downloads);
    return true;
}

ChromiumBrowser::~ChromiumBrowser() {
    close();
}

void ChromiumBrowser::setEventHandler(const std::string& sessionId, EventHandler handler) {
    m_router->setHandler(sessionId, std::move(handler));
}

long ChromiumBrowser::write(const std::string& method, const plat::Value& params, const std::string& sessionId,
                            Answer answer, double timeout) {
    // Entered before the text is posted, so even an immediate answer finds its entry. An id of 0
    // means nothing was entered, and nothing is sent.
    const long id = m_answers->add(method, sessionId, std::move(answer), timeout);
    if (id == 0) {
        return 0;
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
    // May lead into checkAlive(), which locks m_mutex, so write() must not be called with that
    // mutex held.
    if (m_pipe.post(std::move(text))) {
        checkAlive();  // the browser left some of it unread
    }
    return id;
}

plat::Value ChromiumBrowser::evaluateParams(const std::string& script) {
    plat::Value params(Json::objectValue);
    params["expression"] = script;
    // Asks for the value itself; without it an object would come back as a handle into the page.
    params["returnByValue"] = true;
    return params;
}

void ChromiumBrowser::checkAlive() {
    {
        std::lock_guard lock(m_mutex);
        if (m_checkingAlive || !m_answers->isOpen() || m_closed) {
            return;
        }
        // Set before the question goes out: if ask() finds the pipe backed up, write() calls
        // checkAlive() again, and this flag ends that second call.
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
            // A timed-out ask with the default 5 s starts this check, which waits 8 s more, so a
            // silent browser is killed about 13 s after the first question.
            if (!answer && error != kNotRunning) {
                self->endStalled();
            }
        },
        kStallTimeout);
}

void ChromiumBrowser::endStalled() {
    std::lock_guard lock(m_mutex);
    if (m_closed || !m_answers->isOpen() || m_stalled) {
        return;
    }
    m_stalled = true;
    plat::logDebug("chromium: the browser stopped answering; it is ended");
    m_process.kill();  // its pipes close: the I/O thread tells the end
}

void ChromiumBrowser::send(const std::string& method, const plat::Value& params, const std::string& sessionId) {
    write(method, params, sessionId);  // nobody waits for it; a late answer is dropped
}

long ChromiumBrowser::ask(const std::string& method, const plat::Value& params, const std::string& sessionId,
                          Answer answer, double timeout) {
    // The answer is passed as a copy because it is still needed when write() returns 0; it then
    // runs from the main queue, not inside this call.
    long id = write(method, params, sessionId, answer, timeout);
    if (id == 0) {
        DispatchQueue::main().async([answer] { answer(std::nullopt, kNotRunning); });
    }
    return id;
}

void ChromiumBrowser::abandon(long id) {
    m_answers->forget(id);
}

void ChromiumBrowser::approve(const std::string& sessionId, const std::string& url) {
    m_fetch.approve(sessionId, url);
}

void ChromiumBrowser::answerPausedRequest(const std::string& sessionId, const plat::Value& requestId,
                                          const std::string& errorReason) {
    auto [method, params] = FetchPolicy::answer(requestId, errorReason);
    send(method, params, sessionId);
}

void ChromiumBrowser::closeSession(const std::string& sessionId) {
    m_router->forget(sessionId);
    m_answers->forgetSession(sessionId);
    m_fetch.forget(sessionId);
}

void ChromiumBrowser::ended() {
    // Closing the table first makes isRunning() false before anyone is told of the end.
    std::vector<Answer> unanswered = m_answers->close();
    bool endedByItself = false;
    {
        std::lock_guard lock(m_mutex);
        // After close() the process has been killed and may be released, so it is left alone here,
        // and the sessions are not told.
        if (!m_closed) {
            endedByItself = true;
            m_process.kill();  // what it started goes with it
        }
    }
    // A browser that cannot sandbox its pages here ends at its start: what waited hears why.
    std::string why = kNotRunning;
    if (const std::string failure = endedByItself ? m_process.sandboxFailure() : ""; !failure.empty()) {
        why = std::string(kNoSandbox) + failure;
        plat::logOnce("chromium: " + why);
    } else if (endedByItself) {
        plat::logDebug(m_stalled ? "chromium: the browser was ended" : "chromium: the browser ended by itself");
    }
    {
        std::lock_guard lock(m_mutex);
        m_endReason = why;
    }
    for (auto& answer : unanswered) {
        m_router->runFor("", [answer = std::move(answer), why] { answer(std::nullopt, why); });
    }
    if (endedByItself) {
        // After the failed answers: each session hears once that its page has gone.
        m_router->tellEveryone(kBrowserEnded);
    }
}

void ChromiumBrowser::dispatch(std::string_view text) {
    // The browser answers once it holds its one instance.
    if (!std::exchange(m_answeredOnce, true)) {
        m_process.noteAnswered();
    }
    auto message = parseBrowserMessage(text);
    if (!message || !message->isObject()) {
        return;
    }
    if (const plat::Value* id = plat::findMember(*message, "id"); id && id->isIntegral()) {
        // An id with no waiting entry, such as one abandoned or timed out, yields nothing and the
        // message is dropped.
        if (auto pending = m_answers->answered(long(id->asInt64()), *message)) {
            m_router->runFor(pending->sessionId, [pending] { pending->answer(pending->result, pending->error); });
        }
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
        m_router->deliverFrame(sessionId, std::move(*message));
        return;
    }
    if (name == FetchPolicy::kRequestPaused) {
        // A reference into the message, so the "continued" mark set below travels with the event
        // to the session's handler, which can see that the request was already answered.
        plat::Value& params = (*message)["params"];
        if (m_fetch.continuesHere(sessionId, params)) {
            answerPausedRequest(sessionId, params["requestId"]);
            params["continued"] = true;
        }
    } else if (name == DialogPolicy::kOpening && DialogPolicy::answersHere((*message)["params"])) {
        send(DialogPolicy::kAnswer, DialogPolicy::answerTo((*message)["params"]), sessionId);
    }
    m_router->deliver(sessionId, name, std::move(*message));
}

// Acknowledged as it is taken in, so the browser draws the next one meanwhile.
void ChromiumBrowser::acknowledgeFrame(const plat::Value& message) {
    plat::Value ack(Json::objectValue);
    // Two different ids: the one inside params is the frame's number, which the browser wants
    // back; the outer one names the page session the reply goes to.
    ack["sessionId"] = message["params"]["sessionId"];
    send("Page.screencastFrameAck", ack, message.get("sessionId", "").asString());
}

std::string ChromiumBrowser::endReason() const {
    std::lock_guard lock(m_mutex);
    return m_endReason;
}

size_t ChromiumBrowser::unsentBytes() const {
    return m_pipe.unsentBytes();
}

bool ChromiumBrowser::isRunning() const {
    std::lock_guard lock(m_mutex);
    return m_answers->isOpen() && !m_closed;
}

void ChromiumBrowser::close() {
    {
        std::lock_guard lock(m_mutex);
        // Lets the destructor follow an explicit close() without repeating the teardown.
        if (m_closed) {
            return;
        }
        m_closed = true;
        // Its profile is thrown away, so nothing is left to close gracefully: the whole group goes
        // at once, and the caller waits neither on the browser's own close nor its death.
        m_process.kill();
    }
    m_router->close();
    // A browser takes a while to die (half a second on a busy machine): the reaper collects it,
    // nobody waits for it.
    m_process.release();
    // Outside the lock, since ended() takes m_mutex on the I/O thread when the pipe closes.
    m_pipe.close();
    m_process.removeFolder();
}

}  // namespace plat::web
