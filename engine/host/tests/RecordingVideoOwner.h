#pragma once
// An engine video view's owner that records the event codes it hears.

#include "engine/host/VideoPlayer.h"

#include <vector>

namespace lumo2d::ui::testing {

class RecordingVideoOwner : public experimental::ui::VideoPlayer {
public:
    void onVideoEvent(int event) override { events.push_back(event); }

    std::vector<int> events;
};

}  // namespace lumo2d::ui::testing
