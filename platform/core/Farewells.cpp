/*
 * Counts the held tokens in one process-wide atomic and lets the main thread run its loop until
 * the count reaches zero or the grace ends. begin() adds one and done() takes it back once per
 * token. The last one out posts a stop to the main run loop, but just while runUntilGone() is
 * waiting.
 */
#include "platform/core/Farewells.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

#include <atomic>
#include <utility>

namespace plat {

namespace {

std::atomic<int> s_pending{0};
std::atomic<bool> s_waiting{false};

void lastOneLeft() {
    if (!s_waiting.load()) {
        return;
    }
    RunLoop::main().post([] {
        // Checked again on the main loop: the wait may have ended, or a new token begun, since
        // this was posted.
        if (s_waiting.load() && s_pending.load() == 0) {
            RunLoop::main().stop();
        }
    });
}

}  // namespace

Farewells::Token Farewells::begin() {
    Token token;
    token.m_held = true;
    s_pending.fetch_add(1);
    return token;
}

Farewells::Token::Token(Token&& other) noexcept : m_held(std::exchange(other.m_held, false)) {}

Farewells::Token& Farewells::Token::operator=(Token&& other) noexcept {
    if (this != &other) {
        done();
        m_held = std::exchange(other.m_held, false);
    }
    return *this;
}

void Farewells::Token::done() {
    if (!std::exchange(m_held, false)) {
        return;
    }
    if (s_pending.fetch_sub(1) == 1) {
        lastOneLeft();
    }
}

int Farewells::pending() {
    return s_pending.load();
}

bool Farewells::runUntilGone(double grace) {
    const double deadline = Clock::now() + grace;
    // Set before the count is read: a last token that leaves after that read then sees the flag
    // and posts the stop.
    s_waiting.store(true);
    while (s_pending.load() > 0 && Clock::now() < deadline) {
        RunLoop::main().runUntil(deadline);
    }
    s_waiting.store(false);
    return s_pending.load() == 0;
}

}  // namespace plat
