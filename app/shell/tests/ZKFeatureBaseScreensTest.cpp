// The feature base screens (plain and table) in a window on the manual clock, with the scripted
// transmitter standing for the selected receiver: the start image cast on appearing, leaving a
// feature on a professional and a consumer receiver, the bar items with drawing on and off and
// under the tab bar's More list, saving the picture to the camera roll, and the background hook.

#include "app/receivers/Others.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/shell/ZKAppDelegate.h"
#include "app/shell/ZKBaseTableViewControllerInTabbarController.h"
#include "app/shell/ZKBaseViewControllerInTabbarController.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/ScriptedTransmitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Feature screens as the features derive them: the capability comes with the base. This one may
// keep its start image back.
class FeatureScreen : public ZKBaseViewControllerInTabbarController {
public:
    // Switches the start image for one screen, so a test can tell an image kept back from one that
    // is not there.
    bool showStartImage() override { return castsStartImage; }
    bool castsStartImage = true;
};

// Adds nothing: it stands for a feature derived from the table base, so the tests see what the
// base alone provides.
class TableFeatureScreen : public ZKBaseTableViewControllerInTabbarController {};

// One opaque colour in a given size. The tests recognise a picture by its width and height, so
// those are what should differ between them.
plat::Image featurePicture(int width, int height) {
    plat::Image image(width, height);
    std::fill_n(image.mutablePixels(), width * height, plat::premultipliedPixel(30, 90, 200, 255));
    return image;
}

// The display name is what the back item shows as its title. Without it the item reads "BACK",
// which the second variant is there to test.
std::string infoPlist(bool withDisplayName) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>)") +
           (withDisplayName ? "<key>CFBundleDisplayName</key><string>Lumora</string>" : "") + "</dict></plist>\n";
}

class FeatureBaseScreens : public ::testing::Test {
protected:
    FeatureBaseScreens() {
        // Written before a screen is created, as the screens take their back title from the
        // bundle's information.
        writeInfo(true);
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
        plat::media::PhotoLibrary::resetForTesting();
        ZKAppDelegate::create()->registerUserDefault();
        // No scanner is given, so devices come only from the tests. The factory returns the same
        // transmitter each time, which lets the tests count its calls, and it holds a shared
        // pointer so the registry keeps it alive.
        registry->registerScanner({"NoScanner", nullptr}, nullptr,
                                  {"ScriptedTransmitter", [t = transmitter] { return t; }},
                                  ZKGenericDevice::kClassName);
        // Selected after the registration, so a transmitter for this class of device is already
        // known to the registry.
        useDevice(consumer());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        clock.advance(0);
    }
    ~FeatureBaseScreens() override {
        // The screens leave first, with a second to finish, while the registry and transmitter
        // they may call are still there. Only then are the shared objects reset.
        window->setRootViewController(nullptr);
        clock.advance(1);
        ZKDeviceController::resetForTesting();
        plat::media::PhotoLibrary::resetForTesting();
        plat::ui::Nib::resetForTesting();
        plat::ui::ActionSheet::resetForTesting();
    }
    void writeInfo(bool withDisplayName) {
        bundle.addFile("Info.plist", infoPlist(withDisplayName));
        // Drops what the bundle has already read, so that the new file is used for the next
        // look-up.
        plat::Bundle::resetForTesting();
    }
    // Has an address but no remote host, and so no family that could mark it as professional.
    static std::shared_ptr<ZKGenericDevice> consumer() {
        auto device = ZKGenericDevice::create();
        device->setIpAddress("127.0.0.1");
        return device;
    }
    static std::shared_ptr<ZKGenericDevice> professional() {
        auto host = ZKRemoteHost::create();
        ZKPrototypeDevice::StringDictionary parameters;
        // The family together with the address makes the record professional; it is passed as a
        // parameter, as a receiver would report it.
        parameters["family"] = "lumorapro";
        host->setParameters(parameters);
        host->setVendor("lumora");
        host->setIpAddress("192.168.168.1");  // a record only: nothing is sent to it
        auto device = ZKGenericDevice::create();
        device->setRemoteHost(host);
        return device;
    }
    // Both places must name the same device: the registry decides what is selected, and the
    // transmitter reports what it is connected to.
    void useDevice(const std::shared_ptr<ZKGenericDevice>& device) {
        registry->setSelectedDevice(device);
        transmitter->setConnectedDevice(device);
    }
    // Presents the screen in a navigation controller, as the main screen opens a feature.
    template <typename Screen>
    std::shared_ptr<Screen> open(const std::optional<plat::Image>& startImage = featurePicture(320, 240),
                                 bool castsStartImage = true) {
        auto screen = plat::ui::create<Screen>();
        // Must be set before the screen is presented, because appearing is what casts it.
        screen->setStartImage(startImage);
        // The flag exists only in FeatureScreen. An ordinary if would be compiled for the table
        // screen as well and fail there.
        if constexpr (std::is_same_v<Screen, FeatureScreen>) {
            screen->castsStartImage = castsStartImage;
        }
        navigation = plat::ui::NavigationController::create(screen);
        root->presentViewController(navigation, true);
        // Long enough for the animated presentation to end, so the screen has fully appeared when
        // it is returned.
        clock.advance(1);
        return screen;
    }
    // Counts from the start of the test and is never set back, so tests with several openings
    // compare differences or running totals.
    size_t count(const std::string& call) const { return transmitter->calls(call).size(); }
    std::vector<std::filesystem::path> savedPhotos() const {
        std::vector<std::filesystem::path> files;
        // With the error code, a folder that cannot be opened gives an empty list instead of an
        // exception, which suits a library nothing has been saved to.
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(plat::media::PhotoLibrary::sharedPhotoLibrary().root(), ec)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        return files;
    }

