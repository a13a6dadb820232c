/*
 * Keeps the played ids in one process-wide list, each access under the same mutex.
 */
#include "platform/media/SystemSound.h"

#include <mutex>

namespace plat::media {

namespace {

std::mutex& lock() {
    // Allocated once and not freed, so a call during process exit still finds a live mutex.
    static auto* shared = new std::mutex();
    return *shared;
}

std::vector<uint32_t>& played() {
    static auto* shared = new std::vector<uint32_t>();
    return *shared;
}

}  // namespace

void AudioServicesPlaySystemSound(uint32_t soundId) {
    std::lock_guard guard(lock());
    played().push_back(soundId);
}

std::vector<uint32_t> playedSystemSounds() {
    std::lock_guard guard(lock());
    return played();
}

void resetSystemSoundsForTesting() {
    std::lock_guard guard(lock());
    played().clear();
}

}  // namespace plat::media
