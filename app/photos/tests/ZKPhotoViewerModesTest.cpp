// The photo screen around its pages: single-image use by other screens, the empty screen, what a
// library change and a second pick do to a list that loads are reading, the picker's two ways of
// showing, and a pick cast through the real dongle transmitter to a fake projector on loopback.

#include "app/photos/AAPLRootListViewController.h"
#include "app/photos/RXImagePickerController.h"
#include "app/photos/tests/PhotoViewerFixture.h"
#include "app/shell/ZKBaseNavigationController.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"
#include "tests/support/app/LoopbackDongle.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pages = std::vector<uint64_t>;

class PhotoViewerModes : public PhotoViewerFixture {
protected:
    bool hudShown() const { return !plat::ui::ProgressHUD::allHUDsForView(navigation->view()).empty(); }
};

// What the camera screen does with a frozen frame: one page, cast once when shown, no start image,
// and its own item in place of the back item that closes the screen.
TEST_F(PhotoViewerModes, SingleImageModeCastsItsImageOnceAndItsItemClosesIt) {
    window = plat::ui::Window::create({0, 0, 1024, 768});
    window->setRootViewController(presenter);
    window->makeKeyAndVisible();
    clock.advance(0);
    viewer = plat::ui::create<ZKPhotoViewerController>();
    viewer->setStartImage(startImage());
    viewer->setSingleImage(std::make_shared<const plat::Image>(photoPixels(9)));
    viewer->setSingleMode(true);
    viewer->setEnableImagePicker(false);
    viewer->setShowLogoutButton(false);
    const auto dismiss =
        plat::ui::BarButtonItem::withImage(plat::ui::imageNamed("icon_play"), plat::ui::BarButtonItemStyle::Plain, {});
    viewer->setDismissBarButtonItem(dismiss);
    auto single = plat::ui::create<ZKBaseNavigationController>();
    single->setViewControllers({viewer});
    presenter->presentViewController(single, false);
    clock.advance(1);

    ASSERT_EQ(casts().size(), 1u);
    EXPECT_EQ(viewer->operationQueue()->operationCount(), 0u);
    const plat::Image cast = decoded(casts().front());
    EXPECT_EQ(cast.width(), 1024);
    EXPECT_NEAR(int((cast.pixel(512, 384) >> 8) & 0xFF), 9 * 12, 6);
    EXPECT_EQ(viewer->navigationItem().leftBarButtonItems(), (ViewControllerBaseCapability::Items{dismiss}));
    EXPECT_EQ(
        viewer->navigationItem().rightBarButtonItems(),
        (ViewControllerBaseCapability::Items{viewer->enableMarkerButtonItem(), viewer->cameraRollBarButtonItem()}));

    driver.tapNavigationItem(single, dismiss);
    clock.advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_FALSE(viewer->dismissBarButtonItem());
    EXPECT_EQ(casts().size(), 1u);
}

// With nothing picked the screen shows and loads nothing and casts the start image; leaving drops
// everything, so that coming back casts the start image again.
TEST_F(PhotoViewerModes, AnEmptyScreenCastsTheStartImage) {
    open();
    ASSERT_EQ(casts().size(), 1u);
    EXPECT_EQ(decoded(casts().front()).width(), 64);
    EXPECT_EQ(viewer->sliderView()->totalPage(), 0u);
    EXPECT_EQ(viewer->operationQueue()->operationCount(), 0u);
    EXPECT_EQ(pagesWithPictures(), Pages{});

    pick(4);
    settle();
    ASSERT_EQ(casts().size(), 2u);
    auto cover = plat::ui::ViewController::create();
    navigation->presentViewController(cover, false);
    clock.advance(1);
    EXPECT_FALSE(viewer->assets());
    EXPECT_FALSE(viewer->cacheImage());
    EXPECT_EQ(viewer->sliderView()->totalPage(), 0u);

    cover->dismissViewControllerAnimated(false);
    clock.advance(1);
    ASSERT_EQ(casts().size(), 3u);
    EXPECT_EQ(decoded(casts().back()).width(), 64);
}

