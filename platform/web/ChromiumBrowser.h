#pragma once
// One headless Chromium, driven only over its DevTools pipe (never a debugging port another local
// process could reach). The browser runs from a private folder under the app's temporary folder
// (mode 0700) that holds its profile and its output; close() ends it and removes the folder.
//
// Messages are NUL-terminated JSON. One reader thread takes them in: answers wake their caller,
// events go to the handler on the main queue in arrival order, so they are never delivered
// inside a call. Screencast frames are acknowledged here as they are taken in (the browser draws
// the next one meanwhile); a frame that a newer one overtakes before the main queue gets to it is
// dropped, so frames never pile up behind a busy main queue. Calls block the calling thread until
// the answer or their time-out on plat::Clock (on a manual clock, which cannot move while its
// thread waits here, the same span of real time).

#include "platform/core/ChildProcess.h"
#include "platform/core/Thread.h"
#include "platform/foundation/Value.h"

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace plat::web {

class ChromiumBrowser : public std::enable_shared_from_this<ChromiumBrowser> {
public:
    using EventHandler = std::function<void(const std::string& method, const plat::Value& params)>;
    static constexpr double kCallTimeout = 5.0;
    // Starting a browser and its first page takes longer on a busy machine.
    static constexpr double kStartTimeout = 30.0;
    static constexpr double kCloseGrace = 2.0;
    static constexpr const char* kScreencastFrame = "Page.screencastFrame";

    // Nothing when the browser cannot be started; `error` says why.
    static std::shared_ptr<ChromiumBrowser> launch(std::string* error = nullptr);
    ~ChromiumBrowser();
    ChromiumBrowser(const ChromiumBrowser&) = delete;
    ChromiumBrowser& operator=(const ChromiumBrowser&) = delete;

    // Events of every session; the handler runs on the main queue.
    void setEventHandler(EventHandler handler);

    // The answer's result, or nothing (and `error`) on an error answer, time-out or a closed pipe.
    std::optional<plat::Value> call(const std::string& method, const plat::Value& params = plat::Value(),
                                    const std::string& sessionId = "", std::string* error = nullptr,
                                    double timeout = kCallTimeout);
    // Sends without waiting for the answer.
    void send(const std::string& method, const plat::Value& params = plat::Value(), const std::string& sessionId = "");

    // Browser.close, then a kill after kCloseGrace; reaps the process and removes its folder.
    void close();
    bool isRunning() const;
    pid_t pid() const { return m_process ? m_process->pid() : -1; }
    const std::filesystem::path& folder() const { return m_folder; }

private:
    struct Pending {
        bool answered = false;
        std::optional<plat::Value> result;
        std::string error;
    };

    ChromiumBrowser() = default;
    bool start(std::string* error);
    long write(const std::string& method, const plat::Value& params, const std::string& sessionId);
    void readLoop();
    void dispatch(const std::string& text);
    void acknowledgeFrame(const plat::Value& message);

    std::unique_ptr<ChildProcess> m_process;
    int m_toBrowser = -1;
    int m_fromBrowser = -1;
    int m_stopReading = -1;  // an event close() raises to end the reader
    std::filesystem::path m_folder;
    Thread m_reader;
    std::mutex m_writeMutex;
    mutable std::mutex m_mutex;  // guards what follows
    std::condition_variable m_answered;
    std::map<long, std::shared_ptr<Pending>> m_pending;
    long m_nextId = 1;
    uint64_t m_framesTaken = 0;  // screencast frames taken in; the newest waits in m_newestFrame
    plat::Value m_newestFrame;   // for the main queue, until it takes it
    bool m_pipeOpen = false;
    bool m_closed = false;
    EventHandler m_handler;
};

}  // namespace plat::web
