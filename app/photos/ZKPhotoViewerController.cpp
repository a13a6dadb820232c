/*
 * Feeds a horizontal pager with either the assets of a picked album or a fixed list of images, and
 * sends a snapshot of the visible page to a device. A pick or a library change stores a new asset
 * list; the slider then asks back for the page count, thumbnails and full pictures. Full pictures
 * load as operations on a queue that viewDidLoad creates, and they reach the list through a shared
 * LoadState rather than through the screen. A picture's arrival, a finished pan, a double tap or a
 * turn ends in castPage, which stores the snapshot and sends it.
 */
#include "app/photos/ZKPhotoViewerController.h"

#include "app/photos/AAPLRootListViewController.h"
#include "app/photos/RXImagePickerController.h"
#include "app/photos/RXImagePickerStoryboard.h"
#include "app/photos/ZKBlockOperation.h"
#include "app/photos/ZorkonTabBarController.h"
#include "app/sending/SendToDevice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/Localized.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/ImageManager.h"
#include "platform/services/VersionChecker.h"
#include "platform/ui/Application.h"
#include "platform/ui/Create.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"

#include <atomic>

using plat::media::ImageManager;
using plat::media::PhotoAsset;

// What the queued loads share with the screen: the list they read when they run.
struct ZKPhotoViewerController::LoadState {
    // Atomic because the screen stores a new list while queue threads read it. A reader gets its
    // own shared pointer, so the list it took stays alive and unchanged even when a new one is
    // stored meanwhile.
    std::atomic<std::shared_ptr<const Assets>> assets;
};

namespace {

using PhotoViewerImage = std::shared_ptr<const plat::Image>;

// Not the opposite of photoViewerIsPhone: an idiom that is neither pad nor phone fails both tests.
// Such a device gets the picker in a popover, but casts at the screen's own scale.
bool photoViewerIsPad() {
    return plat::ui::Device::currentDevice().userInterfaceIdiom() == plat::UserInterfaceIdiom::pad;
}

bool photoViewerIsPhone() {
    return plat::ui::Device::currentDevice().userInterfaceIdiom() == plat::UserInterfaceIdiom::phone;
}

// The Photos framework's synchronous request, with the cloud allowed; nothing when no picture came.
PhotoViewerImage photoViewerRequest(const PhotoAsset& asset, plat::media::TargetSize size) {
    // Capturing this local by reference works only because the request is synchronous: the handler
    // has to finish before the function returns. If the handler gets no picture, the pointer stays
    // null.
    PhotoViewerImage result;
    ImageManager::defaultManager().requestImageForAsset(
        asset, size, plat::media::ImageContentMode::AspectFit, {.synchronous = true, .networkAccessAllowed = true},
        [&result](std::optional<plat::Image> image) {
            if (image) {
                result = std::make_shared<const plat::Image>(std::move(*image));
            }
        });
    return result;
}

// Turns an empty optional into a null pointer, the form in which the slider's callbacks take "no
// picture".
PhotoViewerImage photoViewerShared(std::optional<plat::Image> image) {
    return image ? std::make_shared<const plat::Image>(std::move(*image)) : nullptr;
}

// On the load queue's thread: the Photos framework answers only with a picture, the older library
// with the file's own pixels, also when there are none.
void photoViewerGetImageFromAsset(const PhotoAsset& asset, const ZKSliderLoadImageBlock& result,
                                  plat::media::TargetSize screenPixels) {
    if (ZKPhotoViewerController::usesPhotosFramework()) {
        if (auto image = photoViewerRequest(asset, screenPixels)) {
            // The block is called only here on this branch, so a failed request leaves the page
            // with whatever it already shows.
            result(std::move(image));
        }
        return;
    }
    // screenPixels plays no part on this branch; the older library is asked for kMaximumSize. A
    // missing picture is passed on as null, so the block is called either way.
    result(photoViewerShared(
        ImageManager::imageForAsset(asset, plat::media::kMaximumSize, plat::media::ImageContentMode::AspectFit)));
}

}  // namespace