    // The order matters: the bundle needs the home's path, and the constructor body uses the
    // registry, transmitter, window and root, all of which are built before it runs.
    TestHome home;
    TestBundle bundle{home.path() / "bundle"};
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::shared_ptr<ZKDeviceController> registry = ZKDeviceController::sharedDeviceController();
    std::shared_ptr<support::ScriptedTransmitter> transmitter = support::ScriptedTransmitter::create();
    std::shared_ptr<plat::ui::Window> window = plat::ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<plat::ui::ViewController> root = plat::ui::ViewController::create();
    std::shared_ptr<plat::ui::NavigationController> navigation;
};

TEST_F(FeatureBaseScreens, AppearingCastsTheStartImageAsAJpegAtQualitySeventy) {
    open<FeatureScreen>();
    const auto sent = transmitter->calls("sendImageWithData");
    ASSERT_EQ(sent.size(), 1u);
    const auto file = home.path() / "start.jpg";
    ASSERT_TRUE(plat::files::writeFileAtomically(file, sent.front().data));
    // ImageMagick's identify reads the file on its own: format, width, height and JPEG quality.
    // The expected text means a JPEG of 320 by 240 at quality 70, so the size is unchanged as
    // well.
    const auto identified = support::runProcess({"identify", "-format", "%m %w %h %Q", file.string()});
    EXPECT_EQ(identified.out, "JPEG 320 240 70");
    navigation->dismissViewControllerAnimated(false);
    clock.advance(1);

    struct Case {
        std::string name;
        std::optional<plat::Image> startImage;
        bool casts;
    };
    // Two separate reasons for casting nothing: the screen refuses although it has an image, or it
    // agrees but has none.
    const std::vector<Case> silent = {
        {"kept back", featurePicture(8, 8), false},
        {"no start image", std::nullopt, true},
    };
    for (const auto& c : silent) {
        SCOPED_TRACE(c.name);
        open<FeatureScreen>(c.startImage, c.casts);
        // The total stays at the one cast from the first opening, so neither silent case added to
        // it.
        EXPECT_EQ(count("sendImageWithData"), 1u);
        navigation->dismissViewControllerAnimated(false);
        clock.advance(1);
    }
    open<TableFeatureScreen>();
    // One cast from the plain screen and one from the table screen, which shows that both bases
    // cast on appearing.
    EXPECT_EQ(count("sendImageWithData"), 2u);
}

