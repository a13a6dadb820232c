/*
 * Shows a live camera picture, passes each captured frame to SendToDevice and can open the latest
 * one in a still viewer. Changes of camera, quality or size follow one path: show the loading
 * sign, stop the session, remove the preview, then start again after a delay through startSoon,
 * which first checks that capture is still allowed. Both sessions are kept for reuse, while the
 * single input and output are attached to whichever session is being set up. Frames arrive on a
 * capture queue; the cached picture is written on the main queue.
 */
#include "app/media/ZKLiveCamViewController.h"

#include "app/media/RXCaptureDevice.h"
#include "app/media/RXCaptureVideoDataOutput.h"
#include "app/photos/ZKPhotoViewerController.h"
#include "app/photos/ZorkonImage.h"
#include "app/receivers/Zorkon.h"
#include "app/sending/SendToDevice.h"
#include "app/shell/ZKBaseNavigationController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/Application.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/Create.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <vector>

using plat::media::CaptureSession;

namespace {

bool liveCamIsPad() {
    return plat::ui::Device::currentDevice().userInterfaceIdiom() == plat::UserInterfaceIdiom::pad;
}

// One pixel per point on a pad; the screen's own scale elsewhere.
double liveCamImageScale() {
    return liveCamIsPad() ? 1.0 : plat::ui::Screen::mainScreen().scale();
}

}  // namespace

// The check makes repeated calls harmless. The factory builds a new controller for each request,
// so no state carries over from one screen to the next.
void ZKLiveCamViewController::registerStoryboard() {
    if (plat::ui::Storyboard::isRegistered(kStoryboardIdentifier)) {
        return;
    }
    plat::ui::Storyboard::Layout layout;
    layout.initialViewController = kStoryboardIdentifier;
    layout.factories[kStoryboardIdentifier] = [] {
        return std::static_pointer_cast<plat::ui::ViewController>(plat::ui::create<ZKLiveCamViewController>());
    };
    plat::ui::Storyboard::registerStoryboard(kStoryboardIdentifier, std::move(layout));
}

// Both sessions are stopped directly because stopCaptureSession deals with only one per call.
// Blocks still waiting in later can no longer lock their weak pointer and do nothing.
ZKLiveCamViewController::~ZKLiveCamViewController() {
    endFocusObservation();
    for (const auto& session : {m_backSession, m_frontSession}) {
        if (session) {
            session->stopRunning();
        }
    }
}

// Works only while a shared_ptr owns the controller; otherwise shared_from_this throws. The
// controller must therefore be created through a shared pointer, as the storyboard factory does.
std::shared_ptr<ZKLiveCamViewController> ZKLiveCamViewController::self() {
    return std::static_pointer_cast<ZKLiveCamViewController>(shared_from_this());
}

// The delayed block does not keep the screen alive, but the locked pointer holds it for as long as
// the block runs. Nothing cancels a waiting block, so each block has to check for itself whether
// its work still makes sense.
void ZKLiveCamViewController::later(double delay, std::function<void(ZKLiveCamViewController&)> block) {
    std::weak_ptr<ZKLiveCamViewController> weak = self();
    plat::DispatchQueue::main().after(delay, [weak, block = std::move(block)] {
        if (auto screen = weak.lock()) {
            block(*screen);
        }
    });
}

// Life cycle

