#pragma once
// Where the Cast sender's log lines go: the process's logger delegate when one is set.

#include <memory>
#include <string>

namespace plat::cast {

class LoggerDelegate {
public:
    virtual ~LoggerDelegate() = default;
    virtual void logFromFunction(const std::string& function, const std::string& message) = 0;
};

class Logger {
public:
    static void setDelegate(std::weak_ptr<LoggerDelegate> delegate);
    static std::shared_ptr<LoggerDelegate> delegate();
    static void log(const std::string& function, const std::string& message);
};

}  // namespace plat::cast