void ZKPhotoViewerController::registerStoryboard() {
    if (plat::ui::Storyboard::isRegistered(kStoryboardIdentifier)) {
        return;
    }
    plat::ui::Storyboard::Layout layout;
    // One identifier serves as the storyboard's name, its initial controller and the factory's
    // key, so the three have to change together.
    layout.initialViewController = kStoryboardIdentifier;
    layout.factories[kStoryboardIdentifier] = [] {
        return std::static_pointer_cast<plat::ui::ViewController>(plat::ui::create<ZKPhotoViewerController>());
    };
    plat::ui::Storyboard::registerStoryboard(kStoryboardIdentifier, std::move(layout));
}

bool ZKPhotoViewerController::usesPhotosFramework() {
    const auto order =
        plat::services::VersionChecker::compareVersions(plat::ui::Device::currentDevice().systemVersion(), "8.0");
    // A version that can't be compared gives no order and counts as older. "8.0" itself compares
    // as 0 and so selects the Photos framework.
    return order && *order >= 0;
}

void ZKPhotoViewerController::init() {
    ZKPhotoSliderController::init();
    // Made here rather than in viewDidLoad because assets() and setAssets() use it unchecked, and
    // another screen may set the list before the view is loaded.
    m_loadState = std::make_shared<LoadState>();
}

ZKPhotoViewerController::~ZKPhotoViewerController() {
    plat::NotificationCenter::defaultCenter().removeObserver(this);
    // The queue exists only once viewDidLoad has run. Suspending before cancelling keeps a waiting
    // load from starting in between; a load already running holds LoadState itself and doesn't
    // touch the screen.
    if (m_operationQueue) {
        m_operationQueue->suspend();
        m_operationQueue->cancelAll();
    }
}

// Needs a shared pointer that already owns the screen, so it can't be used in the constructor or
// the destructor.
std::shared_ptr<ZKPhotoViewerController> ZKPhotoViewerController::self() {
    return std::static_pointer_cast<ZKPhotoViewerController>(shared_from_this());
}

// Life cycle

void ZKPhotoViewerController::viewDidLoad() {
    ZKPhotoSliderController::viewDidLoad();
    navigationItem().setTitle(plat::localized("Pix Viewer"));
    m_enableImagePicker = true;
    // The observer and the slider get only weak references, so neither keeps the screen alive.
    std::weak_ptr<ZKPhotoViewerController> weak = self();
    plat::NotificationCenter::defaultCenter().addObserver(std::weak_ptr<void>(self()),
                                                          plat::media::ALAssetsLibraryChangedNotification, nullptr,
                                                          [weak](const plat::Notification&) {
                                                              if (auto screen = weak.lock()) {
                                                                  screen->assetsLibraryDidChange();
                                                              }
                                                          });
    view()->setBackgroundColor(plat::Color::blackColor());
    sliderView()->setBackgroundColor(plat::Color::blackColor());
    // Has to come before setupWithStartPage below: that call can make the slider ask for pictures,
    // and loadImageBlock uses the queue without a check. The data source and delegates are set
    // first for the same reason.
    m_operationQueue = std::make_unique<plat::OperationQueue>();
    sliderView()->setDataSource(weak);
    sliderView()->setScrollDelegate(weak);
    sliderView()->setImageScrollViewDelegate(weak);
    sliderView()->setupWithStartPage(uint64_t(startPageIndex()));
    setAutomaticallyAdjustsScrollViewInsets(false);
}

void ZKPhotoViewerController::viewWillAppear(bool animated) {
    ZKPhotoSliderController::viewWillAppear(animated);
    if (plat::ui::Device::currentDevice().userInterfaceIdiom() != plat::UserInterfaceIdiom::pad) {
        plat::ui::Application::shared().setStatusBarStyle(plat::ui::StatusBarStyle::LightContent);
    }
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setBarStyle(plat::ui::BarStyle::BlackTranslucent);
    }
    // Paired with shrinkTransitionView in viewWillDisappear, which undoes it.
    if (auto tabs = tabBarController()) {
        Zorkon::expandTransitionView(*tabs);
    }
    if (m_dismissBarButtonItem) {
        // The screen owns this button, so a strong reference in its action would form a cycle and
        // keep both alive.
        std::weak_ptr<ZKPhotoViewerController> weak = self();
        m_dismissBarButtonItem->setAction([weak](plat::ui::BarButtonItem&) {
            if (auto screen = weak.lock()) {
                screen->dismissSingleMode();
            }
        });
    }
    updateToolBarWithTransparent(true);
}

