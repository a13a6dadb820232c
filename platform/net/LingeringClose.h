#pragma once
// A local close while the writes issued before it still leave: the bound on the time without
// progress, the bytes still on their way when they last fell and when that was, whether our end
// of the stream went out, and the goodbye's hold on a quit (a plat::Farewells token). Not
// thread-safe: its owner guards it. Internal to platform/net.

#include "platform/core/Farewells.h"

#include <cstddef>

namespace plat::net::detail {

class LingeringClose {
public:
    enum class Step { Wait, End, Reset };

    // `left` bytes are on their way as the close starts.
    void begin(double bound, size_t left);
    // With `left` bytes on their way now: whether the close waits on, ends (the peer has
    // everything and has ended too) or gives up with a reset (no progress within the bound).
    Step step(size_t left, bool peerEnded);
    // Seconds between two checks of the progress.
    double checkEvery() const;

    bool endSent() const { return m_endSent; }
    void markEndSent() { m_endSent = true; }
    // The close is over: the goodbye no longer holds a quit.
    void end();

private:
    double m_bound = 0;
    size_t m_left = 0;
    double m_progressAt = 0;
    bool m_endSent = false;
    Farewells::Token m_farewell;
};

}  // namespace plat::net::detail
