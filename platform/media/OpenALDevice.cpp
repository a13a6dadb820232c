/*
 * Opens at most one OpenAL device at a time and pauses it while nothing plays. The registry holds
 * only a weak pointer, so the callers' shared pointers decide how long the device lives. shared()
 * and openLoopback() open a device under sharedLock() and pass it to adopt(), which creates the
 * context and registers the result. Mixing holds are counted under m_mixingLock, and the count
 * leaving or reaching zero resumes or pauses the device.
 */
#include "platform/media/OpenALDevice.h"

#include <AL/alext.h>

#include <mutex>

namespace plat::media {

namespace {

std::mutex& sharedLock() {
    static std::mutex lock;
    return lock;
}

// Read or written only with sharedLock() held.
std::weak_ptr<OpenALDevice>& sharedDevice() {
    static std::weak_ptr<OpenALDevice> device;
    return device;
}

// The cast is unchecked, so `Function` must be the type that belongs to `name`. The result is null
// when the library lacks the function.
template <typename Function>
Function extension(const char* name) {
    return reinterpret_cast<Function>(alcGetProcAddress(nullptr, name));
}

bool canPause(ALCdevice* device) {
    return alcIsExtensionPresent(device, "ALC_SOFT_pause_device") == ALC_TRUE;
}

}  // namespace

OpenALDevice::OpenALDevice(ALCdevice* device, ALCcontext* context, int frequency, bool loopback)
    : m_device(device), m_context(context), m_frequency(frequency), m_loopback(loopback) {}

OpenALDevice::~OpenALDevice() {
    if (m_context) {
        // OpenAL does not destroy a context that is current, so it is released first; the device
        // can close only after its context is gone.
        if (alcGetCurrentContext() == m_context) {
            alcMakeContextCurrent(nullptr);
        }
        alcDestroyContext(m_context);
    }
    alcCloseDevice(m_device);
}

// Takes ownership of `device`; the caller holds sharedLock(). A refused context still yields an
// object, with a null context and the requested rate.
std::shared_ptr<OpenALDevice> OpenALDevice::adopt(ALCdevice* device, const int* attributes, int frequency,
                                                  bool loopback) {
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context) {
        alcMakeContextCurrent(context);
        // The requested rate is only a wish: asking for 44100 on a device that runs at 48000
        // records 48000.
        ALCint actual = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &actual);
        if (actual > 0) {
            frequency = actual;
        }
    }
    std::shared_ptr<OpenALDevice> opened(new OpenALDevice(device, context, frequency, loopback));
    sharedDevice() = opened;
    std::lock_guard guard(opened->m_mixingLock);
    opened->pauseWhenIdle();  // nothing plays yet
    return opened;
}

std::shared_ptr<OpenALDevice> OpenALDevice::current() {
    std::lock_guard guard(sharedLock());
    return sharedDevice().lock();
}

std::shared_ptr<OpenALDevice> OpenALDevice::shared(int frequency) {
    std::lock_guard guard(sharedLock());
    if (auto open = sharedDevice().lock()) {
        return open;
    }
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        return nullptr;
    }
    // The list is pairs of key and value ended by 0.
    const ALCint withRate[] = {ALC_FREQUENCY, frequency, 0};
    return adopt(device, frequency > 0 ? withRate : nullptr, frequency, false);
}

std::shared_ptr<OpenALDevice> OpenALDevice::openLoopback(int frequency) {
    std::lock_guard guard(sharedLock());
    if (!sharedDevice().expired() || !alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        return nullptr;
    }
    auto open = extension<LPALCLOOPBACKOPENDEVICESOFT>("alcLoopbackOpenDeviceSOFT");
    ALCdevice* device = open ? open(nullptr) : nullptr;
    if (!device) {
        return nullptr;
    }
    const ALCint attributes[] = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, frequency, 0};
    return adopt(device, attributes, frequency, true);
}

// `out` needs room for two floats a frame, so 512 frames fill 1024 floats.
bool OpenALDevice::render(float* out, int frames) {
    static const auto renderSamples = extension<LPALCRENDERSAMPLESSOFT>("alcRenderSamplesSOFT");
    if (!m_loopback || !renderSamples || frames < 0) {
        return false;
    }
    renderSamples(m_device, out, frames);
    return true;
}

OpenALDevice::MixingHold OpenALDevice::holdMixing() {
    MixingHold hold;
    std::lock_guard guard(m_mixingLock);
    // Only the first hold resumes. m_paused is set solely where the pause extension is present, so
    // the resume function exists here.
    if (m_holds++ == 0 && m_paused) {
        static const auto resume = extension<LPALCDEVICERESUMESOFT>("alcDeviceResumeSOFT");
        resume(m_device);
        m_paused = false;
    }
    // The hold shares ownership, so the device cannot close while a sound holds it.
    hold.m_device = shared_from_this();
    return hold;
}

void OpenALDevice::letGo() {
    std::lock_guard guard(m_mixingLock);
    --m_holds;
    pauseWhenIdle();
}

void OpenALDevice::pauseWhenIdle() {
    if (m_holds == 0 && !m_paused && !m_loopback && m_context && canPause(m_device)) {
        static const auto pause = extension<LPALCDEVICEPAUSESOFT>("alcDevicePauseSOFT");
        pause(m_device);
        m_paused = true;
    }
}

bool OpenALDevice::isPaused() const {
    std::lock_guard guard(m_mixingLock);
    return m_paused;
}

OpenALDevice::MixingHold& OpenALDevice::MixingHold::operator=(MixingHold&& other) noexcept {
    // The old hold is given up before the new one is taken; without the self check, a hold moved
    // onto itself would end.
    if (this != &other) {
        release();
        m_device = std::move(other.m_device);
    }
    return *this;
}

void OpenALDevice::MixingHold::release() {
    // Emptying m_device first makes a second release() do nothing. The local pointer keeps the
    // device alive until letGo() has unlocked its mutex, even if this was the last reference.
    if (auto device = std::move(m_device)) {
        device->letGo();
    }
}

}  // namespace plat::media
