/*
 * Keeps one process-wide weak reference to the log delegate behind a mutex and hands each line to
 * it; without a live delegate the line is dropped.
 */
#include "platform/services/cast/Logger.h"

#include <mutex>

namespace plat::cast {

namespace {

std::mutex& loggerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::weak_ptr<LoggerDelegate>& loggerDelegate() {
    static std::weak_ptr<LoggerDelegate> delegate;
    return delegate;
}

}  // namespace

void Logger::setDelegate(std::weak_ptr<LoggerDelegate> delegate) {
    std::lock_guard lock(loggerMutex());
    loggerDelegate() = std::move(delegate);
}

std::shared_ptr<LoggerDelegate> Logger::delegate() {
    std::lock_guard lock(loggerMutex());
    return loggerDelegate().lock();
}

void Logger::log(const std::string& function, const std::string& message) {
    // The mutex is already released here, so the delegate may itself log or call setDelegate()
    // without deadlock.
    if (auto current = delegate()) {
        current->logFromFunction(function, message);
    }
}

}  // namespace plat::cast
