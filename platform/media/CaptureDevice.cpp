/*
 * Lists the cameras and serves their frames, either from V4L2 devices or from a process-wide table
 * of synthetic ones. A device without a path draws its own pictures, while one with a path opens a
 * stream in startCapture, which captureFrame calls again for each frame so that the stream follows
 * the size asked for. Settings may be changed only between lockForConfiguration and
 * unlockForConfiguration. The stream has a lock of its own, so opening a camera does not hold up
 * readers of the settings. Focus changes pass through setAdjusting to the main queue, where the
 * observers run.
 */
#include "platform/media/CaptureDevice.h"

#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/media/V4L2Camera.h"

#include <algorithm>

namespace plat::media {

namespace {

constexpr double kFocusTime = 0.3;

std::vector<SyntheticCamera> defaultCameras() {
    return {
        {"Back Camera",
         CaptureDevicePosition::Back,
         {AVCaptureSessionPresetLow, AVCaptureSessionPresetMedium, AVCaptureSessionPresetHigh,
          AVCaptureSessionPresetiFrame960x540},
         true,
         false},
        {"Front Camera",
         CaptureDevicePosition::Front,
         {AVCaptureSessionPresetLow, AVCaptureSessionPresetMedium, AVCaptureSessionPresetHigh},
         false,
         false},
    };
}

struct Cameras {
    std::mutex lock;
    std::vector<SyntheticCamera> cameras = defaultCameras();
    std::vector<std::shared_ptr<CaptureDevice>> devices;  // made on first use, one per camera
    bool described = false;                               // a test chose the synthetic cameras
};

// Allocated once and never freed, so the destruction of statics at exit cannot take the table from
// a thread that still uses it.
Cameras& cameras() {
    static auto* shared = new Cameras();
    return *shared;
}

}  // namespace

CaptureDevice::CaptureDevice(SyntheticCamera camera, std::string v4l2Path)
    : m_camera(std::move(camera)), m_v4l2Path(std::move(v4l2Path)) {}

CaptureDevice::~CaptureDevice() = default;

// An unknown preset gives 0 x 0; CaptureSession::canSetSessionPreset tests the width for zero to
// refuse it.
PixelSize sizeOfPreset(const std::string& preset) {
    static const std::map<std::string, PixelSize> sizes = {
        {AVCaptureSessionPresetLow, {192, 144}},
        {AVCaptureSessionPresetMedium, {480, 360}},
        {AVCaptureSessionPresetHigh, {1280, 720}},
        {AVCaptureSessionPresetiFrame960x540, {960, 540}},
    };
    auto found = sizes.find(preset);
    return found == sizes.end() ? PixelSize{} : found->second;
}

// The video capture devices present now, the first one as the back camera.
std::vector<std::shared_ptr<CaptureDevice>> v4l2Devices() {
    std::vector<std::shared_ptr<CaptureDevice>> devices;
    for (const auto& path : V4L2Camera::devicePaths()) {
        // Opened here only to read the name; startCapture opens the path again when frames are
        // wanted. A path that does not open is left out of the list.
        if (auto camera = V4L2Camera::open(path)) {
            // The back camera is the first one that opened, not the first path: if the first of
            // two paths fails, the second becomes the back camera.
            SyntheticCamera described{
                camera->cardName(),
                devices.empty() ? CaptureDevicePosition::Back : CaptureDevicePosition::Unspecified,
                {AVCaptureSessionPresetLow, AVCaptureSessionPresetMedium, AVCaptureSessionPresetHigh,
                 AVCaptureSessionPresetiFrame960x540},
                false,
                false};
            devices.push_back(std::make_shared<CaptureDevice>(std::move(described), path));
        }
    }
    return devices;
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::devicesWithMediaType(const std::string& mediaType) {
    std::string source = Settings::shared().string(plat::SettingKeys::cameraSource);
    // The guard ends with this block; the same mutex is taken again further down and is not
    // recursive.
    if (source.empty()) {
        auto& c = cameras();
        std::lock_guard guard(c.lock);
        source = c.described ? "synthetic" : "v4l2";
    }
    if (mediaType != AVMediaTypeVideo) {
        return {};
    }
    if (source == "v4l2") {
        return v4l2Devices();
    }
    // A setting with any other value gives no cameras rather than falling back to one of the two
    // sources.
    if (source != "synthetic") {
        return {};
    }
    auto& c = cameras();
    std::lock_guard guard(c.lock);
    // The devices are made once and then shared, so a focus mode set through one returned list
    // shows through the next. V4L2 devices, in contrast, are new objects on each call.
    if (c.devices.size() != c.cameras.size()) {
        c.devices.clear();
        for (const auto& camera : c.cameras) {
            c.devices.push_back(std::make_shared<CaptureDevice>(camera));
        }
    }
    return c.devices;
}

void CaptureDevice::setSyntheticCameras(std::vector<SyntheticCamera> synthetic) {
    auto& c = cameras();
    std::lock_guard guard(c.lock);
    c.cameras = std::move(synthetic);
    // Needed because the list is rebuilt only when the counts differ: two cameras replaced by two
    // others would otherwise still give the old devices.
    c.devices.clear();
    c.described = true;
}

void CaptureDevice::resetForTesting() {
    setSyntheticCameras(defaultCameras());
}

// The configuration lock is a flag, not a count: a second lock succeeds too, and a single unlock
// ends both.
bool CaptureDevice::lockForConfiguration(Error* error) {
    std::lock_guard guard(m_lock);
    if (m_camera.lockFails) {
        if (error) {
            *error = Error{"AVFoundationErrorDomain", -11852, "Cannot Use " + m_camera.name, {}};
        }
        return false;
    }
    m_locked = true;
    return true;
}

void CaptureDevice::unlockForConfiguration() {
    std::lock_guard guard(m_lock);
    m_locked = false;
}

double CaptureDevice::activeVideoMinFrameDuration() const {
    std::lock_guard guard(m_lock);
    return m_minFrameDuration;
}

// A running session reads this at every tick, so a new value sets the spacing from the next tick
// on; the maximum duration plays no part in that timing.
void CaptureDevice::setActiveVideoMinFrameDuration(double seconds) {
    std::lock_guard guard(m_lock);
    ZK_ASSERT(m_locked,
              "-[AVCaptureDevice setActiveVideoMinFrameDuration:] May not be called without first "
              "successfully gaining exclusive access to the device");
    m_minFrameDuration = seconds;
}

double CaptureDevice::activeVideoMaxFrameDuration() const {
    std::lock_guard guard(m_lock);
    return m_maxFrameDuration;
}

void CaptureDevice::setActiveVideoMaxFrameDuration(double seconds) {
    std::lock_guard guard(m_lock);
    ZK_ASSERT(m_locked,
              "-[AVCaptureDevice setActiveVideoMaxFrameDuration:] May not be called without first "
              "successfully gaining exclusive access to the device");
    m_maxFrameDuration = seconds;
}

// Reads only m_camera, which does not change after construction, and so takes no lock;
// setFocusMode relies on this, as it calls here with m_lock held. A V4L2 camera, listed without a
// focus point, supports Locked alone.
bool CaptureDevice::isFocusModeSupported(CaptureFocusMode mode) const {
    return mode == CaptureFocusMode::Locked || m_camera.focusPointOfInterestSupported;
}

CaptureFocusMode CaptureDevice::focusMode() const {
    std::lock_guard guard(m_lock);
    return m_focusMode;
}

void CaptureDevice::setFocusPointOfInterest(double, double) {
    std::lock_guard guard(m_lock);
    ZK_ASSERT(m_locked && m_camera.focusPointOfInterestSupported,
              "-[AVCaptureDevice setFocusPointOfInterest:] Setting focusPointOfInterest is not supported by this "
              "device or it is not locked for configuration");
}

void CaptureDevice::setFocusMode(CaptureFocusMode mode) {
    {
        std::lock_guard guard(m_lock);
        ZK_ASSERT(m_locked && isFocusModeSupported(mode),
                  "-[AVCaptureDevice setFocusMode:] Unsupported focus mode or the device is not locked for "
                  "configuration");
        m_focusMode = mode;
    }
    // Runs after the block above has released m_lock, which setAdjusting takes itself. The timer
    // holds a weak pointer, so a pending focus does not keep the device alive.
    if (mode == CaptureFocusMode::AutoFocus) {
        setAdjusting(true);
        std::weak_ptr<CaptureDevice> weak = weak_from_this();
        DispatchQueue::main().after(kFocusTime, [weak] {
            if (auto self = weak.lock()) {
                self->setAdjusting(false);
            }
        });
    }
}

bool CaptureDevice::isAdjustingFocus() const {
    std::lock_guard guard(m_lock);
    return m_adjusting;
}

// Tokens count up from 1 and are not reused, so removing an old token cannot hit a later observer.
int CaptureDevice::addAdjustingFocusObserver(FocusObserver observer) {
    std::lock_guard guard(m_lock);
    m_observers[m_nextToken] = std::move(observer);
    return m_nextToken++;
}

void CaptureDevice::removeAdjustingFocusObserver(int token) {
    std::lock_guard guard(m_lock);
    m_observers.erase(token);
}

void CaptureDevice::setAdjusting(bool adjusting) {
    {
        std::lock_guard guard(m_lock);
        // Setting the same value again queues nothing, which is what keeps observers to one call
        // for each change.
        if (m_adjusting == adjusting) {
            return;
        }
        m_adjusting = adjusting;
    }
    std::weak_ptr<CaptureDevice> weak = weak_from_this();
    // The value travels with the task, so an observer hears true and then false even if both
    // changes were made before the main queue got to the first.
    DispatchQueue::main().async([weak, adjusting] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // The observers are copied and called without the lock, so one may add or remove observers
        // or read the device from inside its call.
        std::map<int, FocusObserver> observers;
        {
            std::lock_guard guard(self->m_lock);
            observers = self->m_observers;
        }
        for (const auto& [token, observer] : observers) {
            observer(adjusting);
        }
    });
}

bool CaptureDevice::startCapture(PixelSize size, Error* error) {
    if (m_v4l2Path.empty()) {
        return true;
    }
    std::lock_guard guard(m_captureLock);
    if (!m_stream) {
        m_stream = V4L2Camera::open(m_v4l2Path, error);
        if (!m_stream) {
            return false;
        }
    }
    // The usual case while a session runs: captureFrame comes through here for each frame, and
    // nothing is restarted unless the size changed.
    if (m_stream->isStreaming() && m_streamSize == size) {
        return true;
    }
    if (!m_stream->start(size.width, size.height, error)) {
        m_stream.reset();  // a device unplugged meanwhile is opened afresh next time
        return false;
    }
    m_streamSize = size;
    return true;
}

std::optional<SampleBuffer> CaptureDevice::captureFrame(PixelSize size, long index, double time) {
    if (m_v4l2Path.empty()) {
        return syntheticPicture(size, index, time);
    }
    Error error;
    if (!startCapture(size, &error)) {  // a preset changed while running starts the stream again
        log("Camera: " + error.localizedDescription);
        return std::nullopt;
    }
    // startCapture takes this lock itself, so it is released between the two steps; a stopCapture
    // may slip in there, hence the test for a null stream.
    std::lock_guard guard(m_captureLock);
    return m_stream ? m_stream->latestFrame(time) : std::nullopt;
}

void CaptureDevice::stopCapture() {
    std::lock_guard guard(m_captureLock);
    m_stream.reset();
}

SampleBuffer CaptureDevice::syntheticPicture(PixelSize size, long index, double time) {
    SampleBuffer frame;
    frame.width = size.width;
    frame.height = size.height;
    frame.bytesPerRow = frame.width * 4;
    frame.presentationTime = time;
    frame.bgra.resize(static_cast<size_t>(frame.bytesPerRow) * frame.height);
    // The bar is 16 pixels wide and moves 8 per frame: at width 1280, frame 10 has it at columns
    // 80 to 95, frame 159 shows only its left half at 1272, and frame 160 starts again at 0. The
    // lower bound of 1 avoids dividing by zero for an empty size, here and in the gradients below.
    long bar = (index * 8) % std::max(size.width, 1);
    for (int y = 0; y < frame.height; ++y) {
        uint8_t* p = frame.bgra.data() + static_cast<size_t>(y) * frame.bytesPerRow;
        for (int x = 0; x < frame.width; ++x, p += 4) {
            bool inBar = x >= bar && x < bar + 16;
            // Blue rises from left to right and green from top to bottom, so a turned picture can
            // be told from an unturned one. Red outside the bar changes with the frame and wraps
            // at 256: frame 29 gives 261, stored as 5.
            p[0] = static_cast<uint8_t>(x * 255 / std::max(size.width - 1, 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(size.height - 1, 1));
            p[2] = inBar ? 255 : static_cast<uint8_t>(index * 9);
            p[3] = 255;
        }
    }
    return frame;
}

}  // namespace plat::media
