// The camera screen on synthetic cameras and the manual clock, casting to the scripted
// transmitter: start-up, presets, the frame road's mirroring, freeze, focus, the delayed starts
// and the sketch.

#include "app/media/ZKLiveCamViewController.h"
#include "app/photos/ZKPhotoViewerController.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/sending/ZKGenericDeviceDataTransmitter.h"
#include "app/shell/ZKAppDelegate.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "app/shell/ZKRotatableViewController.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/media/CaptureDevice.h"
#include "platform/ui/Application.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/LoopbackDongle.h"
#include "tests/support/app/ScriptedTransmitter.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace plat::media;
using plat::ui::InterfaceOrientation;
using plat::ui::testing::ShownAlert;

// Each synthetic camera offers Low, Medium and High. The two flags add the 960 x 540 preset and
// the ability to focus, so a test can take either away and watch what the screen does without it.
SyntheticCamera liveCamCamera(CaptureDevicePosition position, bool iFrame = true, bool focus = true) {
    SyntheticCamera camera{position == CaptureDevicePosition::Back ? "Back Camera" : "Front Camera",
                           position,
                           {AVCaptureSessionPresetLow, AVCaptureSessionPresetMedium, AVCaptureSessionPresetHigh},
                           focus};
    if (iFrame) {
        camera.presets.insert(AVCaptureSessionPresetiFrame960x540);
    }
    return camera;
}

// Application, DeviceInfo, CaptureDevice, Storyboard and the device registry are shared by the
// whole process, so the constructor pins or fills what the screen reads and the destructor puts
// most of it back. A test that changes more of that state must restore it too.
class LiveCam : public ::testing::Test {
protected:
    LiveCam() {
        // A 1024 x 768 pad at scale 1 makes points equal pixels. The frozen picture's size, the
        // tap positions and the converted points below all rest on these numbers.
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
        plat::ui::Application::shared().setStatusBarOrientation(InterfaceOrientation::LandscapeRight);
        // The front camera lacks the 960 x 540 preset here. Tests that need other cameras replace
        // this list before the screen's start comes due.
        CaptureDevice::setSyntheticCameras(
            {liveCamCamera(CaptureDevicePosition::Back), liveCamCamera(CaptureDevicePosition::Front, false)});
        ZKAppDelegate::create()->registerUserDefault();
        // The factory hands out the one transmitter the fixture holds, so the calls the screen
        // makes are the ones frameCount() and lastFrame() read. The lambda keeps its own shared
        // pointer to it.
        registry->registerScanner({"NoScanner", nullptr}, nullptr,
                                  {"ScriptedTransmitter", [t = transmitter] { return t; }},
                                  ZKGenericDevice::kClassName);
        // The same device object is both selected in the registry and connected in the
        // transmitter, so the two agree on where to cast.
        auto device = ZKGenericDevice::create();
        device->setIpAddress("127.0.0.1");
        registry->setSelectedDevice(device);
        transmitter->setConnectedDevice(device);
    }
    ~LiveCam() override {
        // Off screen first: a camera left running would cast through the two seconds below.
        if (presenter->presentedViewController()) {
            close();
        }
        // The window is null until a test opens the screen, and a test may fail before that.
        if (window) {
            window->setRootViewController(nullptr);
        }
        // The fixture's own references go first. The two seconds then let work still waiting on
        // the clock come due before the shared registry, cameras and storyboards are reset under
        // it.
        screen.reset();
        navigation.reset();
        clock.advance(2);
        ZKDeviceController::resetForTesting();
        CaptureDevice::resetForTesting();
        plat::ui::Storyboard::resetForTesting();
        plat::ui::Application::shared().setStatusBarOrientation(InterfaceOrientation::Unknown);
    }

