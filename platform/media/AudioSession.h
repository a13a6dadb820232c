#pragma once
// The process's audio session: it records the category and whether it is active, and tells its
// delegate when an interruption begins and ends. Linux has no such arbiter, so every call succeeds
// unless a test makes activation fail; tests also set whether other audio plays and the current
// route, and begin and end interruptions. Delegate calls run on the thread that caused them.

#include "platform/foundation/Error.h"

#include <memory>
#include <mutex>
#include <string>

namespace plat::media {

inline const std::string AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline const std::string AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline const std::string AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline const std::string AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline const std::string AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

class AudioSessionDelegate {
public:
    virtual ~AudioSessionDelegate() = default;
    virtual void beginInterruption() {}
    virtual void endInterruption() {}
};

class AudioSession {
public:
    static AudioSession& sharedInstance();

    bool setCategory(const std::string& category, Error* error = nullptr);
    std::string category() const;
    // False, with an error, while a test makes activation fail.
    bool setActive(bool active, Error* error = nullptr);
    bool isActive() const;
    std::shared_ptr<AudioSessionDelegate> delegate() const;
    void setDelegate(std::weak_ptr<AudioSessionDelegate> delegate);

    // The session's properties: other audio playing ('othr', non-zero when it does) and the
    // current route ('rout'; "Speaker" by default, empty when there is none).
    uint32_t otherAudioIsPlaying() const;
    std::string audioRoute() const;

    // For tests.
    void setOtherAudioPlayingForTesting(bool playing);
    void setAudioRouteForTesting(const std::string& route);
    void setActivationFailsForTesting(bool fails);
    // Attempts to activate since the last reset, successful or not.
    int activationAttempts() const;
    // Pauses every audio player that plays and tells the delegate, then the players' delegates.
    void beginInterruptionForTesting();
    // Tells the delegate, then the delegates of the players the interruption paused.
    void endInterruptionForTesting();
    void resetForTesting();

private:
    AudioSession() = default;

    mutable std::mutex m_lock;  // guards the fields below
    std::string m_category = AVAudioSessionCategorySoloAmbient;
    bool m_active = false;
    bool m_otherAudio = false;
    std::string m_route = "Speaker";
    bool m_activationFails = false;
    int m_attempts = 0;
    std::weak_ptr<AudioSessionDelegate> m_delegate;
};

}  // namespace plat::media