void ZKLiveCamViewController::viewDidLoad() {
    ZKBaseViewControllerInTabbarController::viewDidLoad();
    // The buttons, controls and tap recognizer belong to the screen or its view, so their handlers
    // hold the screen weakly; a strong pointer would form a cycle and the screen would never be
    // destroyed.
    std::weak_ptr<ZKLiveCamViewController> weak = self();
    if (!m_freezeItem) {
        m_freezeItem = plat::ui::BarButtonItem::withImage(
            plat::ui::imageNamed("icon_pause"), plat::ui::BarButtonItemStyle::Plain, [weak](plat::ui::BarButtonItem&) {
                if (auto screen = weak.lock()) {
                    screen->enableMarker();
                }
            });
    }
    if (!m_settingItem) {
        m_settingItem =
            plat::ui::BarButtonItem::withImage(plat::ui::imageNamed("Setting-Gear"),
                                               plat::ui::BarButtonItemStyle::Plain, [weak](plat::ui::BarButtonItem&) {
                                                   if (auto screen = weak.lock()) {
                                                       screen->toggleSettingView();
                                                   }
                                               });
    }
    // The settings panel: quality above camera.
    m_presetControl = plat::ui::SegmentedControl::create({"", ""}, {10, 10, 220, 30});
    m_cameraControl =
        plat::ui::SegmentedControl::create({plat::localized("Back"), plat::localized("Front")}, {10, 50, 220, 30});
    // The panel shows what is in use: "Low", and the back camera unless only a front one exists.
    m_presetControl->setSelectedSegmentIndex(0);
    m_cameraControl->setSelectedSegmentIndex(
        !RXExtension::backPositionVideoCamera() && RXExtension::frontPositionVideoCamera() ? 1 : 0);
    for (const auto& control : {m_presetControl, m_cameraControl}) {
        // The control stores this handler, so it too is held weakly. The handler needs it to tell
        // segmentedControlValueDidChanged whether quality or camera was changed.
        std::weak_ptr<plat::ui::SegmentedControl> sender = control;
        control->addTarget(
            [weak, sender](plat::ui::Control&) {
                auto screen = weak.lock();
                auto control = sender.lock();
                if (screen && control) {
                    screen->segmentedControlValueDidChanged(control);
                }
            },
            plat::ui::ControlEventValueChanged);
    }
    m_settingView = plat::ui::View::create({0, 0, 240, 90});
    m_settingView->addSubview(m_presetControl);
    m_settingView->addSubview(m_cameraControl);
    const plat::Rect bounds = view()->bounds();
    m_settingView->setCenter({bounds.midX(), bounds.midY()});
    m_settingView->layer()->setCornerRadius(5.0);
    m_settingView->layer()->setBorderColor(plat::Color::whiteColor());
    m_settingView->layer()->setBorderWidth(1.0);
    m_settingView->setBackgroundColor(plat::Color::blackColor());
    m_settingView->setHidden(true);
    if (!m_settingView->superview()) {
        view()->addSubview(m_settingView);
    }
    if (m_presetControl->numberOfSegments() >= 1) {
        m_presetControl->setTitle(plat::localized("Low"), 0);
    }
    if (m_presetControl->numberOfSegments() >= 2) {
        m_presetControl->setTitle(plat::localized("High"), 1);
    }
    view()->setBackgroundColor(plat::Color::whiteColor());
    navigationItem().setTitle(plat::localized("Live Cam"));
    if (!RXExtension::backPositionVideoCamera() && !RXExtension::frontPositionVideoCamera()) {
        Zorkon::showSimpleAlertMessageWithTitle("Error", kNoCameraMessage);
        showNoCamera();
    }
    auto tap = std::make_shared<plat::ui::TapGestureRecognizer>([weak](plat::ui::GestureRecognizer& recognizer) {
        if (auto screen = weak.lock()) {
            screen->setFocusOnPointInView(recognizer.locationInView(screen->view().get()));
        }
    });
    tap->setNumberOfTapsRequired(1);
    // Taps still reach the view's own touch handling; gestureRecognizerShouldReceiveTouch decides
    // which touches the recognizer gets at all.
    tap->setCancelsTouchesInView(false);
    tap->setDelegate(weak);
    view()->addGestureRecognizer(tap);
}

void ZKLiveCamViewController::viewWillAppear(bool animated) {
    ZKBaseViewControllerInTabbarController::viewWillAppear(animated);
    // Has to be true before the delayed start from viewDidAppear runs, since mayCapture refuses
    // while it is false.
    m_shown = true;
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setBarStyle(plat::ui::BarStyle::BlackTranslucent);
    }
}

void ZKLiveCamViewController::viewDidAppear(bool animated) {
    ZKBaseViewControllerInTabbarController::viewDidAppear(animated);
    showLoading();
    setupSessionCameras();
    startSoon(kStartDelay, false, false);
}

void ZKLiveCamViewController::viewWillDisappear(bool animated) {
    ZKBaseViewControllerInTabbarController::viewWillDisappear(animated);
    // A start still waiting in later now finds mayCapture false and leaves the camera off, even
    // though it cannot be cancelled.
    m_shown = false;
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setBarStyle(plat::ui::BarStyle::Default);
    }
    stopCaptureSession();
    removePreviewLayers();
}

void ZKLiveCamViewController::didEnterBackground() {
    stopCaptureSession();
}

