#pragma once
// How often a thread of this process, found by its name, has been switched to: a count that stays
// put while the thread sleeps.

#include "platform/core/Clock.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace support {

// The times the process's thread of that name was switched to, or -1 when there is none.
inline long switchesOfThread(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string threadName;
        if (!std::getline(comm, threadName) || threadName != name) {
            continue;
        }
        std::ifstream status(task.path() / "status");
        long switches = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") != std::string::npos) {
                switches += std::stol(line.substr(line.find(':') + 1));
            }
        }
        return switches;
    }
    return -1;
}

// The count once the thread is asleep: unchanged over a tenth of a second (a thread that has just
// handed something over may still be on its way back to its wait). Gives up after five seconds.
inline long settledSwitchesOfThread(const std::string& name) {
    long count = switchesOfThread(name);
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long now = switchesOfThread(name);
        if (now == count) {
            break;
        }
        count = now;
    }
    return count;
}

// A thread's times from its schedstat file, in seconds: run on a processor, and waited for one
// while runnable (a busy machine's delay, not one of the thread's own waits).
struct RunTimes {
    double onCpu = 0;
    double waiting = 0;
};
inline RunTimes runTimesOf(const std::filesystem::path& schedstat) {
    std::ifstream in(schedstat);
    long long onCpu = 0;
    long long waiting = 0;
    in >> onCpu >> waiting;
    return {double(onCpu) / 1e9, double(waiting) / 1e9};
}

// Seconds the calling thread has waited for a processor while runnable: a busy machine's delay.
inline double runnableSecondsOfThisThread() {
    return runTimesOf("/proc/thread-self/schedstat").waiting;
}

// Real seconds less those the calling thread waited for a processor: a clock for how long the
// thread itself took, its sleeps and blocking waits included, that a busy machine does not move.
inline double runningSecondsOfThisThread() {
    return plat::Clock::realNow() - runnableSecondsOfThisThread();
}

}  // namespace support
