/*
 * The caller and one worker thread share a mutex and a condition variable. send() raises the
 * number of bursts asked for, run() plays bursts until its own count has caught up, and sentAt()
 * waits until the list of recorded times reaches the round it wants. The destructor ends the loop
 * and joins the thread.
 */
#include "platform/ui/tests/XTestBursts.h"

#include "platform/core/Clock.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>

extern "C" Display* glfwGetX11Display(void);

XTestBursts::XTestBursts(const std::string& display) : m_thread([this, display] { run(display); }) {}

XTestBursts::~XTestBursts() {
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    // The worker looks at m_ending only between bursts, so a burst under way is played out first
    // and the join can take its four gaps.
    m_thread.join();
}

void XTestBursts::send(int gapMs) {
    std::lock_guard lock(m_mutex);
    ++m_asked;
    m_gapMs = gapMs;
    m_wake.notify_all();
}

std::vector<double> XTestBursts::sentAt(int round) {
    std::unique_lock lock(m_mutex);
    // Round 0 needs one finished burst, hence the strict comparison. The wait gives up after five
    // seconds, or at once when the worker has stopped.
    m_wake.wait_for(lock, std::chrono::seconds(5), [&] { return int(m_sent.size()) > round || m_failed; });
    return int(m_sent.size()) > round ? m_sent[size_t(round)] : std::vector<double>{};
}

void XTestBursts::roundTripOnWindowConnection() {
    if (Display* display = glfwGetX11Display()) {
        XSync(display, False);
    }
}

void XTestBursts::run(const std::string& name) {
    Display* display = XOpenDisplay(name.c_str());
    const KeyCode key = display != nullptr ? XKeysymToKeycode(display, XK_a) : 0;
    for (int done = 0;; ++done) {
        int gapMs = 0;
        {
            std::unique_lock lock(m_mutex);
            // Two quick calls of send() leave m_asked at 2, so the worker plays rounds 0 and 1
            // without sleeping here between them.
            m_wake.wait(lock, [&] { return m_ending || m_asked > done || display == nullptr; });
            if (m_ending || display == nullptr) {
                m_failed = true;
                m_wake.notify_all();
                break;
            }
            // Copied under the lock: a later send() changes the gap of the next burst, not of this
            // one.
            gapMs = m_gapMs;
        }
        std::vector<double> sent;
        const auto event = [&](auto fake) {
            sent.push_back(plat::Clock::realNow());
            fake();
            // Without the flush the request could stay in Xlib's buffer through the sleep, and the
            // noted time would be wrong.
            XFlush(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        };
        event([&] { XTestFakeButtonEvent(display, 1, True, CurrentTime); });
        event([&] { XTestFakeButtonEvent(display, 1, False, CurrentTime); });
        // Press and release go as one event with one time, which keeps the list at kEvents
        // entries.
        event([&] {
            XTestFakeKeyEvent(display, key, True, CurrentTime);
            XTestFakeKeyEvent(display, key, False, CurrentTime);
        });
        event([&] {
            XTestFakeButtonEvent(display, 5, True, CurrentTime);
            XTestFakeButtonEvent(display, 5, False, CurrentTime);
        });
        // Waits until the server has handled the whole burst before its times are published.
        XSync(display, False);
        std::lock_guard lock(m_mutex);
        m_sent.push_back(std::move(sent));
        m_wake.notify_all();
    }
    if (display != nullptr) {
        XCloseDisplay(display);
    }
}
