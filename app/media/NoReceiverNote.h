#pragma once
// What the media screens say while the demo or the offline receiver is the one in use: its
// transmitter takes every call and plays nothing, so no time ever comes back and no TV shows a thing.

#include <memory>
#include <string>

class ZKDataTransmitter;

namespace NoReceiverNote {

// Whether `transmitter` is the demo or the offline one.
bool appliesTo(const std::shared_ptr<ZKDataTransmitter>& transmitter);
// The line that says so, localised.
std::string text();

}  // namespace NoReceiverNote
