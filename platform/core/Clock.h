#pragma once
// The one clock of the program. Every delay, timer, time-out and time stamp reads it, so that
// tests can install a manual clock and advance time instead of sleeping.

namespace plat {

class Clock {
public:
    // Monotonic seconds since an arbitrary origin.
    static double now();
    // Seconds since 1970-01-01 00:00:00 UTC.
    static double wallNow();
};

}  // namespace plat