void ZKPhotoViewerController::viewWillDisappear(bool animated) {
    dismissPopover();
    ZKPhotoSliderController::viewWillDisappear(animated);
    plat::ui::Application::shared().setStatusBarStyle(plat::ui::StatusBarStyle::Default);
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setBarStyle(plat::ui::BarStyle::Default);
    }
    if (auto tabs = tabBarController()) {
        Zorkon::shrinkTransitionView(*tabs);
    }
    // Both picture sources are emptied before the slider is set up again, so imageNumer answers 0
    // and the page views are dropped with nothing to replace them. Clearing the cached picture
    // lets showStartImage answer true again outside single mode.
    m_images.reset();
    setAssets(nullptr);
    sliderView()->setupWithStartPage(0);
    setCacheImage(std::nullopt);
}

bool ZKPhotoViewerController::showStartImage() {
    return !m_singleMode && !cacheImage();
}

ViewControllerBaseCapability::Items ZKPhotoViewerController::leftItems() {
    // The dismiss button gives way while a sketch is open; the base class then supplies the items.
    if (!drawingView() && m_dismissBarButtonItem) {
        return {m_dismissBarButtonItem};
    }
    return ZKPhotoSliderController::leftItems();
}

ViewControllerBaseCapability::Items ZKPhotoViewerController::rightItems() {
    if (drawingView()) {
        return {disableMarkerButtonItem()};
    }
    return {enableMarkerButtonItem(), cameraRollBarButtonItem()};
}

// The flag has no effect here; the call only closes an open popover.
void ZKPhotoViewerController::updateToolBarWithTransparent(bool) {
    dismissPopover();
}

void ZKPhotoViewerController::dismissPopover() {
    // A null m_popover means that none is open. showCameraRollPicker relies on this to decide
    // whether to build a new one, so dismissing and resetting belong together.
    if (m_popover) {
        m_popover->dismissPopoverAnimated(false);
        m_popover.reset();
    }
}

// What is shown

std::shared_ptr<const ZKPhotoViewerController::Assets> ZKPhotoViewerController::assets() const {
    // The result can be null as well as empty, for instance after viewWillDisappear, so callers
    // have to test for both.
    return m_loadState->assets.load();
}

void ZKPhotoViewerController::setAssets(std::shared_ptr<const Assets> assets) {
    // Only swaps the list. The slider keeps its pages until it is set up again, and a load that
    // already took the former list finishes with it.
    m_loadState->assets.store(std::move(assets));
}

void ZKPhotoViewerController::setSingleImage(std::shared_ptr<const plat::Image> image) {
    if (image) {
        // These images are used only while the asset list is null or empty, because the page
        // methods look at the assets first.
        m_images = Images{std::move(image)};
    } else {
        m_images.reset();
    }
}

void ZKPhotoViewerController::toggleFullscreenMode(bool fullscreen) {
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(fullscreen, false);
    }
}

void ZKPhotoViewerController::dismissSingleMode() {
    dismissViewControllerAnimated(true);
    // Without the item, leftItems falls back to the base class's buttons.
    m_dismissBarButtonItem.reset();
}

// Casting

void ZKPhotoViewerController::castPage() {
    // One pixel per point on a pad, the screen's own scale elsewhere.
    const double scale = photoViewerIsPad() ? 1.0 : 0.0;
    // Storing the snapshot also makes showStartImage answer false.
    setCacheImage(sliderView()->screenshotWithScale(scale));
    castImageToSend();
}

void ZKPhotoViewerController::castImageToSend() {
    if (auto image = imageToSend()) {
        SendToDevice::sendImage(shared_from_this(), *image);
    }
}

// The picker

const std::shared_ptr<plat::ui::BarButtonItem>& ZKPhotoViewerController::cameraRollBarButtonItem() {
    // Made once and kept, because the item shown by rightItems must be the same one that the
    // popover is anchored to.
    if (!m_cameraRollBarButtonItem) {
        std::weak_ptr<ZKPhotoViewerController> weak = self();
        m_cameraRollBarButtonItem = plat::ui::BarButtonItem::withSystemItem(plat::ui::BarButtonSystemItem::Camera,
                                                                            [weak](plat::ui::BarButtonItem&) {
                                                                                if (auto screen = weak.lock()) {
                                                                                    screen->showCameraRollPicker();
                                                                                }
                                                                            });
    }
    return m_cameraRollBarButtonItem;
}

