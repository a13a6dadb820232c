#pragma once
// System sounds (the remote pad's key click, id 4095) make no sound here: playing one only records
// its id, for tests to read.

#include <cstdint>
#include <vector>

namespace plat::media {

void AudioServicesPlaySystemSound(uint32_t soundId);
// The ids played so far, oldest first.
std::vector<uint32_t> playedSystemSounds();
void resetSystemSoundsForTesting();

}  // namespace plat::media
