#pragma once
// The "Live Cam" feature screen: shows the back or front camera over the whole screen and casts
// every frame (at most 25 a second, late ones dropped) from the capture queue. The user picks the
// camera and a quality, taps to focus, freezes the picture (the last frame stays on the TV) and
// opens the frozen frame in the photo viewer to draw on it. Without a camera it says so in place
// of the picture and its camera items are off; its back item leads back as ever.
//
// Capture runs only while the screen is shown and the app is in the foreground: a delayed start
// that comes due after the screen went away, or in the background, starts nothing.
//
// Its fields are used on the main queue: the capture queue reads only the mirror flag and hands
// each frame it keeps to the main queue.

#include "app/shell/ZKBaseViewControllerInTabbarController.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/media/CaptureSession.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/InterfaceOrientation.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace plat::ui {
class CaptureVideoPreviewLayer;
class ImageView;
class Label;
class SegmentedControl;
class View;
}  // namespace plat::ui

class ZKLiveCamViewController : public ZKBaseViewControllerInTabbarController,
                                public plat::media::CaptureVideoDataOutputSampleBufferDelegate,
                                public plat::ui::GestureRecognizerDelegate {
public:
    inline static const std::string kStoryboardIdentifier = "liveCamViewController";
    inline static const std::string kCaptureQueueLabel = "com.zk.LiveCam.VidoDataOutput";
    static constexpr double kStartDelay = 0.5;
    static constexpr double kFreezeFade = 0.4;
    static constexpr double kFocusAnimation = 0.3;
    static constexpr double kFocusIndicatorLinger = 1.0;
    static constexpr double kFirstRotationStartDelay = 0.1;
    static constexpr double kRotationStartDelay = 0.4;
    inline static const std::string kNoCameraMessage = "There is no any camera on your device";

    // Registers the storyboard "liveCamViewController" unless it is registered already.
    static void registerStoryboard();

    ~ZKLiveCamViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didEnterBackground() override;
    void logout() override;
    void viewWillTransitionToSize(plat::Size size, plat::ui::TransitionCoordinator& coordinator) override;

    Items rightItems() override;

    // Actions.
    void enableMarker();
    void toggleSettingView();
    void freeze();
    void selectCamera();
    void segmentedControlValueDidChanged(const std::shared_ptr<plat::ui::SegmentedControl>& sender);
    void showLoading();
    void dismissLoading();

    // Capture.
    void setupSessionCameras();
    void setupBackCamera();
    void setupFrontCamera();
    void startCaptureSession();
    void stopCaptureSession();
    std::shared_ptr<plat::media::CaptureSession> currentRunningSession() const;
    void addPreviewLayers(bool animated);
    void removePreviewLayers();
    void setFocusOnPointInView(plat::Point point);
    plat::Point myConvertPoint(plat::Point point, const plat::ui::View& view,
                               plat::ui::InterfaceOrientation orientation) const;
    // The point of interest for `point` of a view of `viewSize` over a picture of `aperture`.
    static plat::Point convertPoint(plat::Point point, plat::Size viewSize, plat::Size aperture,
                                    plat::ui::InterfaceOrientation orientation);

    void captureOutputDidOutputSampleBufferFromConnection(plat::media::CaptureVideoDataOutput& output,
                                                          const plat::media::SampleBuffer& sampleBuffer,
                                                          plat::media::CaptureConnection& connection) override;
    bool gestureRecognizerShouldReceiveTouch(plat::ui::GestureRecognizer& recognizer,
                                             const plat::ui::Touch& touch) override;

    const std::shared_ptr<plat::ui::SegmentedControl>& segmentedControlPreset() const { return m_presetControl; }
    const std::shared_ptr<plat::ui::SegmentedControl>& segmentedControlCamera() const { return m_cameraControl; }
    const std::shared_ptr<plat::ui::View>& settingView() const { return m_settingView; }
    const std::shared_ptr<plat::media::CaptureSession>& sessionBackCamera() const { return m_backSession; }
    const std::shared_ptr<plat::media::CaptureSession>& sessionFrontCamera() const { return m_frontSession; }
    const std::shared_ptr<plat::media::CaptureDeviceInput>& myDeviceInput() const { return m_deviceInput; }
    const std::shared_ptr<plat::media::CaptureVideoDataOutput>& myDataOutput() const { return m_dataOutput; }
    const std::shared_ptr<plat::ui::CaptureVideoPreviewLayer>& previewLayerBackCamera() const { return m_backPreview; }
    const std::shared_ptr<plat::ui::CaptureVideoPreviewLayer>& previewLayerFrontCamera() const {
        return m_frontPreview;
    }
    const std::shared_ptr<plat::ui::ImageView>& focusView() const { return m_focusView; }
    // The last frame captured, as the main queue has it.
    const std::optional<plat::Image>& cachePreviewImage() const { return m_cachePreviewImage; }
    const std::shared_ptr<plat::ui::BarButtonItem>& freezeBarButtonItem() const { return m_freezeItem; }
    const std::shared_ptr<plat::ui::BarButtonItem>& settingButtonItem() const { return m_settingItem; }
    // Shown in place of the picture when the machine has no camera.
    const std::shared_ptr<plat::ui::Label>& noCameraLabel() const { return m_noCameraLabel; }

private:
    std::shared_ptr<ZKLiveCamViewController> self();
    void setupCamera(const std::shared_ptr<plat::media::CaptureSession>& session,
                     const std::shared_ptr<plat::media::CaptureDevice>& camera, bool back);
    // Runs `block` on the main queue after `delay`, while the screen lives.
    void later(double delay, std::function<void(ZKLiveCamViewController&)> block);
    bool mayCapture() const;
    void startSoon(double delay, bool animatedPreview, bool focus);
    void endFocusObservation();
    plat::ui::InterfaceOrientation interfaceOrientation() const;
    bool frontSelected() const;
    // The screen's own state without a camera: the alert's text where the picture would be, and
    // its camera items off.
    void showNoCamera();

    std::shared_ptr<plat::ui::SegmentedControl> m_presetControl;
    std::shared_ptr<plat::ui::SegmentedControl> m_cameraControl;
    std::shared_ptr<plat::ui::View> m_settingView;
    std::shared_ptr<plat::media::CaptureSession> m_backSession;
    std::shared_ptr<plat::media::CaptureSession> m_frontSession;
    std::shared_ptr<plat::media::CaptureDeviceInput> m_deviceInput;
    std::shared_ptr<plat::media::CaptureVideoDataOutput> m_dataOutput;
    std::shared_ptr<plat::ui::CaptureVideoPreviewLayer> m_backPreview;
    std::shared_ptr<plat::ui::CaptureVideoPreviewLayer> m_frontPreview;
    std::shared_ptr<plat::ui::ImageView> m_focusView;
    std::shared_ptr<plat::ui::BarButtonItem> m_freezeItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_settingItem;
    std::shared_ptr<plat::ui::Label> m_noCameraLabel;
    std::shared_ptr<plat::media::CaptureDevice> m_observedCamera;  // "adjustingFocus" watched on it
    int m_focusToken = 0;
    bool m_shown = false;                     // from viewWillAppear to viewWillDisappear
    std::atomic<bool> m_mirrorFrames{false};  // read on the capture queue
    std::optional<plat::Image> m_cachePreviewImage;
};
