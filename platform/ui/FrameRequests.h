#pragma once
// Whatever changes what the screen shows (a window's render, a new frame of a GL-backed view, a
// window made key) asks here for a frame; the window host, when there is one, listens and shows
// one. Without a change nobody asks, and the host draws nothing. Main thread.

#include <functional>

namespace plat::ui {

class FrameRequests {
public:
    // Replaces the one listener (empty: none).
    static void setListener(std::function<void()> listener);
    static void request();
};

}  // namespace plat::ui
