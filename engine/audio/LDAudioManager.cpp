/*
 * Builds the shared audio manager and steers the audio session, the effects engine and the long
 * sources through mode changes, muting, app switches and interruptions. The static functions share
 * one lock, which is held while a manager is being built. A mode yields both the session category
 * and m_willPlayBackgroundMusic, the flag that playing and resuming music depend on. Resigning
 * pairs with becoming active through m_resigned, and an interruption's start pairs with its end
 * through m_interrupted, so an end without its start does nothing.
 */
#include "engine/audio/LDAudioManager.h"

#include "engine/audio/LDSoundEngine.h"
#include "engine/audio/LDSoundEngineConstants.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/ProgrammingError.h"
#include "platform/core/Semaphore.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <mutex>

namespace {

// Eleven attempts have ten waits between them, so a session that keeps refusing holds the calling
// thread for about 5 seconds.
constexpr int kActivationAttempts = 11;
constexpr double kActivationRetryWait = 0.5;

// Recursive because locked functions call each other: sharedManager() calls create(), and
// initAsynchronously() calls configure(). A plain mutex would deadlock there.
std::recursive_mutex g_classLock;  // the class lock: creation, state and configuration
std::shared_ptr<LDAudioManager> g_sharedManager;
int32_t g_sharedManagerState = LDAudioManager::kStateNotInitialised;
int32_t g_configuredMode = LDAudioManager::kModeMusicWhenNoOtherAudio;
bool g_configured = false;

// The creation queue of initAsynchronously; it lives as long as the process.
plat::OperationQueue& initialiserQueue() {
    static auto* queue = new plat::OperationQueue();
    return *queue;
}

}  // namespace

// The first caller builds the manager with the lock held, so a caller on another thread waits and
// then gets the same instance. The pointer and state are set before the notification is posted, so
// an observer that asks for the manager finds it ready.
std::shared_ptr<LDAudioManager> LDAudioManager::sharedManager() {
    std::lock_guard guard(g_classLock);
    if (!g_sharedManager) {
        g_sharedManager = create(g_configured ? g_configuredMode : kModeMusicWhenNoOtherAudio);
        g_sharedManagerState = kStateInitialised;
        plat::NotificationCenter::defaultCenter().post(kLDN_AudioManagerInitialised);
    }
    return g_sharedManager;
}

int32_t LDAudioManager::sharedManagerState() {
    std::lock_guard guard(g_classLock);
    return g_sharedManagerState;
}

// Only stores the mode for the next creation; a manager that already exists keeps its own until
// setMode() is called on it.
void LDAudioManager::configure(int32_t mode) {
    std::lock_guard guard(g_classLock);
    g_configuredMode = mode;
    g_configured = true;
}

void LDAudioManager::initAsynchronously(int32_t mode) {
    std::lock_guard guard(g_classLock);
    if (g_sharedManagerState != kStateNotInitialised) {
        return;
    }
    // The state changes before the work is queued, so a second call returns early. If another
    // thread calls sharedManager() first, that call builds the manager and the queued one merely
    // finds it.
    g_sharedManagerState = kStateInitialising;
    configure(mode);
    initialiserQueue().add([] { sharedManager(); });
}

void LDAudioManager::end() {
    // Declared outside the locked block so that the last reference, if this is it, is dropped
    // after the lock is released. The destructor then runs without holding up other users of the
    // class lock.
    std::shared_ptr<LDAudioManager> ended;
    {
        std::lock_guard guard(g_classLock);
        ended = std::move(g_sharedManager);
        g_sharedManagerState = kStateNotInitialised;
    }
}

std::shared_ptr<LDAudioManager> LDAudioManager::create(int32_t mode) {
    std::lock_guard guard(g_classLock);
    if (g_sharedManager) {
        throw plat::ProgrammingError("Attempted to allocate a second instance of a singleton.",
                                     "platform/lumo2d/audio/ios/LDAudioManager", 326);
    }
    std::shared_ptr<LDAudioManager> manager(new LDAudioManager(mode));
    // Setup is kept out of the constructor because weak_from_this() yields an empty pointer until
    // a shared_ptr owns the object, and init() hands such pointers to the session, the music
    // source and the observer.
    manager->init();
    return manager;
}