    // Presents the screen as a tile opens it; it has appeared (unless told not to wait for that),
    // its start not yet due.
    void open(bool waitForAppearance = true) {
        window = plat::ui::Window::create({0, 0, 1024, 768});
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
        // Advancing by zero runs what is due now without moving the time, so the presenter is
        // settled in its window before it presents.
        clock.advance(0);
        screen = plat::ui::create<ZKLiveCamViewController>();
        navigation = plat::ui::create<ZKRotatableViewController>();
        navigation->setViewControllers({screen});
        presenter->presentViewController(navigation, false);
        // Passing false returns between presenting and appearing, the moment when the screen has
        // no capture session yet. The rotation test depends on it.
        if (waitForAppearance) {
            clock.advance(0);
        }
    }
    // Dismissing does not clear the screen pointer, so a test can still look at the sessions, the
    // input and the cached picture afterwards.
    void close() {
        presenter->dismissViewControllerAnimated(false);
        clock.advance(0);
    }
    // Counts from the start of the test, not from the last opening, so most checks compare against
    // a count taken earlier.
    size_t frameCount() const { return transmitter->calls("sendImageWithData").size(); }
    // With no frame cast, or one that does not decode, this records a failure and returns an empty
    // image, so the caller goes on to its own checks instead of reading a missing element.
    plat::Image lastFrame() const {
        const auto calls = transmitter->calls("sendImageWithData");
        EXPECT_FALSE(calls.empty());
        auto image = calls.empty() ? std::nullopt : plat::decodeImage(calls.back().data);
        EXPECT_TRUE(image);
        return image ? *image : plat::Image();
    }
    // A session that was never created counts as not running, so this can be asked before the
    // first start.
    bool anyRunning() const {
        return (screen->sessionBackCamera() && screen->sessionBackCamera()->isRunning()) ||
               (screen->sessionFrontCamera() && screen->sessionFrontCamera()->isRunning());
    }
    // The progress display is looked up on the navigation controller's view, not on the camera
    // screen's own.
    bool hudShown() const { return !plat::ui::ProgressHUD::allHUDsForView(navigation->view()).empty(); }
    // Blue follows x in the synthetic picture: left probe minus right probe, on the middle row.
    static int leftMinusRightBlue(const plat::Image& image) {
        // For a 480 pixel wide frame the probes sit at x = 48 and x = 432. Blue grows to the
        // right, so a frame as captured gives a negative result and a mirrored one a positive
        // result.
        const int y = image.height() / 2;
        return int(image.pixel(image.width() / 10, y) & 0xFF) - int(image.pixel(image.width() * 9 / 10, y) & 0xFF);
    }
    // Sets the segment and then calls the change handler itself, which is what makes the screen
    // switch. The preset test sets the index without the handler and lets the pending start pick
    // it up.
    void chooseCamera(long index) {
        screen->segmentedControlCamera()->setSelectedSegmentIndex(index);
        screen->segmentedControlValueDidChanged(screen->segmentedControlCamera());
    }

    // Members are destroyed in reverse order, so the test home and the clock outlive the registry,
    // the window and the screens declared after them. Keep these two first.
    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::shared_ptr<ZKDeviceController> registry = ZKDeviceController::sharedDeviceController();
    std::shared_ptr<support::ScriptedTransmitter> transmitter = support::ScriptedTransmitter::create();
    std::shared_ptr<plat::ui::Window> window;
    std::shared_ptr<plat::ui::ViewController> presenter = plat::ui::ViewController::create();
    std::shared_ptr<ZKRotatableViewController> navigation;
    std::shared_ptr<ZKLiveCamViewController> screen;
};

TEST_F(LiveCam, StartsHalfASecondAfterAppearingAndCastsAtMostTwentyFiveFramesASecond) {
    open();
    EXPECT_TRUE(hudShown());
    // 0.49 and then 0.01 seconds pin the delay from both sides: nothing runs just before the half
    // second, and the camera runs exactly on it.
    clock.advance(0.49);
    EXPECT_FALSE(anyRunning());
    const size_t before = frameCount();
    clock.advance(0.01);
    ASSERT_TRUE(screen->sessionBackCamera()->isRunning());
    EXPECT_FALSE(hudShown());
    // "Low", shown selected from the start, is the Medium preset on the back camera.
    EXPECT_EQ(screen->sessionBackCamera()->sessionPreset(), AVCaptureSessionPresetMedium);
    EXPECT_TRUE(screen->previewLayerBackCamera());
    clock.advance(2.0);
    // At 25 frames a second, two seconds give at most 50 frames. The lower bound of 40 leaves room
    // for frames that fall between two sending moments.
    const size_t frames = frameCount() - before;
    EXPECT_GE(frames, 40u);
    EXPECT_LE(frames, 50u);
    const plat::Image frame = lastFrame();
    EXPECT_EQ(frame.width(), 480);
    EXPECT_LT(leftMinusRightBlue(frame), -150);  // as captured
    // The cached preview, which freezing and sketching work from, has the same width as the frame
    // that was cast.
    EXPECT_EQ(screen->cachePreviewImage()->width(), 480);
}

