/*
 * Lets a single timer check serve successive writes: set() asks for a new one only if none comes
 * early enough, and the owner answers through armed() and fired().
 */
#include "platform/net/WriteDeadline.h"

#include "platform/core/Clock.h"

namespace plat::net::detail {

std::optional<WriteDeadline::Check> WriteDeadline::set(double timeout, uint64_t generation) {
    if (timeout < 0) {
        m_deadline.reset();
        return std::nullopt;
    }
    const double deadline = Clock::now() + timeout;
    m_deadline = deadline;
    const bool checkPending = m_checkAt && m_checkGeneration == generation;
    // With a check armed for 10, a deadline of 12 needs no other: when it fires, fired() asks for
    // one at 12. A deadline of 8 does.
    if (checkPending && *m_checkAt <= deadline) {
        return std::nullopt;
    }
    return Check{deadline, timeout};
}

void WriteDeadline::armed(const Check& check, uint64_t generation) {
    m_checkAt = check.at;
    m_checkGeneration = generation;
}

WriteDeadline::Fired WriteDeadline::fired(double armedFor, bool writing) {
    if (m_checkAt == armedFor) {
        m_checkAt.reset();
    }
    if (!writing || !m_deadline) {
        return {};
    }
    const double now = Clock::now();
    // The margin lets a check that comes a rounding error early count as due.
    if (now + 1e-9 >= *m_deadline) {
        return {true, std::nullopt};
    }
    if (!m_checkAt || *m_checkAt > *m_deadline) {
        return {false, Check{*m_deadline, *m_deadline - now}};
    }
    return {};
}

}  // namespace plat::net::detail
