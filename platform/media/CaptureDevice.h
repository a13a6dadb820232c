#pragma once
// A camera. The setting "cameraSource" picks where cameras come from: "v4l2" gives the video
// capture devices under /dev (the first one as the back camera); "synthetic" gives the cameras
// that setSyntheticCameras describes (by default a back camera with every preset and a focus
// point, and a front camera without iFrame or focus point), each drawing a moving test picture.
// Without the setting the source is "v4l2" (no camera at all on a machine without one), unless a
// test chose the synthetic cameras through setSyntheticCameras or resetForTesting. V4L2 cameras
// take every preset, their frames scaled to the preset's size. Focus: setting the auto-focus mode
// turns "adjustingFocus" true and, 0.3 s of plat::Clock later, false again; observers hear each
// change once, on the main queue.

#include "platform/foundation/Error.h"
#include "platform/media/SampleBuffer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plat::media {

class V4L2Camera;

enum class CaptureDevicePosition { Unspecified = 0, Back = 1, Front = 2 };
enum class CaptureFocusMode { Locked = 0, AutoFocus = 1, ContinuousAutoFocus = 2 };

inline const std::string AVMediaTypeVideo = "vide";
inline const std::string AVCaptureSessionPresetLow = "AVCaptureSessionPresetLow";
inline const std::string AVCaptureSessionPresetMedium = "AVCaptureSessionPresetMedium";
inline const std::string AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";
inline const std::string AVCaptureSessionPresetiFrame960x540 = "AVCaptureSessionPresetiFrame960x540";

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The picture size of a preset; zero for an unknown one.
PixelSize sizeOfPreset(const std::string& preset);

struct SyntheticCamera {
    std::string name;
    CaptureDevicePosition position = CaptureDevicePosition::Back;
    std::set<std::string> presets;
    bool focusPointOfInterestSupported = true;
    bool lockFails = false;
};

class CaptureDevice : public std::enable_shared_from_this<CaptureDevice> {
public:
    using FocusObserver = std::function<void(bool adjustingFocus)>;

    static std::vector<std::shared_ptr<CaptureDevice>> devicesWithMediaType(const std::string& mediaType);
    static void setSyntheticCameras(std::vector<SyntheticCamera> synthetic);
    static void resetForTesting();

    // A synthetic camera, or with `v4l2Path` the device at that path described by `camera`.
    explicit CaptureDevice(SyntheticCamera camera, std::string v4l2Path = "");
    ~CaptureDevice();

    const std::string& localizedName() const { return m_camera.name; }
    std::string uniqueID() const { return m_v4l2Path.empty() ? "synthetic:" + m_camera.name : "v4l2:" + m_v4l2Path; }
    CaptureDevicePosition position() const { return m_camera.position; }
    bool hasMediaType(const std::string& mediaType) const { return mediaType == AVMediaTypeVideo; }
    bool supportsAVCaptureSessionPreset(const std::string& preset) const { return m_camera.presets.count(preset) != 0; }

    // False, with an error, when the camera refuses; then nothing below may be changed.
    bool lockForConfiguration(Error* error = nullptr);
    void unlockForConfiguration();

    // Seconds per frame; both default to 1/30.
    double activeVideoMinFrameDuration() const;
    void setActiveVideoMinFrameDuration(double seconds);
    double activeVideoMaxFrameDuration() const;
    void setActiveVideoMaxFrameDuration(double seconds);

    bool isFocusPointOfInterestSupported() const { return m_camera.focusPointOfInterestSupported; }
    bool isFocusModeSupported(CaptureFocusMode mode) const;
    CaptureFocusMode focusMode() const;
    void setFocusMode(CaptureFocusMode mode);
    void setFocusPointOfInterest(double x, double y);
    bool isAdjustingFocus() const;
    int addAdjustingFocusObserver(FocusObserver observer);
    void removeAdjustingFocusObserver(int token);

    // For sessions. startCapture readies frames of `size` (false, with an error, when the device
    // cannot give them); captureFrame gives the newest one, null when none is ready.
    bool startCapture(PixelSize size, Error* error = nullptr);
    std::optional<SampleBuffer> captureFrame(PixelSize size, long index, double time);
    void stopCapture();

    // The synthetic cameras' moving test picture, frame `index`, as the camera itself sees it.
    static SampleBuffer syntheticPicture(PixelSize size, long index, double time);

private:
    void setAdjusting(bool adjusting);

    SyntheticCamera m_camera;
    std::string m_v4l2Path;    // empty for a synthetic camera
    std::mutex m_captureLock;  // guards the two below
    std::unique_ptr<V4L2Camera> m_stream;
    PixelSize m_streamSize;
    mutable std::mutex m_lock;  // guards everything below
    bool m_locked = false;
    double m_minFrameDuration = 1.0 / 30;
    double m_maxFrameDuration = 1.0 / 30;
    CaptureFocusMode m_focusMode = CaptureFocusMode::ContinuousAutoFocus;
    bool m_adjusting = false;
    int m_nextToken = 1;
    std::map<int, FocusObserver> m_observers;
};

}  // namespace plat::media