void ZKPhotoViewerController::showCameraRollPicker() {
    std::weak_ptr<ZKPhotoViewerController> weak = self();
    std::shared_ptr<plat::ui::ViewController> picker;
    if (usesPhotosFramework()) {
        registerRXImagePickerStoryboard();
        picker =
            plat::ui::Storyboard::storyboardWithName(kRXImagePickerStoryboardName)->instantiateInitialViewController();
        // The picker's delegate belongs on the album list, which is the top controller inside the
        // storyboard's navigation controller, so both layers are unwrapped before it is set.
        auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(picker);
        auto list = navigation ? std::dynamic_pointer_cast<AAPLRootListViewController>(navigation->topViewController())
                               : nullptr;
        if (list) {
            list->setPickerDelegate(weak);
        }
    } else {
        auto older = RXImagePickerController::create();
        older->setPickerDelegate(weak);
        picker = older;
    }
    m_rxPicker = picker;
    if (!photoViewerIsPhone()) {
        if (!m_popover) {
            m_popover = plat::ui::PopoverController::create(picker);
            m_popover->setDelegate(weak);
        }
        m_popover->presentPopoverFromBarButtonItem(cameraRollBarButtonItem(), plat::ui::PopoverArrowDirectionUp, true);
    } else {
        presentViewController(picker, true);
    }
}

void ZKPhotoViewerController::RXImagePickerDidSelectAssets(const std::vector<plat::media::PhotoAsset>& assets,
                                                           long index, const std::optional<plat::URL>& assetsGroupURL) {
    if (photoViewerIsPad() && m_popover) {
        m_popover->dismissPopoverAnimated(true);
        m_popover.reset();
    }
    // The strokes were drawn over the former photo and would otherwise lie over the new one.
    if (drawingView()) {
        drawingView()->clearAll();
    }
    m_rxPicker.reset();
    // The list and the start page are in place before reloadPhotos, so that questions it leads to
    // are answered from the new pick. The group's URL is kept so that assetsLibraryDidChange can
    // look up the same album again.
    setAssets(std::make_shared<const Assets>(assets));
    setStartPageIndex(index);
    m_currentAssetsGroupID = assetsGroupURL;
    reloadPhotos();
}

void ZKPhotoViewerController::popoverControllerDidDismissPopover(plat::ui::PopoverController&) {
    // Forgetting the closed popover makes the next showCameraRollPicker build one around its new
    // picker.
    m_popover.reset();
}

void ZKPhotoViewerController::assetsLibraryDidChange() {
    std::weak_ptr<ZKPhotoViewerController> weak = self();
    // Moves to the main queue whatever thread it is called on, and locks the screen again there
    // because it may have gone in the meantime.
    auto hideHUD = [weak] {
        plat::DispatchQueue::main().async([weak] {
            auto screen = weak.lock();
            auto navigation = screen ? screen->navigationController() : nullptr;
            if (navigation) {
                plat::ui::ProgressHUD::hideHUDForView(navigation->view(), true);
            }
        });
    };
    // Without a group URL there is no album to read again, so the current list is kept.
    if (!m_currentAssetsGroupID) {
        hideHUD();
        return;
    }
    // The new list may be shorter than the page count the slider still holds. The range checks in
    // loadImageBlock, imageForPage and thumbnailForPage keep such a page from reading past the
    // end.
    plat::media::AssetsLibrary::sharedLibrary().groupForURL(
        *m_currentAssetsGroupID,
        [weak, hideHUD](std::shared_ptr<plat::media::AssetsGroup> group) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            // An album that is gone leaves the list empty; the slider stays where it is.
            screen->setAssets(std::make_shared<const Assets>(group ? group->assets() : Assets{}));
            hideHUD();
        },
        nullptr);
}

// The slider's pages

