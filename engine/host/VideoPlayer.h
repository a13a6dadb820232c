#pragma once
// The engine side of a handset video view, as its native half sees it: it hears the playback
// events (0 playing, 1 paused, 2 stopped, 3 completed) and outlives the native half.

namespace lumo2d::experimental::ui {

class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    virtual void onVideoEvent(int event) = 0;
};

}  // namespace lumo2d::experimental::ui
