#pragma once
// One headless Chromium, driven only over its DevTools pipe (never a debugging port another local
// process could reach). The browser runs from a private folder under the app's temporary folder
// (mode 0700) that holds its profile and its output; close() ends it and removes the folder. The
// app shares one (shared()), each web view in a page session of its own. It saves no download: a
// response it would save is refused, and the page hears Page.downloadWillBegin.
//
// Messages are NUL-terminated JSON. One I/O thread takes them in: events go to their session's
// handler on the main queue in arrival order, so they are never delivered inside a call, and so do
// the answers to ask(), in order with the events. Screencast frames are acknowledged here as they
// are taken in (the browser draws the next one meanwhile); a frame that a newer one of its session
// overtakes before the main queue gets to it is dropped, so frames never pile up behind a busy
// main queue. A page asking before it is left is answered here as it asks, so the page goes on
// whoever waits on the main queue; its alert, confirm and prompt go to its session's handler.
//
// The browser is a child the app outlives. Commands go out on a socket that never raises SIGPIPE
// and never blocks: what the browser does not read now waits in an outbox the I/O thread writes
// when it can. A browser that ends, or that leaves its outbox unread or a question to itself
// unanswered for kStallTimeout, is ended here; every session then hears kBrowserEnded once, on
// the main queue, and shared() starts another at its next use.
//
// Nothing here waits for the browser: a command is sent, and its answer handled on the main queue
// when it comes (ask()). A navigation the app approved is continued here as it pauses. Answers
// time out on plat::Clock (on a manual clock, also after the same span of real time, as a test
// may move that clock far at once); an answer cancels its time-out, so none falls due at rest.
// Time-outs are counted.
//
// The pieces: BrowserProcess (the process and its folder), DevToolsPipe (the connection and its
// I/O thread), AnswerTable (questions and their time-outs), SessionRouter (events, answers and
// frames to their sessions), FetchPolicy and DialogPolicy (what is answered on the I/O thread).
// Stall detection is here, where the pipe and the table meet.

#include "platform/foundation/Value.h"
#include "platform/web/AnswerTable.h"
#include "platform/web/BrowserProcess.h"
#include "platform/web/DevToolsPipe.h"
#include "platform/web/FetchPolicy.h"
#include "platform/web/SessionRouter.h"

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace plat::web {

class ChromiumBrowser : public std::enable_shared_from_this<ChromiumBrowser> {
public:
    using EventHandler = SessionRouter::EventHandler;
    static constexpr double kCallTimeout = 5.0;
    // Starting a browser and its first page takes longer on a busy machine.
    static constexpr double kStartTimeout = 30.0;
    static constexpr const char* kScreencastFrame = SessionRouter::kScreencastFrame;
    // Told once to every session when the browser ended by itself or stopped answering.
    static constexpr const char* kBrowserEnded = "ChromiumBrowser.ended";
    // How long the browser may leave commands unread, or a question to itself unanswered.
    static constexpr double kStallTimeout = 8.0;

    // The answer's result, or nothing and why.
    using Answer = AnswerTable::Answer;

    // Nothing when the browser cannot be started; `error` says why.
    static std::shared_ptr<ChromiumBrowser> launch(std::string* error = nullptr);
    // The app's browser, started at the first use, and again once it has ended or the app's
    // temporary folder is another.
    static std::shared_ptr<ChromiumBrowser> shared(std::string* error = nullptr);
    // Closes the app's browser (the app's end); a later shared() starts another.
    static void closeShared();
    // Calls and answers that timed out so far, in every browser.
    static long timeoutCount();
    ~ChromiumBrowser();
    ChromiumBrowser(const ChromiumBrowser&) = delete;
    ChromiumBrowser& operator=(const ChromiumBrowser&) = delete;

    // Events of one session ("": the browser's own); the handler runs on the main queue. A null
    // handler drops the session's events, those already on their way too.
    void setEventHandler(const std::string& sessionId, EventHandler handler);

    // Sends without waiting: the answer runs on the main queue, in order with the events (nothing
    // runs after closeSession() or close()).
    // Returns the command's id (0 when it could not be sent).
    long ask(const std::string& method, const plat::Value& params, const std::string& sessionId, Answer answer,
             double timeout = kCallTimeout);
    // The answer to ask() `id` is no longer wanted (the browser may never give it): nothing runs.
    void abandon(long id);
    // Sends without waiting for the answer.
    void send(const std::string& method, const plat::Value& params = plat::Value(), const std::string& sessionId = "");

    // The next paused document request of the session for exactly this URL is continued on the
    // reader thread; its Fetch.requestPaused event still comes, with "continued" set.
    void approve(const std::string& sessionId, const std::string& url);
    // Answers a paused request (continued, or failed with `errorReason`).
    void answerPausedRequest(const std::string& sessionId, const plat::Value& requestId,
                             const std::string& errorReason = "");
    // Forgets the session: its handler and the answers it waits for.
    void closeSession(const std::string& sessionId);

    // Kills the browser with its process group, without waiting for it to die (the reaper collects
    // it); its folder is renamed out of the way, for the next launch to remove.
    void close();
    bool isRunning() const;
    // Why the browser is no longer running ("" while it runs): that it ended, or why it could not
    // start its page sandbox.
    std::string endReason() const;
    // Runtime.evaluate's parameters for `script`, its answer by value.
    static plat::Value evaluateParams(const std::string& script);
    // navigator.userAgent as its pages answer it, once one has ("" until then). Main thread.
    const std::string& pageUserAgent() const { return m_pageUserAgent; }
    void setPageUserAgent(std::string agent) { m_pageUserAgent = std::move(agent); }
    // Bytes of commands the browser has not taken yet.
    size_t unsentBytes() const;
    pid_t pid() const { return m_process.pid(); }
    const std::filesystem::path& folder() const { return m_process.folder(); }

private:
    ChromiumBrowser() = default;
    bool start(std::string* error);
    // An answer waited for (`answer` set) times out after `timeout` seconds.
    long write(const std::string& method, const plat::Value& params, const std::string& sessionId,
               Answer answer = nullptr, double timeout = kCallTimeout);
    // Something waits on the browser: unless a check runs already, it is asked a question only it
    // answers, and ended when that stays unanswered for kStallTimeout.
    void checkAlive();
    // The browser stopped answering: it is killed, and its end is told as if it had ended itself.
    void endStalled();
    // On the I/O thread, once the browser's pipe has closed.
    void ended();
    void dispatch(std::string_view text);
    void acknowledgeFrame(const plat::Value& message);

    BrowserProcess m_process;  // killed under m_mutex until closed
    DevToolsPipe m_pipe;
    std::shared_ptr<AnswerTable> m_answers = AnswerTable::create();
    std::shared_ptr<SessionRouter> m_router = SessionRouter::create();
    FetchPolicy m_fetch;
    bool m_answeredOnce = false;  // I/O thread
    mutable std::mutex m_mutex;   // guards what follows
    bool m_closed = false;
    bool m_checkingAlive = false;
    bool m_stalled = false;  // ended here for not answering
    std::string m_endReason;
    std::string m_pageUserAgent;  // main thread
};

}  // namespace plat::web
