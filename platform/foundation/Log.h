#pragma once
// Console lines of the app: one line per call, written to standard error. A hook replaces the
// sink (tests capture lines with LogCapture).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

using LogHook = std::function<void(const std::string& line)>;

void log(const std::string& line);
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a hook that receives every line instead of standard error; returns the previous one.
LogHook setLogHook(LogHook hook);

// Captures every line logged while it lives.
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
