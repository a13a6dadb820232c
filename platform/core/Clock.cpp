/*
 * Switches the program between the real clocks and a virtual time held in atomics, which threads
 * read without a lock. Installing and uninstalling go through Scheduler::rebase, which gets the
 * old and the new time along with the switch itself. In between, virtual time moves through
 * setManualNow() alone.
 */
#include "platform/core/Clock.h"

#include "platform/core/Scheduler.h"

#include <atomic>
#include <chrono>

namespace plat {

namespace {

std::atomic<bool> g_manual{false};
std::atomic<double> g_manualNow{0.0};
std::atomic<double> g_wallOffset{0.0};  // wall time minus monotonic time while manual

double realWallNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

double Clock::realNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double Clock::now() {
    if (g_manual.load(std::memory_order_acquire)) {
        return g_manualNow.load(std::memory_order_acquire);
    }
    return realNow();
}

double Clock::wallNow() {
    if (g_manual.load(std::memory_order_acquire)) {
        return g_manualNow.load(std::memory_order_acquire) + g_wallOffset.load(std::memory_order_acquire);
    }
    return realWallNow();
}

bool Clock::isManual() {
    return g_manual.load(std::memory_order_acquire);
}

void Clock::installManual(double now, double wallNow) {
    Scheduler::shared().rebase(realNow(), now, [&] {
        g_manualNow.store(now);
        // With now 100 and wallNow 1000 the offset is 900, so at virtual time 105 wallNow() gives
        // 1005.
        g_wallOffset.store(wallNow - now);
        // Stored last: a reader that sees true also sees the two values above.
        g_manual.store(true, std::memory_order_release);
    });
}

void Clock::setManualNow(double now) {
    // An earlier time is ignored, so virtual time does not run backwards.
    if (now > g_manualNow.load()) {
        g_manualNow.store(now, std::memory_order_release);
    }
}

void Clock::uninstallManual() {
    Scheduler::shared().rebase(g_manualNow.load(), realNow(),
                               [&] { g_manual.store(false, std::memory_order_release); });
}

}  // namespace plat
