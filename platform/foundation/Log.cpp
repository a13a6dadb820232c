/*
 * Sends each line either to an installed hook or to standard error. All public log functions end
 * in write, which asks for the hook first and applies the debug switch only when there is none.
 * One mutex guards both the hook and the set of lines already said once, while the debug switch is
 * an atomic settled on first use. LogCapture is built on the hook: it installs its own and puts
 * the earlier one back when it ends.
 */
#include "platform/foundation/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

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

// The lines said once a run so far; guarded by hookMutex.
std::set<std::string>& onceLines() {
    static std::set<std::string> lines;
    return lines;
}

// -1 until LUMORA_DEBUG is read, then 0 or 1.
std::atomic<int> g_debugEnabled{-1};

void write(const std::string& line, bool debug) {
    LogHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        // The hook is copied so that it runs without the lock; a hook that logs or installs
        // another hook would otherwise deadlock.
        hook = currentHook();
    }
    if (hook) {
        hook(line);
        return;
    }
    if (debug && !isDebugLogEnabled()) {
        return;
    }
    // Text and newline go out in one fwrite, so lines from several threads are not split between
    // the two.
    std::string out = line;
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stderr);
}

std::string formatLine(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        // The extra byte is room for the terminator vsnprintf writes: "x=%d" with 42 gives n = 4,
        // a buffer of 5, then a line of 4. An empty result or a format error leaves the line
        // empty.
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<size_t>(n));
    }
    return line;
}

}  // namespace

void log(const std::string& line) {
    write(line, false);
}

void logf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = formatLine(format, args);
    va_end(args);
    write(line, false);
}

void logDebug(const std::string& line) {
    write(line, true);
}

void logDebugf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = formatLine(format, args);
    va_end(args);
    write(line, true);
}

void logOnce(const std::string& line) {
    {
        // The lock must end before write, which takes the same mutex. Inserting first means that
        // of two threads with the same line only one goes on.
        std::lock_guard<std::mutex> lock(hookMutex());
        if (!onceLines().insert(line).second) {
            return;
        }
    }
    write(line, false);
}

bool isDebugLogEnabled() {
    int enabled = g_debugEnabled.load();
    if (enabled < 0) {
        const char* value = std::getenv(kDebugLogVariable);
        enabled = value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0 ? 1 : 0;
        int unknown = -1;
        // Stores the environment's answer only if the switch is still unset. When another thread
        // settled it meanwhile, the exchange fails and puts that value into unknown, which then
        // wins.
        if (!g_debugEnabled.compare_exchange_strong(unknown, enabled)) {
            enabled = unknown;
        }
    }
    return enabled == 1;
}

bool setDebugLogEnabled(bool enabled) {
    // Asking first settles the -1 state, so the answer is a real on or off that a caller can
    // restore later.
    const bool previous = isDebugLogEnabled();
    g_debugEnabled.store(enabled ? 1 : 0);
    return previous;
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
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        onceLines().clear();
    }
    // The hook shares ownership of the state, so a thread still running a copy of it can add its
    // line even after the capture is destroyed.
    auto state = m_state;
    m_previous = setLogHook([state](const std::string& line) {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    // Captures must end in the reverse order of their start, since each one puts back the hook it
    // found.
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
