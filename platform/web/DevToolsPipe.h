#pragma once
// The connection to the browser's DevTools pipe: NUL-terminated JSON messages, commands on fd 3 of
// the browser and its answers and events on fd 4. Commands go out on a socket that never raises
// SIGPIPE and never blocks: what the browser does not read now waits in an outbox the I/O thread
// writes when it can. The I/O thread also takes in every message and hands it on as it comes; it
// ends when the browser closes its end or close() is called.

#include "platform/core/Thread.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::web {

class DevToolsPipe {
public:
    using MessageHandler = std::function<void(std::string_view message)>;

    DevToolsPipe() = default;
    ~DevToolsPipe();
    DevToolsPipe(const DevToolsPipe&) = delete;
    DevToolsPipe& operator=(const DevToolsPipe&) = delete;

    // Makes the socket, the pipe and the I/O thread's wake-up; false and why when it cannot.
    bool open(std::string* error);
    // The browser's ends, {ours, the browser's number}, for its start.
    std::vector<std::pair<int, int>> browserEnds() const;
    // Our copies of the browser's ends go once it has them (or could not be started).
    void closeBrowserEnds();
    // Starts the I/O thread: each message goes to `message` on it, and `ended` runs there once,
    // after the last, whether the browser closed its end or close() was called.
    void start(MessageHandler message, std::function<void()> ended);
    // Sends what it can now and leaves the rest to the I/O thread; never blocks. True when some
    // of it waits in the outbox (the browser did not take it all).
    bool post(std::string text);
    // Bytes of commands the browser has not taken yet.
    size_t unsentBytes() const;
    // Ends the I/O thread, joins it and closes the descriptors.
    void close();

private:
    // Writes the outbox as far as the socket takes it (m_writeMutex held); false when the browser is gone.
    bool flushOutbox();
    void wake();
    void ioLoop(const MessageHandler& message);

    int m_toBrowser = -1;  // a socket: writes to it never raise SIGPIPE
    int m_fromBrowser = -1;
    int m_browserCommands = -1;  // the browser's ends, until it has them
    int m_browserReplies = -1;
    int m_wake = -1;  // an event that wakes the I/O thread: more to write, or close()
    std::atomic<bool> m_closing{false};
    Thread m_reader;
    mutable std::mutex m_writeMutex;  // guards the outbox and the socket's writes
    std::string m_outbox;             // bytes the browser has not taken yet, in order
};

}  // namespace plat::web