void ZKLiveCamViewController::logout() {
    stopCaptureSession();
    removePreviewLayers();
    ZKBaseViewControllerInTabbarController::logout();
}

void ZKLiveCamViewController::viewWillTransitionToSize(plat::Size size, plat::ui::TransitionCoordinator& coordinator) {
    ZKBaseViewControllerInTabbarController::viewWillTransitionToSize(size, coordinator);
    showLoading();
    stopCaptureSession();
    removePreviewLayers();
    // Read before setupSessionCameras, which fills both sessions; afterwards this would be true
    // every time and the first-start delay would never be chosen.
    const bool hadSession = m_backSession || m_frontSession;
    setupSessionCameras();
    startSoon(hadSession ? kRotationStartDelay : kFirstRotationStartDelay, false, false);
}

// Only Background blocks capture; an application that is merely inactive may still start. Delayed
// blocks ask this when they run, because the screen may have gone away during the wait.
bool ZKLiveCamViewController::mayCapture() const {
    return m_shown && plat::ui::Application::shared().applicationState() != plat::ui::ApplicationState::Background;
}

// The loading sign goes first, so it also disappears when the start is refused. The session then
// has to start before the preview is added, because addPreviewLayers picks its session by which
// one is running, and focusing comes last because it needs the input that the start attaches.
void ZKLiveCamViewController::startSoon(double delay, bool animatedPreview, bool focus) {
    later(delay, [animatedPreview, focus](ZKLiveCamViewController& screen) {
        screen.dismissLoading();
        if (!screen.mayCapture()) {
            return;
        }
        screen.startCaptureSession();
        screen.addPreviewLayers(animatedPreview);
        if (focus) {
            const plat::Rect frame = screen.view()->frame();
            screen.setFocusOnPointInView({frame.midX(), frame.midY()});
        }
    });
}

ViewControllerBaseCapability::Items ZKLiveCamViewController::rightItems() {
    return {m_freezeItem, m_settingItem};
}

// Runs at the end of viewDidLoad's setup, once both bar items exist. They are disabled because,
// without a camera, there is nothing to freeze or to set.
void ZKLiveCamViewController::showNoCamera() {
    m_noCameraLabel = plat::ui::Label::create(view()->bounds());
    m_noCameraLabel->setAutoresizingMask(plat::ui::AutoresizingFlexibleWidth | plat::ui::AutoresizingFlexibleHeight);
    m_noCameraLabel->setText(kNoCameraMessage);
    m_noCameraLabel->setTextColor(plat::Color::blackColor());
    m_noCameraLabel->setTextAlignment(plat::TextAlignment::Center);
    m_noCameraLabel->setNumberOfLines(0);
    view()->addSubview(m_noCameraLabel);
    for (const auto& item : {m_freezeItem, m_settingItem}) {
        if (item) {
            item->setEnabled(false);
        }
    }
}

// Actions

void ZKLiveCamViewController::toggleSettingView() {
    m_settingView->setHidden(!m_settingView->isHidden());
}

// Flips between the two segments, 0 to 1 and 1 to 0, then calls the change handler itself instead
// of counting on the control to report a change made in code.
void ZKLiveCamViewController::selectCamera() {
    m_cameraControl->setSelectedSegmentIndex((m_cameraControl->selectedSegmentIndex() + 1) % 2);
    segmentedControlValueDidChanged(m_cameraControl);
}

// Serves both controls. The new choice is not passed on: startCaptureSession and setupCamera read
// the segments once the delay is over. The camera segment has already moved when this runs, which
// is why stopping goes by the running session and not by the selected one. Only a camera switch
// animates the new preview; both kinds of change refocus on the middle.
void ZKLiveCamViewController::segmentedControlValueDidChanged(
    const std::shared_ptr<plat::ui::SegmentedControl>& sender) {
    showLoading();
    stopCaptureSession();
    removePreviewLayers();
    const bool camera = sender == m_cameraControl;
    startSoon(kStartDelay, camera, true);
}

void ZKLiveCamViewController::showLoading() {
    if (auto navigation = navigationController()) {
        plat::ui::ProgressHUD::showHUDAddedTo(navigation->view(), true);
    }
}

