/*
 * Checks how camera paths are listed, opened and refused, using plain files in a test home and
 * /dev/null in place of devices. The lower level reports through a plat::Error, and a capture
 * session given such a device turns that same text into a log line and stays stopped.
 */
#include "platform/core/ManualClock.h"
#include "platform/foundation/Log.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/V4L2Camera.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// No camera exists on the machines that run these tests: what is checked here is how a path that
// is no camera is met. Streaming itself needs a real device.

namespace {

using namespace plat::media;

TEST(V4L2Camera, FindsVideoNodesInNumberOrder) {
    TestHome home;
    auto dev = home.path() / "dev";
    std::filesystem::create_directories(dev);
    // Only names made of video and a number count. They are created out of order, so the sorting
    // has to come from devicePaths.
    for (const char* name : {"video10", "video2", "video0", "videox", "video", "media0", "vbi0"}) {
        std::ofstream(dev / name) << "";
    }
    // Sorted by number: as text, video10 would come before video2.
    std::vector<std::string> expected{(dev / "video0").string(), (dev / "video2").string(), (dev / "video10").string()};
    EXPECT_EQ(V4L2Camera::devicePaths(dev.string()), expected);
    EXPECT_TRUE(V4L2Camera::devicePaths((home.path() / "none").string()).empty());
}

// Two kinds of refusal are kept apart: a path that cannot be opened, with the system's reason, and
// one that opens but does not answer as a capture device.
TEST(V4L2Camera, WhatIsNoCaptureDeviceIsRefusedWithAClearError) {
    TestHome home;
    auto file = home.path() / "video0";
    std::ofstream(file) << "not a camera";
    struct Case {
        std::string path;
        long code;
        std::string text;
    };
    const std::vector<Case> cases = {
        {(home.path() / "video9").string(), V4L2Camera::CannotOpen,
         "The camera " + (home.path() / "video9").string() + " cannot be opened: No such file or directory."},
        {file.string(), V4L2Camera::NotACaptureDevice, file.string() + " is not a video capture device."},
        {"/dev/null", V4L2Camera::NotACaptureDevice, "/dev/null is not a video capture device."},
        {home.path().string(), V4L2Camera::CannotOpen,
         "The camera " + home.path().string() + " cannot be opened: Is a directory."},
    };
    // Each round starts with a fresh error, so nothing can carry over from the case before.
    for (const auto& c : cases) {
        plat::Error error;
        EXPECT_EQ(V4L2Camera::open(c.path, &error), nullptr) << c.path;
        EXPECT_EQ(error.domain, V4L2Camera::ErrorDomain);
        EXPECT_EQ(error.code, c.code) << c.path;
        EXPECT_EQ(error.localizedDescription, c.text);
    }
}

// A session on a camera that is gone does not run, says why, and makes no frames.
TEST(V4L2Camera, SessionOnADeviceThatIsNoCameraDoesNotRun) {
    TestHome home;
    plat::testing::ManualClock clock;
    // Has to exist before startRunning, whose log line it collects.
    plat::LogCapture log;
    auto device = std::make_shared<CaptureDevice>(
        SyntheticCamera{"Webcam", CaptureDevicePosition::Back, {AVCaptureSessionPresetHigh}, false, false},
        "/dev/null");
    EXPECT_EQ(device->uniqueID(), "v4l2:/dev/null");
    auto session = CaptureSession::create();
    session->addInput(CaptureDeviceInput::deviceInputWithDevice(device));
    // Reports no failure to the caller here; it shows only in isRunning and in the log.
    session->startRunning();
    EXPECT_FALSE(session->isRunning());
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"Capture session cannot start: /dev/null is not a video capture device."});
    clock.advance(1);
}

}  // namespace