uint64_t ZKPhotoViewerController::imageNumer() {
    // Assets win over fixed images, and an empty list counts as none: 12 assets and one image give
    // 12, no assets and one image give 1, neither gives 0.
    if (auto list = assets(); list && !list->empty()) {
        return list->size();
    }
    return m_images ? m_images->size() : 0;
}

void ZKPhotoViewerController::loadImageBlock(ZKSliderLoadImageBlock block, uint64_t page) {
    // Fixed images are already in memory, so the block is called at once on the caller's thread
    // without using the queue. A page out of range gets no call.
    if (auto list = assets(); !list || list->empty()) {
        if (m_images && page < m_images->size()) {
            block((*m_images)[page]);
        }
        return;
    }
    // The view is measured here, before queuing, because the operation runs on another thread and
    // must not touch views. Bounds of 375 by 667 points at scale 2 give a target of 750 by 1334
    // pixels.
    const auto screen = plat::ui::Screen::mainScreen().scale();
    const auto bounds = view()->bounds();
    const plat::media::TargetSize pixels{screen * bounds.width(), screen * bounds.height()};
    // Captures LoadState instead of the screen, so a queued load neither extends the screen's life
    // nor depends on it. The list is read when the load runs, not when it is queued.
    auto operation = ZKBlockOperation::create([state = m_loadState, block = std::move(block), page, pixels] {
        const auto list = state->assets.load();
        if (!list || page >= list->size()) {
            return;  // the list changed under the load: nothing to show
        }
        photoViewerGetImageFromAsset((*list)[page], block, pixels);
    });
    // Page 0 gets tag 1, page 4 gets tag 5. tryCancelLoadForPage looks for the same sum, and the
    // tag is set before the operation is added so that it can be found from the start.
    operation->setTag(int64_t(page) + 1);
    m_operationQueue->add(operation);
}

// Loads on the caller's thread and returns only when the picture is ready or has failed, unlike
// loadImageBlock.
std::shared_ptr<const plat::Image> ZKPhotoViewerController::imageForPage(uint64_t page) {
    if (auto list = assets(); list && !list->empty()) {
        if (page >= list->size()) {
            return nullptr;
        }
        const auto screen = plat::ui::Screen::mainScreen();
        const double scale = screen.scale();
        // This size, taken from the whole screen, is for the older library; the Photos framework
        // branch below measures the view instead.
        const plat::media::TargetSize pixels{scale * screen.bounds().width(), scale * screen.bounds().height()};
        if (usesPhotosFramework()) {
            const auto bounds = view()->bounds();
            return photoViewerRequest((*list)[page], {scale * bounds.width(), scale * bounds.height()});
        }
        return photoViewerShared(
            ImageManager::imageForAsset((*list)[page], pixels, plat::media::ImageContentMode::AspectFit));
    }
    if (m_images && page < m_images->size()) {
        return (*m_images)[page];
    }
    return nullptr;
}

std::shared_ptr<const plat::Image> ZKPhotoViewerController::thumbnailForPage(uint64_t page) {
    const auto list = assets();
    // Covers a null list, an empty one and a page past the end. Fixed images therefore have no
    // thumbnails.
    if (!list || page >= list->size()) {
        return nullptr;
    }
    const double scale = plat::ui::Screen::mainScreen().scale();
    if (usesPhotosFramework()) {
        // A box of 40 by 30 points, which is 80 by 60 pixels at scale 2. The aspect-fit request
        // keeps the photo's proportions within it.
        return photoViewerRequest((*list)[page], {40 * scale, 30 * scale});
    }
    return photoViewerShared(ImageManager::cachedImageForAsset(
        (*list)[page], {ImageManager::kLargestThumbnail, ImageManager::kLargestThumbnail},
        plat::media::ImageContentMode::AspectFit));
}

void ZKPhotoViewerController::tryCancelLoadForPage(uint64_t page) {
    // Paused during the search so that a waiting load doesn't start between being found and being
    // cancelled.
    m_operationQueue->suspend();
    for (const auto& operation : m_operationQueue->operations()) {
        auto load = std::dynamic_pointer_cast<ZKBlockOperation>(operation);
        if (load && load->tag() == int64_t(page) + 1) {
            load->cancel();
            break;
        }
    }
    m_operationQueue->resume();
}