// The older picker names the album: a change of the library reads it again, leaving the slider
// where it is; an album that has gone leaves no photos. Either way the saving display ends.
TEST_F(PhotoViewerModes, ALibraryChangeRereadsThePickedAlbumInPlace) {
    plat::DeviceInfo::shared().pinSystemVersion("7.1");
    open();
    pick(4, "Trip", true);
    settle();
    ASSERT_EQ(viewer->currentAssetsGroupID(), albumURL());

    writePhoto(root / "Trip" / "photo-00.jpg", 0);
    plat::ui::ProgressHUD::showHUDAddedTo(navigation->view(), false);
    ASSERT_TRUE(plat::media::PhotoLibrary::sharedPhotoLibrary().rescan());
    clock.advance(1);
    ASSERT_EQ(viewer->assets()->size(), 21u);
    EXPECT_EQ(viewer->assets()->front().localIdentifier, "Trip/photo-00.jpg");
    EXPECT_EQ(viewer->sliderView()->currentPage(), 4);
    EXPECT_EQ(viewer->sliderView()->totalPage(), 20u);
    EXPECT_FALSE(hudShown());

    std::filesystem::remove_all(root / "Trip");
    plat::ui::ProgressHUD::showHUDAddedTo(navigation->view(), false);
    ASSERT_TRUE(plat::media::PhotoLibrary::sharedPhotoLibrary().rescan());
    clock.advance(1);
    EXPECT_TRUE(viewer->assets()->empty());
    EXPECT_FALSE(hudShown());
}

TEST_F(PhotoViewerModes, ALibraryChangeAfterAPhotosFrameworkPickKeepsTheList) {
    open();
    pick(4);
    settle();
    writePhoto(root / "Trip" / "photo-00.jpg", 0);
    plat::ui::ProgressHUD::showHUDAddedTo(navigation->view(), false);
    ASSERT_TRUE(plat::media::PhotoLibrary::sharedPhotoLibrary().rescan());
    clock.advance(1);
    EXPECT_EQ(viewer->assets()->size(), 20u);
    EXPECT_FALSE(hudShown());
}

// Loads read the list current when they run: a smaller album picked while a dozen wait, and a
// start beyond the list, give those pages nothing and break nothing.
TEST_F(PhotoViewerModes, LoadsReadTheListTheyFindWhenTheyRun) {
    for (int i = 1; i <= 2; ++i) {
        writePhoto(root / "Small" / ("small-" + std::to_string(i) + ".jpg"), 15 + i);
    }
    open();
    viewer->operationQueue()->suspend();
    for (long index : {4, 8, 12, 16}) {
        pick(index);
    }
    ASSERT_EQ(queuedTags().size(), 12u);
    pick(1, "Small");
    viewer->operationQueue()->resume();
    settle();
    EXPECT_EQ(viewer->sliderView()->currentPage(), 1);
    EXPECT_EQ(viewer->sliderView()->totalPage(), 2u);
    const auto current = viewer->sliderView()->pageView(1);
    ASSERT_TRUE(current && current->image());
    EXPECT_NEAR(int((decoded(casts().back()).pixel(512, 384) >> 8) & 0xFF), 17 * 12, 6);

    // Giving up one page's pending load leaves the others to run.
    viewer->operationQueue()->suspend();
    pick(0, "Small");
    ASSERT_EQ(queuedTags(), (std::vector<int64_t>{1, 2}));
    viewer->tryCancelLoadForPage(1);
    settle();
    EXPECT_EQ(pagesWithPictures(), Pages{0});

    const size_t before = casts().size();
    pick(30);
    settle();
    EXPECT_EQ(viewer->sliderView()->currentPage(), 30);
    EXPECT_EQ(pagesWithPictures(), Pages{});
    EXPECT_EQ(casts().size(), before);
    EXPECT_FALSE(viewer->imageForPage(30));
    EXPECT_FALSE(viewer->thumbnailForPage(30));
}

// A pad shows the Photos-framework album list in a popover from the camera item; turning on the
// sketch or picking closes it. A phone on an older system presents the older picker over the screen.
TEST_F(PhotoViewerModes, ThePickerShowsInAPopoverOnAPadAndOverTheScreenOnAPhone) {
    open();
    driver.tapNavigationItem(navigation, viewer->cameraRollBarButtonItem());
    clock.advance(1);
    ASSERT_TRUE(viewer->popover());
    EXPECT_TRUE(viewer->popover()->isPopoverVisible());
    EXPECT_EQ(viewer->popover()->popoverArrowDirection(), unsigned(plat::ui::PopoverArrowDirectionUp));
    auto list = std::dynamic_pointer_cast<plat::ui::NavigationController>(viewer->rxPicker());
    ASSERT_TRUE(list);
    auto albums = std::dynamic_pointer_cast<AAPLRootListViewController>(list->topViewController());
    ASSERT_TRUE(albums);
    EXPECT_EQ(albums->pickerDelegate(), std::dynamic_pointer_cast<RXImagePickerControllerDelegate>(viewer));
    viewer->enableMarker();
    EXPECT_FALSE(viewer->popover());
    viewer->disableMarker();

    driver.tapNavigationItem(navigation, viewer->cameraRollBarButtonItem());
    clock.advance(1);
    ASSERT_TRUE(driver.tapOutsidePopover());
    clock.advance(1);
    EXPECT_FALSE(viewer->popover());

    driver.tapNavigationItem(navigation, viewer->cameraRollBarButtonItem());
    clock.advance(1);
    ASSERT_TRUE(viewer->popover());
    pick(2);
    EXPECT_FALSE(viewer->popover());
    EXPECT_FALSE(viewer->rxPicker());
    window->setRootViewController(nullptr);
    settle();

    pinDevice(plat::UserInterfaceIdiom::phone, {320, 568}, 2);
    plat::DeviceInfo::shared().pinSystemVersion("7.1");
    open({0, 0, 320, 568});
    driver.tapNavigationItem(navigation, viewer->cameraRollBarButtonItem());
    clock.advance(1);
    EXPECT_FALSE(viewer->popover());
    auto older = std::dynamic_pointer_cast<RXImagePickerController>(navigation->presentedViewController());
    ASSERT_TRUE(older);
    EXPECT_EQ(older->pickerDelegate(), std::dynamic_pointer_cast<RXImagePickerControllerDelegate>(viewer));
}