LDAudioManager::LDAudioManager(int32_t mode) : m_mode(mode) {}

void LDAudioManager::init() {
    plat::media::AudioSession::sharedInstance().setDelegate(weak_from_this());
    setMode(m_mode);
    m_soundEngine = LDSoundEngine::create();
    // Channel 0 alone is marked as background music and reports to the manager, so
    // cdAudioSourceDidFinishPlaying() need not check which source has finished.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        auto source = LDLongAudioSource::create();
        source->setBackgroundMusic(channel == 0);
        m_audioSourceChannels.push_back(std::move(source));
    }
    m_backgroundMusic = m_audioSourceChannels[0];
    m_backgroundMusic->setDelegate(weak_from_this());
    // The observer holds a weak pointer; a strong one would keep the manager alive for as long as
    // the notification centre holds the callback.
    std::weak_ptr<LDAudioManager> weak = weak_from_this();
    m_observers.push_back(plat::NotificationCenter::defaultCenter().addObserver(kLDN_BadAlContext, nullptr,
                                                                                [weak](const plat::Notification&) {
                                                                                    if (auto self = weak.lock()) {
                                                                                        self->badAlContextHandler();
                                                                                    }
                                                                                }));
}

// Music is stopped and the engine reference dropped before the session is deactivated. The null
// check covers an init() that threw before the channels were made. Clearing the channels does not
// free channel 0, which m_backgroundMusic still holds until the members are destroyed.
LDAudioManager::~LDAudioManager() {
    if (m_backgroundMusic) {
        m_backgroundMusic->stop();
    }
    m_soundEngine.reset();
    for (const auto& token : m_observers) {
        plat::NotificationCenter::defaultCenter().removeObserver(token);
    }
    audioSessionSetActive(false);
    m_audioSourceChannels.clear();
}

// Can be called again at any time to reapply the category, as applicationDidBecomeActive() does.
// It updates the music flag but neither starts nor stops a source.
void LDAudioManager::setMode(int32_t mode) {
    m_mode = mode;
    switch (mode) {
        case kModeEffectsOnly:
            m_audioSessionCategory = plat::media::AVAudioSessionCategoryAmbient;
            m_willPlayBackgroundMusic = false;
            break;
        case kModeEffectsAndMusic:
            m_audioSessionCategory = plat::media::AVAudioSessionCategorySoloAmbient;
            m_willPlayBackgroundMusic = true;
            break;
        case kModeMediaPlayback:
            m_audioSessionCategory = plat::media::AVAudioSessionCategoryPlayback;
            m_willPlayBackgroundMusic = true;
            break;
        case kModePlayAndRecord:
            m_audioSessionCategory = plat::media::AVAudioSessionCategoryPlayAndRecord;
            m_willPlayBackgroundMusic = true;
            break;
        default:  // 2, and anything unknown
            // The answer holds only for the moment of the call. If another app is playing, the
            // flag becomes false and the category Ambient, which mixes with that app; otherwise
            // music is allowed under SoloAmbient, which silences others.
            m_willPlayBackgroundMusic = !isOtherAudioPlaying();
            m_audioSessionCategory = m_willPlayBackgroundMusic ? plat::media::AVAudioSessionCategorySoloAmbient
                                                               : plat::media::AVAudioSessionCategoryAmbient;
            break;
    }
    audioSessionSetCategory(m_audioSessionCategory);
}

bool LDAudioManager::audioSessionSetCategory(const std::string& category) {
    return plat::media::AudioSession::sharedInstance().setCategory(category);
}

bool LDAudioManager::audioSessionSetActive(bool active) {
    // A refused request leaves m_audioSessionActive at its previous value, so the flag records the
    // last change the session accepted.
    if (!plat::media::AudioSession::sharedInstance().setActive(active)) {
        return false;
    }
    m_audioSessionActive = active;
    return true;
}

