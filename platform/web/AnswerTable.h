#pragma once
// The questions put to the browser that wait for their answer, by command id. Each has a time-out
// on plat::Clock that goes with it, so an answered question never falls due and none falls due at
// rest. On a manual clock a question also has the same span of real time, as a test may move that
// clock far at once. Time-outs are counted, in every table.

#include "platform/core/DispatchTimer.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plat::web {

class AnswerTable : public std::enable_shared_from_this<AnswerTable> {
public:
    // The answer's result, or nothing and why.
    using Answer = std::function<void(std::optional<plat::Value> result, const std::string& error)>;

    struct Pending {
        std::optional<plat::Value> result;
        std::string error;
        std::string method;
        std::string sessionId;
        Answer answer;
        // The time-out goes with the question, so an answered one never falls due.
        std::unique_ptr<DispatchTimer> timeout;
    };

    static std::shared_ptr<AnswerTable> create() { return std::shared_ptr<AnswerTable>(new AnswerTable()); }
    AnswerTable(const AnswerTable&) = delete;
    AnswerTable& operator=(const AnswerTable&) = delete;

    // Runs on the main queue after each time-out, before its answer hears it.
    void setTimedOut(std::function<void()> timedOut) { m_timedOut = std::move(timedOut); }
    // Questions are taken from now until close().
    void open();
    bool isOpen() const;
    // A new command id, 0 once closed. With `answer` the question waits for it: `answer` runs on
    // the main queue with "<method> timed out" after `timeout` seconds unless answered first.
    long add(const std::string& method, const std::string& sessionId, Answer answer, double timeout);
    // The question `id` is no longer wanted: nothing runs for it.
    void forget(long id);
    void forgetSession(const std::string& sessionId);
    // The question `id` answered by the browser's `message` (its result or its error), taken out
    // of the table; null when nobody waits for it.
    std::shared_ptr<Pending> answered(long id, const plat::Value& message);
    // No more questions: the answers still waited for are handed back, to be told why.
    std::vector<Answer> close();

    static long timeoutCount();

private:
    AnswerTable() = default;
    // Runs timedOut() on the main queue after `timeout` seconds, unless destroyed first.
    std::unique_ptr<DispatchTimer> watch(long id, double timeout, double realEnd);
    void timedOut(long id, double realEnd);

    std::function<void()> m_timedOut;
    mutable std::mutex m_mutex;  // guards what follows
    std::map<long, std::shared_ptr<Pending>> m_pending;
    long m_nextId = 1;
    bool m_open = false;
};

}  // namespace plat::web