// Hides every sign on the navigation view, so several quick changes that each called showLoading
// leave none behind.
void ZKLiveCamViewController::dismissLoading() {
    if (auto navigation = navigationController()) {
        plat::ui::ProgressHUD::hideAllHUDsForView(navigation->view(), true);
    }
}

// Works as a toggle on the selected camera's session. When running, it flashes white, stops, and
// sends the last picture once the flash has faded; when stopped, it starts again after a delay.
// The input and output stay attached while frozen, so the restart needs no new setup.
void ZKLiveCamViewController::freeze() {
    const auto session = frontSelected() ? m_frontSession : m_backSession;
    if (!session) {
        return;
    }
    if (session->isRunning()) {
        auto white = plat::ui::View::create(view()->frame());
        white->setBackgroundColor(plat::Color::whiteColor());
        view()->addSubview(white);
        session->stopRunning();
        std::weak_ptr<ZKLiveCamViewController> weak = self();
        plat::ui::View::animateWithDuration(
            kFreezeFade, [white] { white->setAlpha(0.0); },
            [weak, white](bool) {
                // The white view is removed before the screen is checked, so it goes away even if
                // the controller has been destroyed during the fade. With no frame cached yet,
                // nothing is sent.
                white->removeFromSuperview();
                auto screen = weak.lock();
                auto last = screen ? screen->cachePreviewImage() : std::nullopt;
                if (!last) {
                    return;
                }
                const plat::Rect frame = screen->view()->frame();
                const plat::Image picture = Zorkon::aspectFillImageFrom(*last, frame.size, liveCamIsPad() ? 1.0 : 0.0);
                SendToDevice::sendImage(screen, picture);
            });
        return;
    }
    if (auto navigation = navigationController()) {
        plat::ui::ProgressHUD::showHUDAddedTo(navigation->view(), true);
    }
    // The block keeps the session chosen at the time of the call, and mayCapture is asked again
    // because the screen may have been left during the wait.
    later(kStartDelay, [session](ZKLiveCamViewController& screen) {
        if (auto navigation = screen.navigationController()) {
            plat::ui::ProgressHUD::hideAllHUDsForView(navigation->view(), true);
        }
        if (screen.mayCapture()) {
            session->startRunning();
        }
    });
}

void ZKLiveCamViewController::enableMarker() {
    ZKPhotoViewerController::registerStoryboard();
    auto viewer = std::dynamic_pointer_cast<ZKPhotoViewerController>(
        plat::ui::Storyboard::storyboardWithName(ZKPhotoViewerController::kStoryboardIdentifier)
            ->instantiateViewControllerWithIdentifier(ZKPhotoViewerController::kStoryboardIdentifier));
    if (!viewer) {
        return;
    }
    // Before the first frame has arrived there is no picture, and the viewer opens without one.
    if (auto last = cachePreviewImage()) {
        viewer->setSingleImage(std::make_shared<const plat::Image>(*last));
    }
    viewer->setEnableImagePicker(false);
    viewer->setSingleMode(true);
    viewer->setShowLogoutButton(false);
    viewer->setDismissBarButtonItem(
        plat::ui::BarButtonItem::withImage(plat::ui::imageNamed("icon_play"), plat::ui::BarButtonItemStyle::Plain, {}));
    viewer->view();  // its own title is set as it loads; ours goes over it
    viewer->navigationItem().setTitle(plat::localized("Freezed"));
    auto navigation = plat::ui::create<ZKBaseNavigationController>();
    navigation->setViewControllers({viewer});
    navigation->setModalPresentationStyle(plat::ui::ModalPresentationStyle::FullScreen);
    navigation->setModalTransitionStyle(plat::ui::ModalTransitionStyle::CoverVertical);
    presentViewController(navigation, true);
}

// Capture

void ZKLiveCamViewController::setupSessionCameras() {
    if (!m_backSession) {
        m_backSession = CaptureSession::create();
    }
    if (!m_frontSession) {
        m_frontSession = CaptureSession::create();
    }
}

void ZKLiveCamViewController::setupBackCamera() {
    setupCamera(m_backSession, RXExtension::backPositionVideoCamera(), true);
}

void ZKLiveCamViewController::setupFrontCamera() {
    setupCamera(m_frontSession, RXExtension::frontPositionVideoCamera(), false);
}