bool LDAudioManager::isOtherAudioPlaying() const {
    return plat::media::AudioSession::sharedInstance().otherAudioIsPlaying() != 0;
}

bool LDAudioManager::isDeviceMuted() const {
    return plat::media::AudioSession::sharedInstance().audioRoute().empty();
}

std::shared_ptr<LDLongAudioSource> LDAudioManager::audioSourceForChannel(int index) const {
    if (index < 0 || index >= static_cast<int>(m_audioSourceChannels.size())) {
        return nullptr;
    }
    return m_audioSourceChannels[static_cast<size_t>(index)];
}

// Returns null for a channel other than 0 or 1. Otherwise the source comes back whether or not the
// file loaded, so a non-null result does not prove success.
std::shared_ptr<LDLongAudioSource> LDAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
    auto source = audioSourceForChannel(channel);
    if (source) {
        source->load(filePath);
    }
    return source;
}

void LDAudioManager::preloadBackgroundMusic(const std::string& filePath) {
    m_backgroundMusic->load(filePath);
}

void LDAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
    m_backgroundMusic->load(filePath);
    // A count of -1 repeats without end and 0 plays the file once. Loading and loop setup happen
    // even when the mode or mute then prevents play().
    m_backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
    if (m_willPlayBackgroundMusic && !m_mute) {
        m_backgroundMusic->play();
    }
}

void LDAudioManager::stopBackgroundMusic() {
    m_backgroundMusic->stop();
}

void LDAudioManager::pauseBackgroundMusic() {
    m_backgroundMusic->pause();
}

void LDAudioManager::resumeBackgroundMusic() {
    if (m_willPlayBackgroundMusic && !m_mute && m_backgroundMusic->paused()) {
        m_backgroundMusic->resume();
    }
}

void LDAudioManager::rewindBackgroundMusic() {
    m_backgroundMusic->rewind();
}

bool LDAudioManager::isBackgroundMusicPlaying() const {
    return m_backgroundMusic->isPlaying();
}

float LDAudioManager::getBackgroundMusicPlayingPos() const {
    return m_backgroundMusic->getPlayingPos();
}

// The early return means that a source muted on its own keeps that setting until the manager's
// value really changes, when it is overwritten. Mute and enabled are tracked separately.
void LDAudioManager::setMute(bool muteValue) {
    if (muteValue == m_mute) {
        return;
    }
    m_mute = muteValue;
    if (m_soundEngine) {
        m_soundEngine->setMute(muteValue);
    }
    for (const auto& source : m_audioSourceChannels) {
        source->setMute(muteValue);
    }
}

void LDAudioManager::setEnabled(bool enabledValue) {
    if (enabledValue == m_enabled) {
        return;
    }
    m_enabled = enabledValue;
    if (m_soundEngine) {
        m_soundEngine->setEnabled(enabledValue);
    }
    for (const auto& source : m_audioSourceChannels) {
        source->setEnabled(enabledValue);
    }
}

void LDAudioManager::setBackgroundMusicCompletionListener(std::weak_ptr<void> listener,
                                                          std::function<void()> selector) {
    m_backgroundMusicCompletionListener = std::move(listener);
    m_backgroundMusicCompletionSelector = std::move(selector);
}

void LDAudioManager::cdAudioSourceDidFinishPlaying(LDLongAudioSource&) {
    // The listener is only a lifetime check and is not passed to the callback. An expired or never
    // set listener suppresses the call.
    if (m_backgroundMusicCompletionSelector && m_backgroundMusicCompletionListener.lock()) {
        m_backgroundMusicCompletionSelector();
    }
}