// Under a tab bar on a phone: light status bar and black translucent navigation bar while shown, the
// tab bar out of the way while sketching, everything back to default on leaving.
TEST_F(PhotoViewerModes, TheBarsFollowTheScreenUnderATabBar) {
    pinDevice(plat::UserInterfaceIdiom::phone, {320, 568}, 2);
    window = plat::ui::Window::create({0, 0, 320, 568});
    viewer = plat::ui::create<ZKPhotoViewerController>();
    navigation = plat::ui::create<ZKRotatableViewController>();
    navigation->setViewControllers({viewer});
    auto tabs = plat::ui::TabBarController::create();
    tabs->setViewControllers({navigation});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    clock.advance(1);
    auto& application = plat::ui::Application::shared();
    EXPECT_EQ(application.statusBarStyle(), plat::ui::StatusBarStyle::LightContent);
    EXPECT_EQ(navigation->navigationBar()->barStyle(), plat::ui::BarStyle::BlackTranslucent);

    const double barTop = tabs->tabBar()->frame().y();
    viewer->enableMarker();
    EXPECT_EQ(tabs->tabBar()->frame().y(), barTop + tabs->tabBar()->frame().height());
    viewer->disableMarker();
    EXPECT_EQ(tabs->tabBar()->frame().y(), barTop);

    auto cover = plat::ui::ViewController::create();
    tabs->presentViewController(cover, false);
    clock.advance(1);
    EXPECT_EQ(application.statusBarStyle(), plat::ui::StatusBarStyle::Default);
    EXPECT_EQ(navigation->navigationBar()->barStyle(), plat::ui::BarStyle::Default);
}

// The tile's road: the main screen's storyboard makes the screen, presented in a rotatable
// navigation controller, and the picked photo reaches a projector through the dongle transmitter.
TEST_F(PhotoViewerModes, APickedPhotoReachesAProjectorOnLoopback) {
    support::FakeDongleHost host(support::FakeDongleHost::onLoopback());
    const auto dongle = support::selectLoopbackDongle(*registry, host);
    ASSERT_TRUE(dongle);

    ZKLumoraEntryStoryboards::registerStoryboards();
    auto made = plat::ui::Storyboard::storyboardWithName(ZKLumoraEntryStoryboards::kPadStoryboard)
                    ->instantiateViewControllerWithIdentifier(ZKPhotoViewerController::kStoryboardIdentifier);
    viewer = std::dynamic_pointer_cast<ZKPhotoViewerController>(made);
    ASSERT_TRUE(viewer);
    window = plat::ui::Window::create({0, 0, 1024, 768});
    window->setRootViewController(presenter);
    window->makeKeyAndVisible();
    navigation = plat::ui::create<ZKRotatableViewController>();
    navigation->setViewControllers({viewer});
    presenter->presentViewController(navigation, false);
    clock.advance(1);
    pick(4);
    settle();

    constexpr uint32_t kPictureTag = 2;
    ASSERT_TRUE(host.projector().waitFor([&] { return !host.projector().framesWithTag(kPictureTag).empty(); }));
    const auto last = host.projector().framesWithTag(kPictureTag).back();
    const auto file = home.path() / "received.jpg";
    ASSERT_TRUE(plat::files::writeFileAtomically(file, last.payload));
    const auto ppm = support::runProcess({"djpeg", "-pnm", file.string()});
    ASSERT_EQ(ppm.exitCode, 0) << ppm.err;
    EXPECT_EQ(ppm.out.substr(0, 12), "P6\n1024 768\n");
    dongle->stopWifiDisplay();
}

}  // namespace
