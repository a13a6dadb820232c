#pragma once
// The process's one OpenAL device and context, shared by everything that plays sound (the engine's
// sound effects, the media audio player). The first user opens them, at the output rate it asks
// for, and makes the context current; the last one to let go makes no context current, destroys
// the context and closes the device. A loopback device can stand in for the output: it mixes only
// when asked to render, so a test hears the result without waiting.
//
// An output device mixes only while someone holds it mixing (holdMixing(): a sound that plays);
// with no hold it is paused, its mixer thread stopped, and the next hold resumes it before that
// sound starts. A loopback device is never paused.

#include <AL/alc.h>

#include <memory>
#include <mutex>

namespace plat::media {

class OpenALDevice : public std::enable_shared_from_this<OpenALDevice> {
public:
    // Held while a sound may play on the device; letting it go (or release()) says it ended.
    class MixingHold {
    public:
        MixingHold() = default;
        ~MixingHold() { release(); }
        MixingHold(MixingHold&& other) noexcept = default;
        MixingHold& operator=(MixingHold&& other) noexcept;
        MixingHold(const MixingHold&) = delete;
        MixingHold& operator=(const MixingHold&) = delete;

        void release();
        bool isHeld() const { return m_device != nullptr; }

    private:
        friend class OpenALDevice;
        std::shared_ptr<OpenALDevice> m_device;
    };

    // The open device, or the default output opened at `frequency` Hz (0: the device's own
    // rate). Null when no device can be opened. A device that is open already keeps its rate.
    static std::shared_ptr<OpenALDevice> shared(int frequency);
    // The open device, without opening one.
    static std::shared_ptr<OpenALDevice> current();
    // Opens a stereo float loopback device at `frequency` Hz as the shared one. Null when a device
    // is open already or the library has no loopback devices.
    static std::shared_ptr<OpenALDevice> openLoopback(int frequency);

    ~OpenALDevice();
    OpenALDevice(const OpenALDevice&) = delete;
    OpenALDevice& operator=(const OpenALDevice&) = delete;

    ALCdevice* device() const { return m_device; }
    ALCcontext* context() const { return m_context; }  // null when the device refused a context
    int frequency() const { return m_frequency; }
    bool isLoopback() const { return m_loopback; }

    // Mixes `frames` interleaved stereo float frames into `out`. False unless loopback.
    bool render(float* out, int frames);

    // Resumes a paused device; it mixes until the last hold goes.
    [[nodiscard]] MixingHold holdMixing();
    // True while the device is paused: nothing holds it mixing.
    bool isPaused() const;

private:
    OpenALDevice(ALCdevice* device, ALCcontext* context, int frequency, bool loopback);
    static std::shared_ptr<OpenALDevice> adopt(ALCdevice* device, const int* attributes, int frequency, bool loopback);
    void letGo();
    void pauseWhenIdle();  // m_mixingLock held

    ALCdevice* m_device;
    ALCcontext* m_context;
    int m_frequency;
    bool m_loopback;
    mutable std::mutex m_mixingLock;  // guards the two fields below and the pause and resume calls
    int m_holds = 0;
    bool m_paused = false;
};

}  // namespace plat::media