void LDAudioManager::setResignBehavior(int32_t resignBehavior, bool autoHandle) {
    // Observers are registered once and stay until the manager is destroyed. A later call with
    // autoHandle false still changes the behaviour but does not unregister them.
    if (autoHandle && !m_isObservingAppEvents) {
        auto& center = plat::NotificationCenter::defaultCenter();
        std::weak_ptr<LDAudioManager> weak = weak_from_this();
        auto observe = [&](const std::string& name, void (LDAudioManager::*handler)()) {
            m_observers.push_back(center.addObserver(name, nullptr, [weak, handler](const plat::Notification&) {
                if (auto self = weak.lock()) {
                    ((*self).*handler)();
                }
            }));
        };
        observe("UIApplicationWillResignActiveNotification", &LDAudioManager::applicationWillResignActive);
        observe("UIApplicationDidBecomeActiveNotification", &LDAudioManager::applicationDidBecomeActive);
        observe("UIApplicationWillTerminateNotification", &LDAudioManager::applicationWillTerminate);
        m_isObservingAppEvents = true;
    }
    m_resignBehavior = resignBehavior;
}

void LDAudioManager::applicationWillResignActive() {
    m_resigned = true;
    // Sets the session's category directly, leaving m_mode and m_audioSessionCategory untouched,
    // so that setMode(m_mode) can restore the right one on return. This happens for each resign
    // behaviour, including doing nothing.
    audioSessionSetCategory(plat::media::AVAudioSessionCategoryAmbient);
    switch (m_resignBehavior) {
        case kResignStopAndResume:
            for (const auto& source : m_audioSourceChannels) {
                // Playing state and position are read before stop(), while they still describe the
                // running sound. The else branch clears a mark left from an earlier resign.
                if (source->isPlaying()) {
                    source->systemPaused = true;
                    source->systemPauseLocation = source->audioSourcePlayer()->currentTime();
                } else {
                    source->systemPaused = false;
                }
                source->stop();
            }
            break;
        case kResignStop:
            for (const auto& source : m_audioSourceChannels) {
                source->stop();
            }
            break;
        default:
            break;
    }
}

void LDAudioManager::applicationDidBecomeActive() {
    if (!m_resigned) {
        return;
    }
    m_resigned = false;
    setMode(m_mode);
    // setMode() has just refreshed the flag: in mode 2, audio started by another app in the
    // meantime makes it false and the loop is skipped.
    if (m_resignBehavior == kResignStopAndResume && m_willPlayBackgroundMusic) {
        for (const auto& source : m_audioSourceChannels) {
            if (source->systemPaused) {
                source->resume();  // a stopped source refuses: it stays silent
                source->systemPaused = false;
            }
        }
    }
}

void LDAudioManager::applicationWillTerminate() {
    stopBackgroundMusic();
}

void LDAudioManager::audioSessionInterrupted() {
    if (m_interrupted) {
        return;
    }
    // Set first, so a repeated start is ignored until audioSessionResumed() clears it. Detaching
    // the context leaves OpenAL without a current one, which is what the resume step and
    // badAlContextHandler() test for.
    m_interrupted = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext()) {
        alcMakeContextCurrent(nullptr);
        alGetError();
    }
}

void LDAudioManager::audioSessionResumed() {
    if (!m_interrupted) {
        return;
    }
    m_interrupted = false;
    for (int attempt = 0; attempt < kActivationAttempts && !audioSessionSetActive(true); ++attempt) {
        if (attempt + 1 < kActivationAttempts) {
            // Nothing signals this local semaphore, so the wait simply times out and acts as a
            // sleep. No wait follows the last attempt.
            plat::Semaphore pause;
            pause.wait(kActivationRetryWait);
        }
    }
    // A context that is already current is left alone. After restoring the engine's, alGetError()
    // clears any pending error so that a later check does not report it.
    if (!alcGetCurrentContext() && m_soundEngine && m_soundEngine->openALContext()) {
        alcMakeContextCurrent(m_soundEngine->openALContext());
        alGetError();
    }
}

void LDAudioManager::badAlContextHandler() {
    // Acts only when an interruption is on record and no context is current, ending it without
    // waiting for the session's own call. Otherwise the notification is ignored.
    if (m_interrupted && !alcGetCurrentContext()) {
        audioSessionResumed();
    }
}
