/*
 * Runs a capture session on synthetic cameras under a hand-moved clock and checks which frames
 * come out, when, and at what size. The fixture wires a camera, an input and a video output into a
 * started session; a recorder, called on a serial queue, notes each frame it gets. Nothing is
 * expected to arrive until a test advances the clock, so frame counts and times can be compared
 * exactly. Device state is shared by the whole process, so the fixture resets it before and after
 * each test.
 */
#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/core/Semaphore.h"
#include "platform/media/CaptureSession.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace plat::media;
using plat::ui::AVLayerVideoGravityResizeAspectFill;
using plat::ui::CaptureVideoPreviewLayer;

// Records each frame's size and time; may spend clock time on each.
class FrameRecorder : public CaptureVideoDataOutputSampleBufferDelegate {
public:
    explicit FrameRecorder(double busySeconds = 0) : m_busy(busySeconds) {}

    // The frame is recorded before any time is spent on it, so deliveredAt is the moment of the
    // call and not of its end. The lock covers only the recording and is released before the wait.
    void captureOutputDidOutputSampleBufferFromConnection(CaptureVideoDataOutput&, const SampleBuffer& frame,
                                                          CaptureConnection&) override {
        {
            std::lock_guard guard(m_lock);
            frames.push_back({frame.width, frame.height, frame.presentationTime, plat::Clock::now()});
            // One bad frame keeps ok false for good. A good one has rows without padding at 4
            // bytes a pixel, so 1280x720 needs 5120 bytes a row and 3686400 in all.
            ok = ok && frame.bytesPerRow == frame.width * 4 &&
                 frame.bgra.size() == static_cast<size_t>(frame.bytesPerRow) * frame.height;
        }
        if (m_busy > 0) {
            // Nothing signals this semaphore, so the wait lasts its full time-out and keeps the
            // serial queue busy meanwhile.
            plat::Semaphore never;
            never.wait(m_busy);
        }
    }

    struct Seen {
        int width, height;
        double time, deliveredAt;
    };
    // Filled under m_lock; the tests read it without the lock, between clock advances.
    std::vector<Seen> frames;
    bool ok = true;

private:
    double m_busy;
    std::mutex m_lock;
};

class CaptureSessionTest : public ::testing::Test {
protected:
    void SetUp() override { CaptureDevice::resetForTesting(); }
    void TearDown() override {
        // One second outlasts the 0.2 s that the slowest recorder spends on a frame, so a wait
        // still pending can end before the devices are reset.
        clock.advance(1);
        CaptureDevice::resetForTesting();
    }
    // Null when no camera has that position; the callers use the result unchecked.
    std::shared_ptr<CaptureDevice> camera(CaptureDevicePosition position) {
        for (const auto& device : CaptureDevice::devicesWithMediaType(AVMediaTypeVideo)) {
            if (device->position() == position) {
                return device;
            }
        }
        return nullptr;
    }
    // A session on the camera at 25 frames a second, its output telling `recorder`.
    std::shared_ptr<CaptureSession> running(
        CaptureDevicePosition position, const std::string& preset, const std::shared_ptr<FrameRecorder>& recorder,
        CaptureVideoOrientation orientation = CaptureVideoOrientation::LandscapeRight) {
        auto device = camera(position);
        EXPECT_TRUE(device->lockForConfiguration());
        // Equal shortest and longest durations pin the rate: one frame every 0.04 s. Both are set
        // while the configuration lock is held.
        device->setActiveVideoMinFrameDuration(1.0 / 25);
        device->setActiveVideoMaxFrameDuration(1.0 / 25);
        device->unlockForConfiguration();
        auto session = CaptureSession::create();
        auto input = CaptureDeviceInput::deviceInputWithDevice(device);
        EXPECT_TRUE(session->canAddInput(input));
        session->addInput(input);
        auto output = CaptureVideoDataOutput::create();
        output->setSampleBufferDelegate(recorder, plat::DispatchQueue::serial("com.zk.LiveCam.VidoDataOutput"));
        session->addOutput(output);
        // The connection is asked for only after the output has joined a session that already has
        // its input.
        output->connectionWithMediaType(AVMediaTypeVideo)->setVideoOrientation(orientation);
        // The preset comes after the input, so the camera's own limits apply: one it lacks is
        // refused and the session keeps the preset it had.
        session->setSessionPreset(preset);
        session->startRunning();
        return session;
    }

    TestHome home;
    plat::testing::ManualClock clock;
};

TEST_F(CaptureSessionTest, OneSecondGivesTwentyFiveFramesAtThePresetsSize) {
    const struct {
        std::string preset;
        CaptureVideoOrientation orientation;
        int width, height;
    } cases[] = {
        {AVCaptureSessionPresetHigh, CaptureVideoOrientation::LandscapeRight, 1280, 720},
        {AVCaptureSessionPresetiFrame960x540, CaptureVideoOrientation::LandscapeLeft, 960, 540},
        {AVCaptureSessionPresetLow, CaptureVideoOrientation::Portrait, 144, 192},
    };
    for (const auto& c : cases) {
        auto recorder = std::make_shared<FrameRecorder>();
        auto session = running(CaptureDevicePosition::Back, c.preset, recorder, c.orientation);
        clock.advance(1.0);
        session->stopRunning();
        // A session that ran on after stopRunning would add frames in this second and break the
        // count of 25.
        clock.advance(1.0);
        ASSERT_EQ(recorder->frames.size(), 25u) << c.preset;
        EXPECT_EQ(recorder->frames.front().width, c.width) << c.preset;
        EXPECT_EQ(recorder->frames.front().height, c.height) << c.preset;
        EXPECT_TRUE(recorder->ok);
    }
}