// Rebuilds the input and output on a session that is not yet running. Everything lies between
// beginConfiguration and commitConfiguration, so the changes take effect together. A failure shows
// a message but does not return early, so the commit is always reached; the caller learns of a
// missing input from m_deviceInput.
void ZKLiveCamViewController::setupCamera(const std::shared_ptr<CaptureSession>& session,
                                          const std::shared_ptr<plat::media::CaptureDevice>& camera, bool back) {
    using namespace plat::media;
    session->beginConfiguration();
    // A session frozen before a camera switch still holds its input and output: let go of them.
    for (const auto& held : {m_backSession, m_frontSession}) {
        // Tried on both sessions, because the two fields do not record which session holds them.
        if (held && m_deviceInput) {
            held->removeInput(m_deviceInput);
        }
        if (held && m_dataOutput) {
            held->removeOutput(m_dataOutput);
        }
    }
    m_deviceInput.reset();
    m_dataOutput.reset();
    plat::Error inputError;
    auto input = CaptureDeviceInput::deviceInputWithDevice(camera, &inputError);
    if (!input) {
        Zorkon::showError(inputError);
    } else if (session->canAddInput(input)) {
        session->addInput(input);
        m_deviceInput = input;
    } else {
        Zorkon::showSimpleAlertMessageWithTitle(plat::localized("Error"), "Cannot add input device.");
    }
    auto output = CaptureVideoDataOutput::create();
    if (session->canAddOutput(output)) {
        session->addOutput(output);
        m_dataOutput = output;
    } else {
        Zorkon::showSimpleAlertMessageWithTitle(plat::localized("Error"), "Cannot add output device.");
    }
    // Converting and sending a frame can take longer than the gap between frames; dropping late
    // ones keeps a backlog, and with it a growing delay, from building up.
    output->setAlwaysDiscardsLateVideoFrames(true);
    // A serial queue hands over frames one at a time and in order, away from the main thread. The
    // delegate is weak so the output does not keep the screen alive.
    output->setSampleBufferDelegate(std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate>(
                                        std::static_pointer_cast<CaptureVideoDataOutputSampleBufferDelegate>(self())),
                                    plat::DispatchQueue::serial(kCaptureQueueLabel));
    const auto connection = output->connectionWithMediaType(AVMediaTypeVideo);
    if (camera) {
        plat::Error lockError;
        if (camera->lockForConfiguration(&lockError) && input) {
            // Equal shortest and longest durations of 1/25 s, or 0.04 s, hold the camera at a
            // steady 25 frames a second.
            camera->setActiveVideoMinFrameDuration(1.0 / 25);
            camera->setActiveVideoMaxFrameDuration(1.0 / 25);
        }
        camera->unlockForConfiguration();
    }
    if (connection && connection->isVideoOrientationSupported()) {
        // The cast relies on both enumerations giving the same number to the same orientation.
        connection->setVideoOrientation(static_cast<CaptureVideoOrientation>(interfaceOrientation()));
    }
    // A preset the session refuses is skipped silently, and the one already set stays in force.
    const auto take = [&](const std::string& preset) {
        if (session->canSetSessionPreset(preset)) {
            session->setSessionPreset(preset);
        }
    };
    // The same segment means different presets per camera. "Low" is Medium on the back and Low on
    // the front; "High" is 960x540 on the back, or the High preset where that is refused, and
    // Medium on the front. Without a control or a selected segment, both get Low.
    switch (m_presetControl ? m_presetControl->selectedSegmentIndex() : -1) {
        case -1:
            take(AVCaptureSessionPresetLow);
            break;
        case 0:
            take(back ? AVCaptureSessionPresetMedium : AVCaptureSessionPresetLow);
            break;
        case 1:
            if (!back) {
                take(AVCaptureSessionPresetMedium);
            } else if (session->canSetSessionPreset(AVCaptureSessionPresetiFrame960x540)) {
                session->setSessionPreset(AVCaptureSessionPresetiFrame960x540);
            } else {
                take(AVCaptureSessionPresetHigh);
            }
            break;
        default:
            break;
    }
    session->commitConfiguration();
}

