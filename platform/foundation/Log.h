#pragma once
// Console lines of the app: one line per call, written to standard error. Debug lines (the traces
// a developer reads) are written only when the environment variable LUMORA_DEBUG is set to
// anything but "" or "0"; a line said once a run is written the first time only. A hook replaces
// the sink and receives every line, debug lines included (tests capture lines with LogCapture).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

using LogHook = std::function<void(const std::string& line)>;

inline constexpr const char* kDebugLogVariable = "LUMORA_DEBUG";

void log(const std::string& line);
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const std::string& line);
void logDebugf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs the line unless the same line was logged once before in this run.
void logOnce(const std::string& line);

// Whether debug lines reach standard error: LUMORA_DEBUG as read at the first debug line, unless
// set here (tests); answers the previous value.
bool isDebugLogEnabled();
bool setDebugLogEnabled(bool enabled);

// Installs a hook that receives every line instead of standard error; returns the previous one.
LogHook setLogHook(LogHook hook);

// Captures every line logged while it lives. Lines said once a run may be said again once it
// begins, so that each capture sees them.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string& line) const;
    void clear();

private:
    struct State;
    std::shared_ptr<State> m_state;
    LogHook m_previous;
};

}  // namespace plat
