#pragma once
// Sends bursts of input to an X server through XTest, from a thread and a connection of its own:
// a click, a key ('a') and a wheel notch away from the user, a little apart, each noted on the real
// clock just before it goes. The pointer stays where it is.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class XTestBursts {
public:
    static constexpr int kEvents = 4;  // press, release, key, wheel notch

    explicit XTestBursts(const std::string& display);
    ~XTestBursts();
    XTestBursts(const XTestBursts&) = delete;
    XTestBursts& operator=(const XTestBursts&) = delete;

    // Sends the next burst, its events `gapMs` apart.
    void send(int gapMs);
    // When each event of burst `round` (from 0) went, once all went; empty when the burst could not go.
    std::vector<double> sentAt(int round);

    // A round trip on the connection of the process's window (GLFW's), as the window's own calls
    // make (a swap, the pointer asked while a click is handled): the X library reads what came
    // before the answer into its queue, and the connection shows nothing new to read.
    static void roundTripOnWindowConnection();

private:
    void run(const std::string& display);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_asked = 0;
    int m_gapMs = 0;
    bool m_ending = false;
    bool m_failed = false;
    std::vector<std::vector<double>> m_sent;
    std::thread m_thread;  // last: starts once the fields are made
};