TEST_F(LiveCam, FrontFramesAreMirrored) {
    open();
    // The switch comes while the first start is still pending. One second covers the delay of
    // either start, and the back session must exist without running.
    chooseCamera(1);
    clock.advance(1.0);
    ASSERT_TRUE(screen->sessionFrontCamera()->isRunning());
    EXPECT_FALSE(screen->sessionBackCamera()->isRunning());
    EXPECT_GT(leftMinusRightBlue(lastFrame()), 150);
}

TEST_F(LiveCam, PresetsFollowTheQualityAndTheCamera) {
    // A quality of -1 means no segment is selected and gives Low on both sides. Otherwise the
    // front camera gets one step less than the back: quality 0 is Medium at the back and Low in
    // front, quality 1 is 960 x 540 or High at the back and Medium in front.
    const struct {
        long quality;
        long camera;
        bool backIFrame;
        std::string preset;
    } cases[] = {
        {-1, 0, true, AVCaptureSessionPresetLow},          {-1, 1, true, AVCaptureSessionPresetLow},
        {0, 0, true, AVCaptureSessionPresetMedium},        {0, 1, true, AVCaptureSessionPresetLow},
        {1, 0, true, AVCaptureSessionPresetiFrame960x540}, {1, 0, false, AVCaptureSessionPresetHigh},
        {1, 1, true, AVCaptureSessionPresetMedium},
    };
    for (const auto& c : cases) {
        CaptureDevice::setSyntheticCameras({liveCamCamera(CaptureDevicePosition::Back, c.backIFrame),
                                            liveCamCamera(CaptureDevicePosition::Front, false)});
        open();
        // Both indexes are set after opening and before the half second is up, so this shows that
        // the start reads the controls when it comes due, not when it is scheduled.
        screen->segmentedControlPreset()->setSelectedSegmentIndex(c.quality);
        screen->segmentedControlCamera()->setSelectedSegmentIndex(c.camera);
        clock.advance(0.5);
        const auto session = c.camera == 0 ? screen->sessionBackCamera() : screen->sessionFrontCamera();
        ASSERT_TRUE(session->isRunning()) << c.quality << "/" << c.camera;
        EXPECT_EQ(session->sessionPreset(), c.preset) << c.quality << "/" << c.camera << "/" << c.backIFrame;
        // Closing must stop the session, put its preset back to High and detach the input. The
        // local session pointer was taken beforehand so that the same session can be checked after
        // the screen has gone.
        close();
        EXPECT_FALSE(session->isRunning());
        EXPECT_EQ(session->sessionPreset(), AVCaptureSessionPresetHigh);
        EXPECT_FALSE(screen->myDeviceInput());
        // Lets anything still scheduled by this screen pass before the next case changes the
        // cameras and opens another.
        clock.advance(1);
    }
}

TEST_F(LiveCam, FreezeSendsTheLastFrameOnceAndFreezingAgainResumes) {
    open();
    screen->segmentedControlPreset()->setSelectedSegmentIndex(1);  // 960 x 540, wider than the pad
    clock.advance(1.0);
    ASSERT_TRUE(screen->sessionBackCamera()->isRunning());
    screen->freeze();
    const size_t frozenAt = frameCount();
    // Freezing lays a white view over everything else at once, before the still picture is sent.
    ASSERT_EQ(screen->view()->subviews().back()->backgroundColor(), plat::Color::whiteColor());
    clock.advance(0.39);
    EXPECT_EQ(frameCount(), frozenAt);
    // The still goes out 0.4 seconds after freezing, and no live frame slips in between.
    clock.advance(0.01);
    ASSERT_EQ(frameCount(), frozenAt + 1);
    const plat::Image sent = lastFrame();
    // The still has the pad's full 1024 x 768, not the 960 x 540 of the capture.
    EXPECT_EQ(sent.width(), 1024);
    EXPECT_EQ(sent.height(), 768);
    // Live casting would add up to 50 frames in these two seconds. The count staying at one more
    // shows the still is not repeated.
    clock.advance(2.0);
    EXPECT_EQ(frameCount(), frozenAt + 1);
    EXPECT_TRUE(screen->myDeviceInput());  // frozen, not stopped

    // The second call resumes through the same half-second delayed start, progress display
    // included.
    screen->freeze();
    EXPECT_TRUE(hudShown());
    clock.advance(0.49);
    EXPECT_EQ(frameCount(), frozenAt + 1);
    clock.advance(0.5);
    EXPECT_FALSE(hudShown());
    // The still accounts for one of these, so at least five live frames must follow. About 12 fit
    // into the 0.49 seconds left after the start.
    EXPECT_GT(frameCount(), frozenAt + 5);
}

