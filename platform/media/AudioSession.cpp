/*
 * Holds the process's audio session state behind one lock and passes simulated interruptions on to
 * the players and the session's delegate. Getters return copies made under the lock, so a caller
 * keeps no reference to guarded fields. The ForTesting setters supply what the state queries
 * report and whether activation succeeds.
 */
#include "platform/media/AudioSession.h"

#include "platform/media/AudioPlayer.h"

namespace plat::media {

AudioSession& AudioSession::sharedInstance() {
    static auto* shared = new AudioSession();
    return *shared;
}

bool AudioSession::setCategory(const std::string& category, Error* error) {
    // Any name but an empty one is accepted; a refusal leaves the earlier category in place.
    if (category.empty()) {
        if (error) {
            *error = Error{"NSOSStatusErrorDomain", -50, "The category is empty.", {}};
        }
        return false;
    }
    std::lock_guard guard(m_lock);
    m_category = category;
    return true;
}

std::string AudioSession::category() const {
    std::lock_guard guard(m_lock);
    return m_category;
}

bool AudioSession::setActive(bool active, Error* error) {
    std::lock_guard guard(m_lock);
    if (active) {
        // Counted before the failure check, so refused attempts are included; deactivation is not
        // counted and cannot fail. A refused activation leaves m_active as it was.
        ++m_attempts;
        if (m_activationFails) {
            if (error) {
                *error = Error{"NSOSStatusErrorDomain", 560557684, "The session cannot be activated now.", {}};
            }
            return false;
        }
    }
    m_active = active;
    return true;
}

bool AudioSession::isActive() const {
    std::lock_guard guard(m_lock);
    return m_active;
}

// Returns a strong reference, so the delegate stays alive while the caller uses it even if its
// owner lets go.
std::shared_ptr<AudioSessionDelegate> AudioSession::delegate() const {
    std::lock_guard guard(m_lock);
    return m_delegate.lock();
}

void AudioSession::setDelegate(std::weak_ptr<AudioSessionDelegate> delegate) {
    std::lock_guard guard(m_lock);
    m_delegate = std::move(delegate);
}

uint32_t AudioSession::otherAudioIsPlaying() const {
    std::lock_guard guard(m_lock);
    return m_otherAudio ? 1 : 0;
}

std::string AudioSession::audioRoute() const {
    std::lock_guard guard(m_lock);
    return m_route;
}

void AudioSession::setOtherAudioPlayingForTesting(bool playing) {
    std::lock_guard guard(m_lock);
    m_otherAudio = playing;
}

void AudioSession::setAudioRouteForTesting(const std::string& route) {
    std::lock_guard guard(m_lock);
    m_route = route;
}

void AudioSession::setActivationFailsForTesting(bool fails) {
    std::lock_guard guard(m_lock);
    m_activationFails = fails;
}

int AudioSession::activationAttempts() const {
    std::lock_guard guard(m_lock);
    return m_attempts;
}

void AudioSession::beginInterruptionForTesting() {
    // The players are paused before the session's delegate hears of it, so the delegate finds them
    // already silent. delegate() releases the lock before the call, which lets the delegate use
    // the session.
    AudioPlayer::interruptAll(true);
    if (auto told = delegate()) {
        told->beginInterruption();
    }
}

void AudioSession::endInterruptionForTesting() {
    // The reverse order of the beginning: the session's delegate comes first, so it can activate
    // the session again before the players' delegates are told.
    if (auto told = delegate()) {
        told->endInterruption();
    }
    AudioPlayer::interruptAll(false);
}

// Restores only the session's own fields; players and their interruption marks are not touched.
void AudioSession::resetForTesting() {
    std::lock_guard guard(m_lock);
    m_category = AVAudioSessionCategorySoloAmbient;
    m_active = false;
    m_otherAudio = false;
    m_route = "Speaker";
    m_activationFails = false;
    m_attempts = 0;
    m_delegate.reset();
}

}  // namespace plat::media
