#pragma once
// Runs one camera into video data outputs. While running it makes a frame every frame duration
// of the camera (activeVideoMinFrameDuration) on plat::Clock, the first one frame duration after
// startRunning, at the preset's size, turned to each connection's video orientation, and offers
// it to each output. A preset the camera cannot take is refused.

#include "platform/core/DispatchQueue.h"
#include "platform/media/CaptureDeviceInput.h"
#include "platform/media/CaptureVideoDataOutput.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat::media {

class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
public:
    static std::shared_ptr<CaptureSession> create() { return std::make_shared<CaptureSession>(); }
    ~CaptureSession();

    std::string sessionPreset() const;
    bool canSetSessionPreset(const std::string& preset) const;
    // Does nothing for a preset canSetSessionPreset refuses.
    void setSessionPreset(const std::string& preset);

    bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
    void addInput(std::shared_ptr<CaptureDeviceInput> input);
    void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);
    bool canAddOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) const;
    void addOutput(std::shared_ptr<CaptureVideoDataOutput> output);
    void removeOutput(const std::shared_ptr<CaptureVideoDataOutput>& output);
    void beginConfiguration() {}
    void commitConfiguration() {}

    void startRunning();
    void stopRunning();
    bool isRunning() const;
    // Stops every running session and waits for a frame being made; the application calls it on
    // its way out, so that no session works on a pooled thread while the process ends.
    static void stopAllRunning();

    // The picture the camera shows now, upright for `orientation`; for previews and tests.
    static SampleBuffer makeFrame(PixelSize size, long index, CaptureVideoOrientation orientation, double time);

private:
    void tick(unsigned generation);

    mutable std::mutex m_lock;  // guards the fields below
    std::string m_preset = AVCaptureSessionPresetHigh;
    std::shared_ptr<CaptureDeviceInput> m_input;
    std::vector<std::shared_ptr<CaptureVideoDataOutput>> m_outputs;
    bool m_running = false;
    unsigned m_generation = 0;  // a stop ends the ticks of the run before it
    long m_frameIndex = 0;
    DispatchQueue m_queue{DispatchQueue::serial("plat.media.CaptureSession")};
};

}  // namespace plat::media
