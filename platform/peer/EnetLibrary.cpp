#include "platform/peer/EnetLibrary.h"

#include "platform/core/Clock.h"

#include <enet/enet.h>

#include <cmath>

namespace plat::peer {

namespace {

std::mutex g_mutex;
// Guarded by g_mutex: the latest time ENet has read, and what is added to the clock so that
// ENet's time never goes back (also when a test's manual clock starts again from 0).
uint32_t g_seen = 0;
uint32_t g_offset = 1u << 20;  // ENet takes a time of 0 for "never"

}  // namespace

bool EnetLibrary::available() {
    static const bool started = enet_initialize() == 0;
    return started;
}

EnetLibrary::Scope::Scope() : m_lock(g_mutex, std::defer_lock) {
    lock();
}

EnetLibrary::Scope::~Scope() {
    if (m_lock.owns_lock()) {
        unlock();
    }
}

void EnetLibrary::Scope::lock() {
    m_lock.lock();
    uint32_t now = static_cast<uint32_t>(static_cast<uint64_t>(std::llround(Clock::now() * 1000.0))) + g_offset;
    // Behind what ENet saw, as ENet's own wrap-around test counts it.
    if (g_seen != 0 && now - g_seen >= 86400000u) {
        g_offset += g_seen - now;
        now = g_seen;
    }
    enet_time_set(now);
}

void EnetLibrary::Scope::unlock() {
    g_seen = enet_time_get();
    m_lock.unlock();
}

}  // namespace plat::peer