TEST_F(LiveCam, FrozenBackThenFrontThenBackAgainKeepsCasting) {
    open();
    clock.advance(1.0);
    screen->freeze();
    clock.advance(1.0);
    // Choosing a camera has to end the frozen state. If it outlived the switch, the session could
    // run while no frame was cast, which is why the count is checked as well as the session.
    chooseCamera(1);
    clock.advance(1.0);
    chooseCamera(0);
    clock.advance(1.0);
    const size_t count = frameCount();
    clock.advance(1.0);
    EXPECT_GT(frameCount(), count + 10);
    EXPECT_TRUE(screen->sessionBackCamera()->isRunning());
    EXPECT_TRUE(driver.alerts().empty());
}

TEST_F(LiveCam, PointConversionFollowsTheOrientation) {
    // The picture fills the view, so 1920 x 1080 is scaled by 768 / 1080 to 1365.33 x 768. Of the
    // width, 341.33 is cut off, 170.67 on each side, and 170.67 / 1365.33 = 0.125. The view's
    // corner therefore lies 0.125 into the picture, and the orientation decides which axes are
    // flipped. An unknown orientation yields the origin.
    const struct {
        InterfaceOrientation orientation;
        plat::Point expected;
    } cases[] = {
        {InterfaceOrientation::Portrait, {0.875, 0}},
        {InterfaceOrientation::PortraitUpsideDown, {0.125, 1}},
        {InterfaceOrientation::LandscapeRight, {0.125, 0}},
        {InterfaceOrientation::LandscapeLeft, {0.875, 1}},
        {InterfaceOrientation::Unknown, {0, 0}},
    };
    for (const auto& c : cases) {
        const auto p = ZKLiveCamViewController::convertPoint({0, 0}, {1024, 768}, {1920, 1080}, c.orientation);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9) << int(c.orientation);
        EXPECT_NEAR(p.y, c.expected.y, 1e-9) << int(c.orientation);
    }
    // A wider view than the picture: the height overflows instead.
    const auto tall =
        ZKLiveCamViewController::convertPoint({0, 0}, {1024, 400}, {640, 480}, InterfaceOrientation::LandscapeRight);
    // The scale is 1024 / 640 = 1.6, which makes the picture 768 high. 368 of that is cut off, 184
    // at the top, so y is 184 / 768, about 0.24.
    EXPECT_NEAR(tall.y, (1024.0 / 640 * 480 - 400) / 2 / (1024.0 / 640 * 480), 1e-9);

    open();
    // Without an input there is no picture size to convert with, and the answer is the centre.
    EXPECT_EQ(screen->myConvertPoint({0, 0}, *screen->view(), InterfaceOrientation::Portrait),
              (plat::Point{0.5, 0.5}));  // no camera attached
    screen->segmentedControlPreset()->setSelectedSegmentIndex(1);
    // Taking away the 960 x 540 preset before the start is due makes quality 1 fall back to High.
    // That picture is 16:9 like the one in the table, so the portrait corner is again 0.875.
    CaptureDevice::setSyntheticCameras({liveCamCamera(CaptureDevicePosition::Back, false)});
    clock.advance(0.5);
    const auto p = screen->myConvertPoint({0, 0}, *screen->view(), InterfaceOrientation::Portrait);
    EXPECT_NEAR(p.x, 0.875, 1e-9);  // the High picture, 1280 x 720
}