TEST_F(CaptureSessionTest, FrontCameraWithoutIFrameRefusesIt) {
    auto recorder = std::make_shared<FrameRecorder>();
    auto session = running(CaptureDevicePosition::Front, AVCaptureSessionPresetiFrame960x540, recorder);
    EXPECT_FALSE(session->canSetSessionPreset(AVCaptureSessionPresetiFrame960x540));
    // The helper already asked for the refused preset, so this shows that the refusal left the
    // session at High.
    EXPECT_EQ(session->sessionPreset(), AVCaptureSessionPresetHigh);
    session->setSessionPreset(AVCaptureSessionPresetLow);
    EXPECT_EQ(session->sessionPreset(), AVCaptureSessionPresetLow);
    session->stopRunning();
}

// The point conversion of the camera screen reads the picture size from the input's port.
TEST_F(CaptureSessionTest, CleanApertureFollowsTheSessionsPreset) {
    auto input = CaptureDeviceInput::deviceInputWithDevice(camera(CaptureDevicePosition::Back));
    // Asks the input for its ports anew each time, since the aperture changes with the session:
    // empty before joining one, the preset's size while in it, empty again once removed.
    const auto aperture = [&] {
        const auto ports = input->ports();
        EXPECT_EQ(ports.size(), 1u);
        EXPECT_EQ(ports.front().mediaType, AVMediaTypeVideo);
        return ports.front().cleanAperture;
    };
    EXPECT_TRUE(aperture().isEmpty());
    auto session = CaptureSession::create();
    session->addInput(input);
    EXPECT_EQ(aperture(), plat::Rect(0, 0, 1280, 720));
    session->setSessionPreset(AVCaptureSessionPresetiFrame960x540);
    EXPECT_EQ(aperture(), plat::Rect(0, 0, 960, 540));
    session->removeInput(input);
    EXPECT_TRUE(aperture().isEmpty());
}

// A delegate that takes 0.2 s a frame gets every fifth frame, each the one just made.
TEST_F(CaptureSessionTest, LateFramesAreDroppedNotQueued) {
    auto recorder = std::make_shared<FrameRecorder>(0.2);
    auto session = running(CaptureDevicePosition::Back, AVCaptureSessionPresetHigh, recorder);
    clock.advance(1.0);
    session->stopRunning();
    // Five whichever way the ties go: with gaps of 0.2 s the frames are those of 0.04, 0.24, 0.44,
    // 0.64 and 0.84; with gaps of 0.24 s those of 0.04, 0.28, 0.52, 0.76 and 1.00.
    ASSERT_EQ(recorder->frames.size(), 5u);
    EXPECT_NEAR(recorder->frames[0].time, 0.04, 1e-9);
    for (size_t i = 0; i < recorder->frames.size(); ++i) {
        // A queued frame would show here: one made at 0.08 could be delivered only at 0.24, when
        // the recorder is free.
        EXPECT_NEAR(recorder->frames[i].deliveredAt, recorder->frames[i].time, 1e-9) << i;  // made just now
        if (i > 0) {
            // The first frame due once the delegate is free (a tie with its end may go either way).
            double gap = recorder->frames[i].time - recorder->frames[i - 1].time;
            EXPECT_GE(gap, 0.2 - 1e-9) << i;
            EXPECT_LE(gap, 0.24 + 1e-9) << i;
        }
    }
}

TEST_F(CaptureSessionTest, AutoFocusAdjustsForAMomentAndObserversHearEachChangeOnce) {
    auto back = camera(CaptureDevicePosition::Back);
    std::vector<bool> seen;
    int token = back->addAdjustingFocusObserver([&](bool adjusting) { seen.push_back(adjusting); });
    ASSERT_TRUE(back->lockForConfiguration());
    back->setFocusPointOfInterest(0.5, 0.5);
    back->setFocusMode(CaptureFocusMode::AutoFocus);
    back->unlockForConfiguration();
    clock.advance(0.29);
    // Setting both the point and the mode gives a single true; the matching false comes once 0.3 s
    // have passed.
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_TRUE(back->isAdjustingFocus());
    clock.advance(0.01);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // The observer holds a reference to the local vector, so it is removed before the test ends.
    back->removeAdjustingFocusObserver(token);

    // Replaces the camera list, so the checks below look the camera up again; back still holds the
    // earlier device.
    CaptureDevice::setSyntheticCameras(
        {{"Broken", CaptureDevicePosition::Back, {AVCaptureSessionPresetHigh}, false, true}});
    plat::Error error;
    EXPECT_FALSE(camera(CaptureDevicePosition::Back)->lockForConfiguration(&error));
    EXPECT_FALSE(error.localizedDescription.empty());
    EXPECT_FALSE(camera(CaptureDevicePosition::Back)->isFocusPointOfInterestSupported());
}

TEST_F(CaptureSessionTest, PreviewLayerShowsTheLatestFrameTurnedLikeItsConnection) {
    auto recorder = std::make_shared<FrameRecorder>();
    auto session = running(CaptureDevicePosition::Back, AVCaptureSessionPresetMedium, recorder);
    auto preview = CaptureVideoPreviewLayer::layerWithSession(session);
    EXPECT_EQ(preview->videoGravity(), AVLayerVideoGravityResizeAspectFill);
    // Turns the preview's connection alone: its 480x360 picture becomes 360x480.
    preview->connection()->setVideoOrientation(CaptureVideoOrientation::Portrait);
    clock.advance(0.2);
    ASSERT_TRUE(preview->contents());
    EXPECT_EQ(preview->contents()->width(), 360);
    EXPECT_EQ(preview->contents()->height(), 480);
    EXPECT_EQ(recorder->frames.back().width, 480);  // the other output keeps its own orientation
    session->stopRunning();
}

}  // namespace