TEST_F(FeatureBaseScreens, LeavingStopsAConsumerReceiverAndRecastsOnAProfessionalOne) {
    struct Case {
        std::string name;
        std::shared_ptr<ZKGenericDevice> device;
        bool table;
        size_t casts;
        size_t stops;
    };
    // Each case expects one of the two calls and none of the other: a consumer receiver has its
    // display stopped, a professional one gets another picture and goes on showing.
    const std::vector<Case> cases = {
        {"consumer", consumer(), false, 0, 1},
        {"professional", professional(), false, 1, 0},
        {"consumer, table", consumer(), true, 0, 1},
        {"professional, table", professional(), true, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useDevice(c.device);
        // Only the back item is kept, as the two screen types differ. The navigation controller
        // holds the screen alive after the pointer returned by open() has gone.
        std::shared_ptr<plat::ui::BarButtonItem> back;
        if (c.table) {
            back = open<TableFeatureScreen>()->logoutItem();
        } else {
            back = open<FeatureScreen>()->logoutItem();
        }
        // Read after opening, because the opening casts the start image itself. For a professional
        // receiver in the first rounds' manner, the total rises by one on opening and by one more
        // on leaving, and only the second is compared.
        const size_t casts = count("sendImageWithData");
        const size_t stops = count("stopWifiDisplay");
        ASSERT_TRUE(back->tap());
        clock.advance(1);
        EXPECT_EQ(count("sendImageWithData") - casts, c.casts);
        EXPECT_EQ(count("stopWifiDisplay") - stops, c.stops);
        // Leaving also closes the feature, whatever the receiver, so the root has nothing
        // presented on it.
        EXPECT_FALSE(root->presentedViewController());
    }
}

TEST_F(FeatureBaseScreens, BarItemsFollowDrawingAndTheBackItemsPlace) {
    auto screen = open<FeatureScreen>();
    // A reference to the screen's own item, so each check below sees the buttons as they are at
    // that moment.
    auto& item = screen->navigationItem();
    using Items = plat::ui::NavigationItem::Items;
    EXPECT_EQ(item.leftBarButtonItems(), Items{screen->logoutItem()});
    EXPECT_EQ(screen->logoutItem()->title(), "Lumora");
    EXPECT_EQ(item.rightBarButtonItems(), Items{screen->enableMarkerButtonItem()});
    // While drawing is on, the actions item takes the back item's place. The way out returns only
    // when drawing is turned off.
    ASSERT_TRUE(screen->enableMarkerButtonItem()->tap());
    EXPECT_EQ(item.leftBarButtonItems(), Items{screen->moreActionsItem()});
    EXPECT_EQ(item.rightBarButtonItems(), Items{screen->disableMarkerButtonItem()});
    ASSERT_TRUE(screen->disableMarkerButtonItem()->tap());
    EXPECT_EQ(item.leftBarButtonItems(), Items{screen->logoutItem()});
    EXPECT_EQ(item.rightBarButtonItems(), Items{screen->enableMarkerButtonItem()});
    navigation->dismissViewControllerAnimated(false);
    clock.advance(1);

    // Changed before the next screen is created; the first screen keeps the title it was given.
    writeInfo(false);
    auto table = open<TableFeatureScreen>();
    EXPECT_EQ(table->logoutItem()->title(), "BACK");
    EXPECT_EQ(table->navigationItem().leftBarButtonItems(), Items{table->logoutItem()});
    // The table screen offers no drawing, so there is no marker button on the right.
    EXPECT_TRUE(table->navigationItem().rightBarButtonItems().empty());
}

TEST_F(FeatureBaseScreens, AScreenFromTheMoreListHasNoBackItem) {
    auto tabs = plat::ui::TabBarController::create();
    plat::ui::ViewController::Controllers screens;
    for (int i = 0; i < 5; ++i) {
        screens.push_back(plat::ui::create<FeatureScreen>());
    }
    // One screen sits in a navigation controller of its own, to show that being inside such a
    // controller is not what counts; it has to be the More list's.
    auto wrapped = plat::ui::NavigationController::create(screens[1]);
    auto underMore = plat::ui::create<FeatureScreen>();
    // Six controllers are more than the bar holds. With five places, the first four keep their
    // tabs and the fifth becomes More, which lists screens[4] in row 0 and underMore in row 1.
    plat::ui::ViewController::Controllers given = {screens[0], wrapped, screens[2], screens[3], screens[4], underMore};
    tabs->setViewControllers(given);
    window->setRootViewController(tabs);
    clock.advance(1);
    // The last place in the bar is the More tab, and selecting it brings up the list.
    tabs->setSelectedIndex(plat::ui::TabBarController::kMaxTabs - 1);
    auto list = std::dynamic_pointer_cast<plat::ui::MoreListController>(
        tabs->moreNavigationController()->viewControllers().front());
    ASSERT_TRUE(list);
    // Row 1 is the sixth controller, underMore, which is pushed onto the More navigation
    // controller.
    list->select(1);
    clock.advance(1);

    EXPECT_TRUE(Others::isInMoreNavigationController(*underMore));
    EXPECT_FALSE(underMore->showLogoutButton());
    // The bar's left side must stay free here, since the More navigation puts its own way back to
    // the list there.
    EXPECT_TRUE(underMore->navigationItem().leftBarButtonItems().empty());
    EXPECT_FALSE(Others::isInMoreNavigationController(*screens[0]));
    EXPECT_FALSE(Others::isInMoreNavigationController(*screens[1]));  // in a tab's own navigation
    EXPECT_FALSE(Others::isInMoreNavigationController(*root));
    EXPECT_TRUE(std::dynamic_pointer_cast<FeatureScreen>(screens[0])->showLogoutButton());
}

TEST_F(FeatureBaseScreens, SaveToCameraRollSavesThePictureToSendAndHidesItsDisplay) {
    auto screen = open<FeatureScreen>();
    screen->moreActions();  // nothing captured yet: nothing to save, and the display goes at once
    clock.advance(0);
    ASSERT_TRUE(driver.tapSheetButton("Save To Camera Roll"));
    clock.advance(0);
    EXPECT_TRUE(driver.huds(navigation->view()).empty());
    EXPECT_TRUE(savedPhotos().empty());

    // With drawing off, the picture to send is this one, so the saved file should have its size.
    screen->setCacheImage(featurePicture(300, 200));
    screen->moreActions();
    clock.advance(0);
    ASSERT_EQ(driver.actionSheets().size(), 1u);
    EXPECT_EQ(screen->actionSheet()->buttonTitles(), (std::vector<std::string>{"Save To Camera Roll", "Cancel"}));
    EXPECT_EQ(screen->actionSheet()->cancelButtonIndex(), 1);
    ASSERT_TRUE(driver.tapSheetButton("Save To Camera Roll"));
    // Looked at before the clock moves: the saving is put off to the next turn, and the display
    // can be seen only in between.
    const auto shown = driver.huds(navigation->view());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front()->labelText(), "Saving...");
    // Runs the saving and the removal of its display.
    clock.advance(0);
    EXPECT_TRUE(driver.huds(navigation->view()).empty());
    const auto saved = savedPhotos();
    ASSERT_EQ(saved.size(), 1u);
    // The size shows that it is the captured picture of 300 by 200 and not the start image of 320
    // by 240.
    const auto identified = support::runProcess({"identify", "-format", "%m %w %h", saved.front().string()});
    EXPECT_EQ(identified.out, "JPEG 300 200");

    screen->moreActions();
    clock.advance(0);
    ASSERT_TRUE(screen->actionSheet()->isVisible());
    // The screen leaves with its sheet still open. The sheet has to go with it, since its button
    // would act for a screen that is no longer shown.
    navigation->dismissViewControllerAnimated(false);
    clock.advance(1);
    EXPECT_FALSE(screen->actionSheet()->isVisible());
    // Still the one photo from before: closing the sheet this way does not count as choosing to
    // save.
    EXPECT_EQ(savedPhotos().size(), 1u);
}

TEST_F(FeatureBaseScreens, OnlyThePlainFeatureScreenHearsTheBackground) {
    auto plain = plat::ui::create<FeatureScreen>();
    auto table = plat::ui::create<TableFeatureScreen>();
    plat::LogCapture log;
    driver.enterBackground();
    const auto lines = log.lines();
    // Both screens exist at this moment, so a single line means that the table screen did not
    // react.
    ASSERT_EQ(lines.size(), 1u);
    // The text holds the class's full type name with its unnamed namespace, so renaming or moving
    // FeatureScreen changes what is expected here.
    EXPECT_EQ(lines.front(),
              "subclass((anonymous namespace)::FeatureScreen) should implement this messgae(didEnterBackground)");
    // Lets go of the plain screen, after which its background hook must not run again.
    plain.reset();
    driver.enterForeground();
    // Removes the line of the first round, so that an empty log speaks for the second alone.
    log.clear();
    driver.enterBackground();
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
