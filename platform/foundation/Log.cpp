#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace plat {

namespace {

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}

LogHook& currentHook() {
    static LogHook hook;
    return hook;
}

}  // namespace

void log(const std::string& line) {
    LogHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        hook = currentHook();
    }
    if (hook) {
        hook(line);
        return;
    }
    std::string out = line;
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stderr);
}

void logf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<size_t>(n));
    }
    va_end(args);
    log(line);
}

LogHook setLogHook(LogHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex());
    LogHook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : m_state(std::make_shared<State>()) {
    auto state = m_state;
    m_previous = setLogHook([state](const std::string& line) {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    setLogHook(std::move(m_previous));
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->lines;
}

bool LogCapture::contains(const std::string& line) const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return std::find(m_state->lines.begin(), m_state->lines.end(), line) != m_state->lines.end();
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->lines.clear();
}

}  // namespace plat