// The slider's paging

void ZKPhotoViewerController::scrollingStarted() {
    // Suspended first, so that cancelling doesn't let the next waiting load start. The queue stays
    // paused for loads added during the drag until scrollingStoppedAtPage resumes it.
    m_operationQueue->suspend();
    m_operationQueue->cancelAll();
}

void ZKPhotoViewerController::scrollingStoppedAtPage(uint64_t) {
    m_operationQueue->resume();
}

void ZKPhotoViewerController::imageLoadCompleteAtPage(uint64_t) {
    castPage();
}

// The pages' taps and pans

void ZKPhotoViewerController::tapDetectingImageViewGotSingleTapAtPoint(plat::ui::TapDetectingImageView&, plat::Point) {
    auto navigation = navigationController();
    // The bar's present state is inverted: a visible bar is hidden and a hidden one shown. Without
    // a navigation controller the toggle does nothing.
    toggleFullscreenMode(!(navigation && navigation->isNavigationBarHidden()));
}

void ZKPhotoViewerController::tapDetectingImageViewGotDoubleTapAtPoint(plat::ui::TapDetectingImageView&, plat::Point) {
    castPage();
}

void ZKPhotoViewerController::scrollViewDidEndDragging(plat::ui::ScrollView&, bool decelerate) {
    // A pan that goes on gliding is cast by scrollViewDidEndDecelerating instead, so one pan gives
    // one cast.
    if (!decelerate) {
        castPage();
    }
}

void ZKPhotoViewerController::scrollViewDidEndDecelerating(plat::ui::ScrollView&) {
    castPage();
}

// Turning

void ZKPhotoViewerController::viewWillTransitionToSize(plat::Size size, plat::ui::TransitionCoordinator& coordinator) {
    ZKPhotoSliderController::viewWillTransitionToSize(size, coordinator);
    if (!usesPhotosFramework()) {
        return;  // older systems never send it
    }
    std::weak_ptr<ZKPhotoViewerController> weak = self();
    // The call comes before the turn takes place, so the snapshot waits for the page to reach its
    // new size. The weak reference lets the screen go during the wait.
    plat::DispatchQueue::main().after(kRotationCastDelay, [weak] {
        if (auto screen = weak.lock()) {
            screen->castPage();
        }
    });
}

void ZKPhotoViewerController::didRotateFromInterfaceOrientation(plat::ui::InterfaceOrientation fromOrientation) {
    ZKPhotoSliderController::didRotateFromInterfaceOrientation(fromOrientation);
    // The opposite test to the one in viewWillTransitionToSize, so only one of the two handlers
    // casts after a turn.
    if (usesPhotosFramework()) {
        return;
    }
    std::weak_ptr<ZKPhotoViewerController> weak = self();
    plat::DispatchQueue::main().after(kRotationCastDelay, [weak] {
        auto screen = weak.lock();
        if (!screen) {
            return;
        }
        // The pages are rebuilt for the new size first, and the cast waits for a second delay: 0.5
        // + 0.5, about one second after the turn.
        screen->reloadPhotos();
        plat::DispatchQueue::main().after(kRotationCastDelay, [weak] {
            if (auto later = weak.lock()) {
                later->castPage();
            }
        });
    });
}

// The sketch

void ZKPhotoViewerController::drawingViewDidEnable(const std::shared_ptr<ZKDrawingView>& drawingView) {
    ZKPhotoSliderController::drawingViewDidEnable(drawingView);
    // Paired with showTabBar in drawingViewDidDisable.
    if (auto tabs = tabBarController()) {
        Zorkon::hideTabBar(*tabs);
    }
    dismissPopover();
}

void ZKPhotoViewerController::drawingViewDidDisable(const std::shared_ptr<ZKDrawingView>& drawingView) {
    ZKPhotoSliderController::drawingViewDidDisable(drawingView);
    if (auto tabs = tabBarController()) {
        Zorkon::showTabBar(*tabs);
    }
    castPage();
}

void ZKPhotoViewerController::drawingViewDidEndDrawing(ZKDrawingView&) {
    // Sends without taking a new snapshot of the page, so the cached picture stays the one that
    // castPage last stored.
    castImageToSend();
}