TEST_F(LiveCam, FocusShrinksTheIndicatorFocusesAndRemovesItAfterTheFirstChange) {
    open();
    clock.advance(0.5);
    screen->setFocusOnPointInView({100, 200});
    ASSERT_TRUE(screen->focusView());
    // The indicator's final frame is 40 x 40 around the tapped point: (100, 200) gives an origin
    // of (80, 180).
    EXPECT_EQ(screen->focusView()->frame(), (plat::Rect{100 - 20, 200 - 20, 40, 40}));
    EXPECT_EQ(screen->focusView()->superview(), screen->view());
    const auto camera = screen->myDeviceInput()->device();
    // The camera is left alone while the indicator shrinks, and switches to a single autofocus 0.3
    // seconds later.
    EXPECT_EQ(camera->focusMode(), CaptureFocusMode::ContinuousAutoFocus);
    clock.advance(0.3);
    EXPECT_EQ(camera->focusMode(), CaptureFocusMode::AutoFocus);
    EXPECT_TRUE(screen->focusView()->isAnimating());
    // The indicator is still there 1.29 seconds after the tap and gone at 1.31, so it stays for
    // about a second after the focus change.
    clock.advance(0.99);
    EXPECT_TRUE(screen->focusView());
    clock.advance(0.02);
    EXPECT_FALSE(screen->focusView());

    // The new list takes effect when the camera is chosen again, since that attaches a new input.
    // A camera that cannot focus gets no indicator at all.
    CaptureDevice::setSyntheticCameras({liveCamCamera(CaptureDevicePosition::Back, true, false)});
    chooseCamera(0);
    clock.advance(1.0);
    screen->setFocusOnPointInView({100, 200});
    EXPECT_FALSE(screen->focusView());
}

TEST_F(LiveCam, TapsOnThePanelDoNotFocus) {
    open();
    clock.advance(0.5);
    screen->toggleSettingView();
    ASSERT_FALSE(screen->settingView()->isHidden());
    const plat::Rect panel = screen->settingView()->frame();
    // Two points above the panel's lower edge is still inside the panel, where a tap must not
    // reach the focus handling behind it.
    driver.tap(window, plat::Point{panel.midX(), panel.maxY() - 2});
    clock.advance(0.1);
    EXPECT_FALSE(screen->focusView());
    // The same tap outside the panel does focus, which shows the first one was held back by the
    // panel and not by taps going nowhere.
    driver.tap(window, plat::Point{50, 700});
    clock.advance(0.1);
    EXPECT_TRUE(screen->focusView());
}

// A start that comes due after the screen went away, or in the background, starts nothing.
TEST_F(LiveCam, LeavingBeforeTheDelayedStartLeavesNothingRunning) {
    // First case: the screen closes 0.2 seconds into the delay that follows appearing. The
    // transmitter is new for each test, so a count of zero means nothing was ever cast.
    open();
    clock.advance(0.2);
    close();
    clock.advance(1.0);
    EXPECT_FALSE(anyRunning());
    EXPECT_EQ(frameCount(), 0u);

    // Second case: the camera was already running, and the pending start is the one left by
    // switching sides.
    open();
    clock.advance(1.0);
    chooseCamera(1);
    clock.advance(0.2);
    close();
    clock.advance(1.0);
    EXPECT_FALSE(anyRunning());

    // Third case: the screen stays open, but the start comes due while the application is in the
    // background.
    open();
    clock.advance(1.0);
    chooseCamera(0);
    plat::ui::Application::shared().enterBackground();
    clock.advance(1.0);
    EXPECT_FALSE(anyRunning());
    plat::ui::Application::shared().enterForeground();
    clock.advance(1.0);
    EXPECT_FALSE(anyRunning());  // nothing restarts on the way back
}

