#pragma once
// The one clock of the program. Every delay, timer, time-out and time stamp reads it, so that
// tests can install a manual clock (plat::testing::ManualClock) and advance time instead of
// sleeping. While a manual clock is installed, now() and wallNow() read its virtual time.

namespace plat {

namespace testing {
class ManualClock;
}
class Scheduler;

class Clock {
public:
    // Monotonic seconds since an arbitrary origin.
    static double now();
    // Seconds since 1970-01-01 00:00:00 UTC.
    static double wallNow();

    // True while a manual clock is installed.
    static bool isManual();
    // The real monotonic time, whatever clock is installed (for waits that must map to real time).
    static double realNow();

private:
    friend class testing::ManualClock;
    friend class Scheduler;
    static void installManual(double now, double wallNow);
    static void setManualNow(double now);
    static void uninstallManual();
};

}  // namespace plat