// Can be called when the session already runs: setup is then skipped and only the orientation is
// brought up to date.
void ZKLiveCamViewController::startCaptureSession() {
    if (RXExtension::videoCameraCount() == 0) {
        return;
    }
    const bool front = frontSelected();
    // Set before the session starts, so that the first frames on the capture queue already see the
    // right value.
    m_mirrorFrames = front;
    const auto& session = front ? m_frontSession : m_backSession;
    if (!session) {
        return;
    }
    if (!session->isRunning()) {
        if (front) {
            setupFrontCamera();
        } else {
            setupBackCamera();
        }
        // A side without a camera has shown its input error; there is nothing to run.
        if (!m_deviceInput) {
            return;
        }
        session->startRunning();
    }
    // Needed even after the setup above is skipped: a session that kept running would otherwise go
    // on delivering frames in the old orientation.
    if (m_dataOutput) {
        if (auto connection = m_dataOutput->connectionWithMediaType(plat::media::AVMediaTypeVideo);
            connection && connection->isVideoOrientationSupported()) {
            connection->setVideoOrientation(static_cast<plat::media::CaptureVideoOrientation>(interfaceOrientation()));
        }
    }
}

// Ends focusing first, then stops the running session and detaches its input and output. A frozen
// session is not running, so it leaves at the early return with both still attached; setupCamera
// detaches them on the next start.
void ZKLiveCamViewController::stopCaptureSession() {
    if (m_focusView) {
        m_focusView->removeFromSuperview();
        m_focusView.reset();
    }
    endFocusObservation();
    const auto session = currentRunningSession();
    if (!session || !session->isRunning()) {
        return;
    }
    session->stopRunning();
    session->beginConfiguration();
    if (m_deviceInput) {
        session->removeInput(m_deviceInput);
        // An empty m_deviceInput also turns off tap focusing and makes a focus animation still
        // under way give up when it finishes.
        m_deviceInput.reset();
    }
    if (m_dataOutput) {
        session->removeOutput(m_dataOutput);
        m_dataOutput.reset();
    }
    // This becomes the preset that stays in force if the next setup asks for one the session
    // refuses.
    session->setSessionPreset(plat::media::AVCaptureSessionPresetHigh);
    session->commitConfiguration();
}

// Takes it that at most one session runs at a time, with the back one checked first. The front
// session is returned whether it runs or not, and may be null, so a caller that needs a running
// one must test for that.
std::shared_ptr<CaptureSession> ZKLiveCamViewController::currentRunningSession() const {
    if (m_backSession && m_backSession->isRunning()) {
        return m_backSession;
    }
    return m_frontSession;
}

void ZKLiveCamViewController::addPreviewLayers(bool animated) {
    const auto session = currentRunningSession();
    if (!session) {
        return;
    }
    const bool back = session == m_backSession;
    // A reference to the member, so the assignment below replaces the stored layer. The old one is
    // detached first; otherwise repeated starts would stack previews on the view.
    auto& layer = back ? m_backPreview : m_frontPreview;
    if (layer) {
        layer->removeFromSuperlayer();
    }
    layer = plat::ui::CaptureVideoPreviewLayer::layerWithSession(session);
    layer->setVideoGravity(plat::ui::AVLayerVideoGravityResizeAspectFill);
    layer->setFrame({0, 0, view()->bounds().width(), view()->bounds().height()});
    if (auto connection = layer->connection()) {
        connection->setVideoOrientation(static_cast<plat::media::CaptureVideoOrientation>(interfaceOrientation()));
    }
    // Free layers paint under every subview; the screen has no other.
    auto insert = [host = view()->layer(), layer] { host->addSublayer(layer); };
    if (animated) {
        plat::ui::View::transitionWithView(view(), 0.5, insert);
    } else {
        insert();
    }
}

void ZKLiveCamViewController::removePreviewLayers() {
    // Goes through the members' addresses because reset must empty the members themselves; looping
    // over copies would leave the old layers stored.
    for (auto* layer : {&m_backPreview, &m_frontPreview}) {
        if (*layer) {
            (*layer)->removeFromSuperlayer();
            layer->reset();
        }
    }
}

// Focus

bool ZKLiveCamViewController::gestureRecognizerShouldReceiveTouch(plat::ui::GestureRecognizer&,
                                                                  const plat::ui::Touch& touch) {
    // Only touches on the bare view count. One on the settings panel or another subview is
    // refused, so using the controls does not move the focus.
    return touch.view() == view() && m_deviceInput && m_deviceInput->device()->isFocusPointOfInterestSupported();
}

