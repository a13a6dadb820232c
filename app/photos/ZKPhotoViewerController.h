#pragma once
// The "Pix Viewer" feature screen. The user picks a photo in an album picker; the screen pages
// through the whole album, one zoomable page per photo, and casts the page on screen (a picture
// of the visible slider page, at its zoom, with any sketch over it) whenever it changes: when the
// current page's photo arrives, when a pan of a zoomed page stops, on a double tap, after a turn
// of the device and when the sketch is turned off. Photos load on the screen's own operation
// queue, which is emptied while the user drags the pages. Other screens show one image with it
// (setSingleImage with singleMode): then no start image is cast.
//
// The asset list is replaced whole on the main thread (a pick, a library change); a load reads the
// list current when it runs, and a page beyond that list gets no picture and no call back.

#include "app/photos/RXImagePickerControllerDelegate.h"
#include "app/photos/ZKImageScrollViewDelegate.h"
#include "app/photos/ZKPhotoSliderController.h"
#include "app/photos/ZKSliderViewDataSource.h"
#include "app/photos/ZKSliderViewDelegate.h"
#include "platform/core/OperationQueue.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/media/PhotoAsset.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/PopoverController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::ui {
class NavigationController;
}

class ZKPhotoViewerController : public ZKPhotoSliderController,
                                public ZKSliderViewDataSource,
                                public ZKSliderViewDelegate,
                                public RXImagePickerControllerDelegate,
                                public ZKImageScrollViewDelegate,
                                public plat::ui::PopoverControllerDelegate {
public:
    // The identifier of the screen in the main screen's storyboard, and the storyboard that makes it.
    inline static const std::string kStoryboardIdentifier = "photoViewController";
    static constexpr double kRotationCastDelay = 0.5;

    using Assets = std::vector<plat::media::PhotoAsset>;
    using Images = std::vector<std::shared_ptr<const plat::Image>>;

    // Registers the storyboard "photoViewController" unless it is registered already.
    static void registerStoryboard();

    ~ZKPhotoViewerController() override;
    void init() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didEnterBackground() override {}

    bool conformsToViewControllerBaseCapability() const override { return true; }
    bool showStartImage() override;
    Items leftItems() override;
    Items rightItems() override;

    // The album's photos; empty when none.
    std::shared_ptr<const Assets> assets() const;
    void setAssets(std::shared_ptr<const Assets> assets);
    const std::optional<Images>& images() const { return m_images; }
    void setSingleImage(std::shared_ptr<const plat::Image> image);
    const std::optional<plat::URL>& currentAssetsGroupID() const { return m_currentAssetsGroupID; }
    plat::OperationQueue* operationQueue() const { return m_operationQueue.get(); }
    bool singleMode() const { return m_singleMode; }
    void setSingleMode(bool single) { m_singleMode = single; }
    bool enableImagePicker() const { return m_enableImagePicker; }
    void setEnableImagePicker(bool enable) { m_enableImagePicker = enable; }
    const std::shared_ptr<plat::ui::BarButtonItem>& dismissBarButtonItem() const { return m_dismissBarButtonItem; }
    void setDismissBarButtonItem(std::shared_ptr<plat::ui::BarButtonItem> item) {
        m_dismissBarButtonItem = std::move(item);
    }
    const std::shared_ptr<plat::ui::BarButtonItem>& cameraRollBarButtonItem();
    const std::shared_ptr<plat::ui::ViewController>& rxPicker() const { return m_rxPicker; }
    const std::shared_ptr<plat::ui::PopoverController>& popover() const { return m_popover; }

    // Takes a picture of the visible page, keeps it as the cached picture and casts it.
    void castPage();
    void showCameraRollPicker();
    void updateToolBarWithTransparent(bool transparent);
    void toggleFullscreenMode(bool fullscreen);
    void dismissSingleMode();
    void assetsLibraryDidChange();

    // The picker's answer.
    void RXImagePickerDidSelectAssets(const std::vector<plat::media::PhotoAsset>& assets, long index,
                                      const std::optional<plat::URL>& assetsGroupURL) override;
    void RXImagePickerDidCancel() override {}
    void popoverControllerDidDismissPopover(plat::ui::PopoverController& popoverController) override;

    // The slider's pages.
    void loadImageBlock(ZKSliderLoadImageBlock block, uint64_t page) override;
    bool respondsToLoadImageBlock() const override { return true; }
    std::shared_ptr<const plat::Image> imageForPage(uint64_t page) override;
    bool respondsToImageForPage() const override { return true; }
    uint64_t imageNumer() override;
    bool respondsToImageNumer() const override { return true; }
    std::shared_ptr<const plat::Image> thumbnailForPage(uint64_t page) override;
    bool respondsToThumbnailForPage() const override { return true; }
    void tryCancelLoadForPage(uint64_t page) override;
    bool respondsToTryCancelLoadForPage() const override { return true; }

    // The slider's paging.
    void scrollingStarted() override;
    bool respondsToScrollingStarted() const override { return true; }
    void scrollingStoppedAtPage(uint64_t page) override;
    bool respondsToScrollingStoppedAtPage() const override { return true; }
    void imageLoadCompleteAtPage(uint64_t page) override;
    bool respondsToImageLoadCompleteAtPage() const override { return true; }

    // Every page's taps and pans.
    void tapDetectingImageViewGotSingleTapAtPoint(plat::ui::TapDetectingImageView& view, plat::Point point) override;
    void tapDetectingImageViewGotDoubleTapAtPoint(plat::ui::TapDetectingImageView& view, plat::Point point) override;
    void scrollViewDidEndDragging(plat::ui::ScrollView& scrollView, bool decelerate) override;
    bool respondsToScrollViewDidEndDragging() const override { return true; }
    void scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewDidEndDecelerating() const override { return true; }

    // Turning the device.
    void viewWillTransitionToSize(plat::Size size, plat::ui::TransitionCoordinator& coordinator) override;
    void didRotateFromInterfaceOrientation(plat::ui::InterfaceOrientation fromOrientation) override;

    // The sketch.
    void drawingViewWillEnable() override {}
    bool respondsToDrawingViewWillEnable() const override { return true; }
    void drawingViewDidEnable(const std::shared_ptr<ZKDrawingView>& drawingView) override;
    void drawingViewWillDisable(const std::shared_ptr<ZKDrawingView>&) override {}
    bool respondsToDrawingViewWillDisable() const override { return true; }
    void drawingViewDidDisable(const std::shared_ptr<ZKDrawingView>& drawingView) override;
    void drawingViewDidEndDrawing(ZKDrawingView& drawingView) override;

    // Whether photos come from the Photos framework ("8.0" and later) or the older library.
    static bool usesPhotosFramework();

private:
    struct LoadState;
    std::shared_ptr<ZKPhotoViewerController> self();
    void dismissPopover();
    void castImageToSend();

    std::shared_ptr<LoadState> m_loadState;  // shared with the queued loads
    std::optional<Images> m_images;
    std::optional<plat::URL> m_currentAssetsGroupID;
    std::unique_ptr<plat::OperationQueue> m_operationQueue;
    bool m_singleMode = false;
    bool m_enableImagePicker = false;
    std::shared_ptr<plat::ui::BarButtonItem> m_dismissBarButtonItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_cameraRollBarButtonItem;
    std::shared_ptr<plat::ui::ViewController> m_rxPicker;
    std::shared_ptr<plat::ui::PopoverController> m_popover;
};