TEST_F(LiveCam, ARotationStartsAfterATenthWhenNoSessionExistedElseAfterFourTenths) {
    open(false);
    ASSERT_FALSE(screen->sessionBackCamera());  // turned while appearing
    plat::ui::TransitionCoordinator coordinator(0.3);
    // The size equals the current one, so the restart follows from the call itself and not from a
    // change of size.
    screen->viewWillTransitionToSize({1024, 768}, coordinator);
    clock.advance(0.1);
    EXPECT_TRUE(anyRunning());

    // Carries the clock past the half second that follows appearing, so that start cannot be
    // mistaken for the one the next rotation schedules.
    clock.advance(1.0);
    screen->viewWillTransitionToSize({1024, 768}, coordinator);
    // With a session running, the rotation stops it at once, and it stays stopped until the 0.4
    // seconds are over.
    EXPECT_FALSE(anyRunning());
    clock.advance(0.39);
    EXPECT_FALSE(anyRunning());
    clock.advance(0.01);
    EXPECT_TRUE(anyRunning());
}

// Without a camera the screen warns, starts nothing, and after the alert says so itself with its
// camera items off.
TEST_F(LiveCam, WithoutACameraTheScreenWarnsAndStartsNothing) {
    // Replaces the fixture's two cameras before the screen exists.
    CaptureDevice::setSyntheticCameras({});
    open();
    clock.advance(1.0);
    EXPECT_EQ(driver.alerts(), (std::vector<ShownAlert>{{"Error", "There is no any camera on your device", {"OK"}}}));
    EXPECT_FALSE(anyRunning());
    // The alert must be dismissed first: the label and the disabled items are what the screen
    // shows once it is gone.
    ASSERT_TRUE(driver.tapAlertButton("OK"));
    clock.advance(1.0);
    const auto label = screen->noCameraLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "There is no any camera on your device");
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->superview(), screen->view());
    EXPECT_FALSE(screen->freezeBarButtonItem()->isEnabled());
    EXPECT_FALSE(screen->settingButtonItem()->isEnabled());
}

// The settings panel shows what runs: "Low", and the back camera, or the front one when it is the
// only camera.
TEST_F(LiveCam, ThePanelShowsTheQualityAndTheCameraInUse) {
    // The second case has just a front camera, so the panel must move to index 1 by itself,
    // without a choice by the user and without an alert.
    const struct {
        std::vector<CaptureDevicePosition> cameras;
        long camera;
    } cases[] = {
        {{CaptureDevicePosition::Back, CaptureDevicePosition::Front}, 0},
        {{CaptureDevicePosition::Front}, 1},
    };
    for (const auto& c : cases) {
        std::vector<SyntheticCamera> cameras;
        for (const auto position : c.cameras) {
            cameras.push_back(liveCamCamera(position));
        }
        CaptureDevice::setSyntheticCameras(cameras);
        open();
        clock.advance(1.0);
        EXPECT_EQ(screen->segmentedControlPreset()->selectedSegmentIndex(), 0);
        EXPECT_EQ(screen->segmentedControlCamera()->selectedSegmentIndex(), c.camera);
        const auto session = c.camera == 0 ? screen->sessionBackCamera() : screen->sessionFrontCamera();
        EXPECT_TRUE(session->isRunning()) << c.camera;
        EXPECT_TRUE(driver.alerts().empty());
        // The label is not merely hidden here. While a camera exists it is never created.
        EXPECT_FALSE(screen->noCameraLabel());
        close();
        clock.advance(1);
    }
}

// A front side that does not exist shows the input error once and runs nothing.
TEST_F(LiveCam, AMissingSideShowsTheInputErrorOnce) {
    CaptureDevice::setSyntheticCameras({liveCamCamera(CaptureDevicePosition::Back)});
    open();
    clock.advance(1.0);
    chooseCamera(1);
    clock.advance(1.0);
    // Exactly one alert after a full second, so the failed start neither repeats nor falls back to
    // the back camera that was running before.
    ASSERT_EQ(driver.alerts().size(), 1u);
    EXPECT_EQ(driver.alerts().front().title, "Error");
    EXPECT_FALSE(anyRunning());
}

