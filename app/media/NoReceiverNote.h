#pragma once
// What the media screens say while the demo or the offline receiver is the one in use: its
// transmitter takes every call and plays nothing, so no time ever comes back and no TV shows a thing.
// There, play buttons do not turn into stop or pause: a press says for a moment that nothing plays.

#include "platform/ui/View.h"

#include <memory>
#include <string>

class ZKDataTransmitter;

namespace NoReceiverNote {

// How long a press's message stays, in seconds.
constexpr double kPressMessageTime = 2.5;

// Whether `transmitter` is the demo or the offline one.
bool appliesTo(const std::shared_ptr<ZKDataTransmitter>& transmitter);
// The line that says so, localised.
std::string text();
// Says it over `view` for kPressMessageTime: the answer to a press of play.
void showAfterPress(const std::shared_ptr<plat::ui::View>& view);

}  // namespace NoReceiverNote
