/*
 * Holds each waiting question under its id until an answer, a time-out, a forget or close() takes
 * it out. All of these go through one mutex, so whichever comes first gets the question and the
 * others find nothing. Callbacks run, or are handed back to the caller, outside the lock. The
 * count of time-outs is one atomic shared by all tables.
 */
#include "platform/web/AnswerTable.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Log.h"

#include <atomic>
#include <utility>

namespace plat::web {

namespace {

std::atomic<long> g_answerTimeouts{0};

}  // namespace

long AnswerTable::timeoutCount() {
    return g_answerTimeouts.load();
}

void AnswerTable::open() {
    std::lock_guard lock(m_mutex);
    m_open = true;
}

bool AnswerTable::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_open;
}

long AnswerTable::add(const std::string& method, const std::string& sessionId, Answer answer, double timeout) {
    std::lock_guard lock(m_mutex);
    if (!m_open) {
        return 0;
    }
    // Ids start at 1, which leaves 0 free to mean closed. A command without an answer uses up an
    // id too but is not stored, so answered() returns null for its reply.
    const long id = m_nextId++;
    if (answer) {
        auto pending = std::make_shared<Pending>();
        pending->method = method;
        pending->sessionId = sessionId;
        pending->answer = std::move(answer);
        // The timer starts before the question is in the map. Should it fire on another thread
        // right away, timedOut() waits for the mutex held here and then finds the entry.
        pending->timeout = watch(id, timeout, Clock::realNow() + timeout);
        m_pending[id] = std::move(pending);
    }
    return id;
}

void AnswerTable::forget(long id) {
    std::lock_guard lock(m_mutex);
    m_pending.erase(id);
}

void AnswerTable::forgetSession(const std::string& sessionId) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_pending, [&](const auto& entry) { return entry.second->sessionId == sessionId; });
}

std::shared_ptr<AnswerTable::Pending> AnswerTable::answered(long id, const plat::Value& message) {
    // Declared before the lock guard, so it is destroyed after the mutex is released.
    std::unique_ptr<DispatchTimer> timeout;  // answered: it never falls due
    std::lock_guard lock(m_mutex);
    auto found = m_pending.find(id);
    if (found == m_pending.end()) {
        return nullptr;
    }
    std::shared_ptr<Pending> pending = found->second;
    // A "result" member decides for success. Otherwise the error's message is kept, and result
    // stays empty to tell the two apart.
    if (const plat::Value* result = plat::findMember(message, "result")) {
        pending->result = *result;
    } else {
        pending->error = message["error"].get("message", "error").asString();
    }
    timeout = std::move(pending->timeout);
    m_pending.erase(found);
    return pending;
}

std::vector<AnswerTable::Answer> AnswerTable::close() {
    std::map<long, std::shared_ptr<Pending>> closed;  // their time-outs go after the lock
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
        // The swap empties the table in one step, so a timer that fires from now on finds no entry
        // and returns.
        closed.swap(m_pending);
    }
    std::vector<Answer> unanswered;
    for (auto& [id, pending] : closed) {
        unanswered.push_back(std::move(pending->answer));
    }
    return unanswered;
}

std::unique_ptr<DispatchTimer> AnswerTable::watch(long id, double timeout, double realEnd) {
    // The table owns the question, which owns the timer. A shared pointer in the timer's closure
    // would close that circle and keep the table alive.
    std::weak_ptr<AnswerTable> weak = weak_from_this();
    auto timer = std::make_unique<DispatchTimer>(
        DispatchQueue::main(), 0.0,
        [weak, id, realEnd] {
            if (auto self = weak.lock()) {
                self->timedOut(id, realEnd);
            }
        },
        timeout);
    timer->start();
    return timer;
}

// On a manual clock the answer also has the same span of real time: a test that moves the clock
// far at once does not time out a page that answers in a few milliseconds.
void AnswerTable::timedOut(long id, double realEnd) {
    std::shared_ptr<Pending> pending;
    std::unique_ptr<DispatchTimer> fired;  // the timer running this, let go after the lock
    {
        std::lock_guard lock(m_mutex);
        auto found = m_pending.find(id);
        if (found == m_pending.end()) {
            return;
        }
        // With a time-out of 30 seconds and a test clock moved on by 60 after 0.01 real seconds,
        // 29.99 are left, and a new timer is set for those. realEnd stays the same, so repeated
        // jumps never extend the real limit.
        if (Clock::isManual() && Clock::realNow() < realEnd) {
            fired = std::exchange(found->second->timeout, watch(id, realEnd - Clock::realNow(), realEnd));
            return;
        }
        pending = found->second;
        fired = std::move(pending->timeout);
        m_pending.erase(found);
    }
    // The entry is out of the map and the mutex free by now, so the callbacks below may call add()
    // or forget() without a deadlock.
    ++g_answerTimeouts;
    plat::logDebug("chromium: " + pending->method + " timed out");
    if (m_timedOut) {
        m_timedOut();  // the page may be slow, or the browser gone quiet
    }
    pending->answer(std::nullopt, pending->method + " timed out");
}

}  // namespace plat::web