TEST_F(LiveCam, SketchOpensTheViewerOnTheFrozenFrameWhileCaptureGoesOn) {
    open();
    clock.advance(1.0);
    screen->freeze();
    // Waits past the 0.4 seconds after which the still is sent, so the sketch opens on a finished
    // freeze.
    clock.advance(0.5);
    screen->enableMarker();
    clock.advance(1.0);
    // The viewer arrives inside a navigation controller of its own, presented by the camera
    // screen.
    auto shown = std::dynamic_pointer_cast<plat::ui::NavigationController>(screen->presentedViewController());
    ASSERT_TRUE(shown);
    auto viewer = std::dynamic_pointer_cast<ZKPhotoViewerController>(shown->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->singleMode());
    EXPECT_EQ(viewer->navigationItem().title(), "Freezed");
    ASSERT_TRUE(viewer->images());
    // The viewer's first picture is as wide as the cached preview, not the 1024 pixels of the
    // still that was cast.
    EXPECT_EQ(viewer->images()->front()->width(), screen->cachePreviewImage()->width());
    EXPECT_EQ(shown->modalPresentationStyle(), plat::ui::ModalPresentationStyle::FullScreen);
}

// The tile's road to a real dongle transmitter and a projector on loopback. While the projector
// reads nothing, frames are dropped, not queued: the first picture it reads after resuming is
// the newest frame.
TEST_F(LiveCam, ASlowProjectorGetsTheNewestFrameNotAQueue) {
    auto options = support::FakeDongleHost::onLoopback();
    // A small receive buffer keeps the number of pictures that can sit in the sockets low, so a
    // queue in the transmitter would show up in the final count.
    options.projector.receiveBuffer = 4096;
    support::FakeDongleHost host(options);
    auto dongle = support::selectLoopbackDongle(*registry, host);
    ASSERT_TRUE(dongle);

    ZKLumoraEntryStoryboards::registerStoryboards();
    // The screen comes from the storyboard here, so open() is not used and its steps are repeated
    // around it.
    screen = std::dynamic_pointer_cast<ZKLiveCamViewController>(
        plat::ui::Storyboard::storyboardWithName(ZKLumoraEntryStoryboards::kPadStoryboard)
            ->instantiateViewControllerWithIdentifier(ZKLiveCamViewController::kStoryboardIdentifier));
    ASSERT_TRUE(screen);
    window = plat::ui::Window::create({0, 0, 1024, 768});
    window->setRootViewController(presenter);
    window->makeKeyAndVisible();
    navigation = plat::ui::create<ZKRotatableViewController>();
    navigation->setViewControllers({screen});
    presenter->presentViewController(navigation, false);
    screen->segmentedControlPreset()->setSelectedSegmentIndex(1);  // 960 x 540
    constexpr uint32_t kPictureTag = 2;
    clock.advance(1.0);
    // The projector reads in real time while the manual clock stands still, so the test waits for
    // a picture to arrive before pausing.
    ASSERT_TRUE(host.projector().waitFor([&] { return !host.projector().framesWithTag(kPictureTag).empty(); }));
    host.projector().pauseReading();
    // 12 more frames while the projector reads nothing. The pause stays well under the 11 s after
    // which a peer that takes nothing counts as gone, even on a loaded machine.
    clock.advance(0.5);
    // Closing stops the camera, so the cached picture copied next is the last frame made and
    // nothing newer can replace it.
    close();
    const plat::Image newest = *screen->cachePreviewImage();
    // Pictures read before this point are excluded, both from the search for the newest one and
    // from the count at the end.
    const size_t readBefore = host.projector().framesWithTag(kPictureTag).size();
    // Red counts frames (nine levels each); the probe is away from the moving bar.
    const auto red = [](const plat::Image& image) { return int((image.pixel(2, image.height() - 3) >> 16) & 0xFF); };
    // A tolerance of 4 is less than half the nine levels between neighbouring frames, so it allows
    // for small encoding differences without accepting the frame before.
    const auto newestArrived = [&] {
        const auto frames = host.projector().framesWithTag(kPictureTag);
        auto last = frames.size() > readBefore ? plat::decodeImage(frames.back().payload) : std::nullopt;
        return last && last->width() == newest.width() && std::abs(red(*last) - red(newest)) <= 4;
    };
    host.projector().resumeReading();
    ASSERT_TRUE(host.projector().waitFor(newestArrived));
    // What the socket buffers held when the projector stopped, then the newest: not the 12 made.
    EXPECT_LE(host.projector().framesWithTag(kPictureTag).size() - readBefore, 4u);
    // The host is local to this test and goes away before the fixture is torn down, so the
    // transmitter's connection has to end here.
    dongle->stopWifiDisplay();
}

}  // namespace