// Moves the indicator to the point, shrinks it, and only when that animation ends asks the camera
// to focus. The first focus change reported then ends the observation and, after a short linger,
// removes the indicator. One indicator is reused for repeated taps until it is removed.
void ZKLiveCamViewController::setFocusOnPointInView(plat::Point p) {
    if (!m_deviceInput || !m_deviceInput->device()->isFocusPointOfInterestSupported()) {
        return;
    }
    if (!m_focusView) {
        m_focusView = plat::ui::ImageView::create(plat::ui::imageNamed("CameraFocusRed"));
        m_focusView->setFrame({0, 0, 40, 40});
        m_focusView->setAnimationImages(
            {plat::ui::imageNamed("CameraFocusRed"), plat::ui::imageNamed("CameraFocusGreen")});
        m_focusView->setAnimationDuration(0.2);
        m_focusView->setAnimationRepeatCount(0);
        m_focusView->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
        const auto& siblings = view()->subviews();
        // Placed at the settings panel's own index, the indicator ends up just beneath it: with
        // the panel at index 1 of two subviews, the indicator takes 1 and the panel moves to 2.
        // Without a panel it goes on top.
        long index = long(siblings.size());
        for (size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i] == m_settingView) {
                index = long(i);
            }
        }
        view()->insertSubview(m_focusView, index);
    }
    const plat::Rect current = m_focusView->frame();
    m_focusView->setFrame({p.x - 0.75 * current.width(), p.y - 0.75 * current.height(), 80, 80});
    std::weak_ptr<ZKLiveCamViewController> weak = self();
    auto indicator = m_focusView;
    plat::ui::View::animateWithDuration(
        kFocusAnimation,
        [indicator, p] {
            // Ends as a 40-point square centred on the tap: for (100, 200) its origin is (80,
            // 180).
            indicator->setFrame({p.x - 20, p.y - 20, 40, 40});
        },
        [weak, indicator, p](bool) {
            auto screen = weak.lock();
            // During the animation the session may have been stopped or the indicator replaced. In
            // either case this tap is out of date and must not touch the camera.
            if (!screen || screen->m_focusView != indicator || !screen->m_deviceInput) {
                return;
            }
            indicator->startAnimating();
            const plat::Point interest = screen->myConvertPoint(p, *screen->view(), screen->interfaceOrientation());
            const auto camera = screen->m_deviceInput->device();
            if (!camera->isFocusPointOfInterestSupported() ||
                !camera->isFocusModeSupported(plat::media::CaptureFocusMode::AutoFocus)) {
                return;
            }
            // There is room for one token only, so the observer of an earlier tap has to be
            // removed before its token is overwritten.
            screen->endFocusObservation();
            screen->m_observedCamera = camera;
            // Registered before the focus mode is set below, so that a change which follows at
            // once is not missed. The handler also holds the camera, and removing the observer
            // lets go of it.
            screen->m_focusToken = camera->addAdjustingFocusObserver([weak, camera](bool) {
                auto screen = weak.lock();
                if (!screen || screen->m_observedCamera != camera) {
                    return;
                }
                screen->endFocusObservation();
                screen->later(kFocusIndicatorLinger, [](ZKLiveCamViewController& screen) {
                    if (screen.m_focusView) {
                        screen.m_focusView->stopAnimating();
                        screen.m_focusView->removeFromSuperview();
                        screen.m_focusView.reset();
                    }
                });
            });
            if (camera->lockForConfiguration()) {
                camera->setFocusPointOfInterest(interest.x, interest.y);
                // The point alone does not start focusing; setting the mode after it does, so this
                // order matters.
                camera->setFocusMode(plat::media::CaptureFocusMode::AutoFocus);
                camera->unlockForConfiguration();
            }
        });
}

// m_observedCamera doubles as the sign that an observer is registered, so repeated calls do
// nothing. The observer has to be removed from the camera it was added to, not from the one now in
// use.
void ZKLiveCamViewController::endFocusObservation() {
    if (m_observedCamera) {
        m_observedCamera->removeAdjustingFocusObserver(m_focusToken);
        m_observedCamera.reset();
        m_focusToken = 0;
    }
}

