/*
 * Keeps a single media player in step with the source's own flags and settings. Volume and loop
 * count are stored here as well as in the player, so values set before load() reach the player it
 * creates. The player reports back through the delegate methods at the end, which pass the end of
 * playback on to the source's own delegate. The paused and stopped flags are separate: stop()
 * blocks resume() until play() or rewind() clears it.
 */
#include "engine/audio/LDLongAudioSource.h"

#include "engine/audio/LDAudioManager.h"
#include "engine/audio/LDUtilities.h"
#include "platform/foundation/URL.h"

void LDLongAudioSource::load(const std::string& filePath) {
    if (m_state == kLASStateLoaded && filePath == m_audioSourceFilePath) {
        pause();
        rewind();
    } else {
        m_audioSourcePlayer.reset();
        m_audioSourceFilePath = filePath;
        std::string path = LDUtilities::fullPathFromRelativePath(filePath);
        plat::Error error;
        m_audioSourcePlayer =
            plat::media::AudioPlayer::createWithContentsOfURL(plat::URL::fileURLWithPath(path), &error);
        if (m_audioSourcePlayer) {
            m_audioSourcePlayer->prepareToPlay();
            // The player gets a weak pointer to this source, so the source must be owned by a
            // shared pointer for callbacks to arrive.
            m_audioSourcePlayer->setDelegate(weak_from_this());
            if (auto told = m_delegate.lock()) {
                told->cdAudioSourceFileDidChange(*this);
            }
        }
    }
    if (m_audioSourcePlayer) {
        m_audioSourcePlayer->setVolume(m_volume);
        m_audioSourcePlayer->setNumberOfLoops(m_numberOfLoops);
    }
    m_state = kLASStateLoaded;
}

void LDLongAudioSource::play() {
    if (!m_enabled) {
        return;
    }
    systemPaused = false;
    m_paused = false;
    m_stopped = false;
    if (m_audioSourcePlayer) {
        m_audioSourcePlayer->play();
    }
}

void LDLongAudioSource::stop() {
    m_paused = false;
    m_stopped = true;
    if (m_audioSourcePlayer) {
        m_audioSourcePlayer->stop();
    }
}

// Leaves m_stopped as it was, so pausing a stopped source does not make it resumable.
void LDLongAudioSource::pause() {
    m_paused = true;
    if (m_audioSourcePlayer) {
        m_audioSourcePlayer->pause();
    }
}

// Starts playback as well as moving to the start, even after stop().
void LDLongAudioSource::rewind() {
    m_paused = false;
    if (m_audioSourcePlayer) {
        m_audioSourcePlayer->setCurrentTime(0);
        m_audioSourcePlayer->play();
    }
    m_stopped = false;
}

void LDLongAudioSource::resume() {
    if (!m_stopped) {
        m_paused = false;
        if (m_audioSourcePlayer) {
            m_audioSourcePlayer->play();
        }
    }
}

bool LDLongAudioSource::isPlaying() const {
    return m_state != kLASStateUnloaded && m_audioSourcePlayer && m_audioSourcePlayer->isPlaying();
}

float LDLongAudioSource::getPlayingPos() const {
    // Without a working player, or for an empty file, nothing has played: 0, never 0 / 0.
    if (m_state == kLASStateUnloaded || !m_audioSourcePlayer || m_audioSourcePlayer->duration() <= 0) {
        return 0.0f;
    }
    // For example, 30 seconds into a 120 second file gives 0.25.
    return static_cast<float>(m_audioSourcePlayer->currentTime() / m_audioSourcePlayer->duration());
}

void LDLongAudioSource::setVolume(float newVolume) {
    m_volume = newVolume;
    // While muted the new volume is only stored; setMute(false) applies it later.
    if (m_state != kLASStateUnloaded && !m_mute && m_audioSourcePlayer) {
        m_audioSourcePlayer->setVolume(newVolume);
    }
}

void LDLongAudioSource::setMute(bool muteValue) {
    if (m_mute == muteValue) {
        return;
    }
    if (m_audioSourcePlayer) {
        m_audioSourcePlayer->setVolume(muteValue ? 0.0f : m_volume);
    }
    m_mute = muteValue;
}

void LDLongAudioSource::setEnabled(bool enabledValue) {
    if (m_enabled == enabledValue) {
        return;
    }
    m_enabled = enabledValue;
    if (!m_enabled) {
        // Returning to the start after the pause means a later play() begins from 0, not from
        // where it was cut off.
        pause();
        if (m_audioSourcePlayer) {
            m_audioSourcePlayer->setCurrentTime(0);
        }
    }
}

void LDLongAudioSource::setNumberOfLoops(long loopCount) {
    if (m_audioSourcePlayer) {
        m_audioSourcePlayer->setNumberOfLoops(loopCount);
    }
    m_numberOfLoops = loopCount;
}

void LDLongAudioSource::audioPlayerDidFinishPlayingSuccessfully(plat::media::AudioPlayer&, bool) {
    if (auto told = m_delegate.lock()) {
        told->cdAudioSourceDidFinishPlaying(*this);
    }
}

void LDLongAudioSource::audioPlayerEndInterruption(plat::media::AudioPlayer& player) {
    // Background music continues only if the manager would play it. The state is tested first, so
    // sharedManager() is not called before the manager is initialised.
    if (m_backgroundMusic && LDAudioManager::sharedManagerState() == LDAudioManager::kStateInitialised &&
        !LDAudioManager::sharedManager()->willPlayBackgroundMusic()) {
        return;
    }
    player.play();
}