// Turns a point in the view into fractions of the camera picture, allowing for the parts that an
// aspect-fill preview cuts off. Points inside the view give values from 0 to 1.
plat::Point ZKLiveCamViewController::convertPoint(plat::Point p, plat::Size viewSize, plat::Size aperture,
                                                  plat::ui::InterfaceOrientation orientation) {
    // Stands in with the middle of the picture where the ratios below would divide by zero or make
    // no sense.
    if (aperture.width <= 0 || aperture.height <= 0 || viewSize.width <= 0 || viewSize.height <= 0) {
        return {0.5, 0.5};
    }
    const double apertureRatio = aperture.width / aperture.height;
    const double viewRatio = viewSize.width / viewSize.height;
    double w = viewSize.width;
    double h = viewSize.height;
    double x = p.x;
    double y = p.y;
    if (apertureRatio < viewRatio) {
        // The picture is relatively taller than the view, so its top and bottom are cut off. With
        // a 240x240 view and a 480x960 aperture, h is 480 and 120 points are hidden above, so a
        // tap at y 120 becomes 240, and 240 / 480 is the middle.
        h = viewSize.width / aperture.width * aperture.height;
        y = p.y + (h - viewSize.height) / 2;
    } else if (apertureRatio > viewRatio) {
        // The same for a relatively wider picture, cut at the sides: a 240x240 view with a 960x480
        // aperture gives w 480, with 120 points hidden on the left.
        w = viewSize.height / aperture.height * aperture.width;
        x = p.x + (w - viewSize.width) / 2;
    }
    switch (orientation) {
        case plat::ui::InterfaceOrientation::Portrait:
            return {1 - x / w, y / h};
        case plat::ui::InterfaceOrientation::PortraitUpsideDown:
            return {x / w, 1 - y / h};
        case plat::ui::InterfaceOrientation::LandscapeRight:
            // LandscapeRight takes the fractions as they are, while LandscapeLeft flips both, so
            // that 0.25 becomes 0.75.
            return {x / w, y / h};
        case plat::ui::InterfaceOrientation::LandscapeLeft:
            return {1 - x / w, 1 - y / h};
        default:
            return {0, 0};
    }
}

// Takes the picture size from the current input's video port; if there were several, the last one
// would count.
plat::Point ZKLiveCamViewController::myConvertPoint(plat::Point p, const plat::ui::View& view,
                                                    plat::ui::InterfaceOrientation orientation) const {
    std::optional<plat::Size> aperture;
    if (m_deviceInput) {
        for (const auto& port : m_deviceInput->ports()) {
            if (port.mediaType == plat::media::AVMediaTypeVideo) {
                aperture = port.cleanAperture.size;
            }
        }
    }
    // No video port: the middle of the picture.
    if (!aperture) {
        return {0.5, 0.5};
    }
    return convertPoint(p, view.frame().size, *aperture, orientation);
}

// Frames, on the capture queue

void ZKLiveCamViewController::captureOutputDidOutputSampleBufferFromConnection(
    plat::media::CaptureVideoDataOutput&, const plat::media::SampleBuffer& sampleBuffer,
    plat::media::CaptureConnection&) {
    // A buffer that yields no picture is dropped here, and the cached picture stays as it was.
    plat::Image frame = RXExtension::imageFromSampleBuffer(sampleBuffer);
    if (frame.isEmpty()) {
        return;
    }
    frame.setScale(liveCamImageScale());
    // Mirroring is only marked on the picture, so it has to be done before the resampling, whose
    // result is both cached and sent.
    if (m_mirrorFrames) {
        frame.setOrientation(plat::ImageOrientation::UpMirrored);
    }
    plat::Image upright = Zorkon::imageByResample(frame);
    auto screen = self();
    // Kept on the main queue, before any later frame: a freeze reads it there.
    plat::DispatchQueue::main().async([weak = std::weak_ptr<ZKLiveCamViewController>(screen), upright] {
        // Only a weak pointer travels with the picture, so frames waiting on the main queue do not
        // prolong the screen's life.
        if (auto screen = weak.lock()) {
            screen->m_cachePreviewImage = upright;
        }
    });
    // Sent straight from the capture queue, without waiting for the main queue to store the cached
    // copy.
    SendToDevice::sendImage(screen, upright);
}

plat::ui::InterfaceOrientation ZKLiveCamViewController::interfaceOrientation() const {
    return plat::ui::Application::shared().statusBarOrientation();
}

// Before viewDidLoad has made the control, the back camera counts as selected.
bool ZKLiveCamViewController::frontSelected() const {
    return m_cameraControl && m_cameraControl->selectedSegmentIndex() != 0;
}
