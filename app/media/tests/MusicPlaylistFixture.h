#pragma once
// The music screens in a window on a phone, on the manual clock, with the scripted transmitter
// standing for the selected receiver. The window's root is a navigation controller, as the main
// screen opens the music feature; a stored playlist is written before a screen is shown.

#include "app/media/ZKMusicPlayerBaseViewController.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/shell/ZKAppDelegate.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/SilentMp3.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/ScriptedTransmitter.h"
#include "tests/support/app/SelectedReceiver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class MusicPlaylistFixture : public ::testing::Test {
protected:
    MusicPlaylistFixture() {
        ZKAppDelegate::create()->registerUserDefault();
        support::selectScriptedReceiver(*ZKDeviceController::sharedDeviceController(), transmitter);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        clock.advance(0);
    }
    ~MusicPlaylistFixture() override {
        window->setRootViewController(nullptr);
        clock.advance(1);
        ZKDeviceController::resetForTesting();
        plat::ui::Storyboard::resetForTesting();
    }

    static void store(const std::vector<std::string>& files, int64_t lastPlayed) {
        plat::Value array(Json::arrayValue);
        for (const auto& file : files) {
            array.append(file);
        }
        auto& defaults = plat::UserDefaults::standard();
        defaults.setObject(array, ZKMusicPlayerBaseViewController::kPlaylistSourceKey);
        defaults.setInteger(lastPlayed, ZKMusicPlayerBaseViewController::kPlaylistLastPlayedIndexKey);
    }
    static std::vector<std::string> storedFiles() {
        std::vector<std::string> files;
        if (auto array =
                plat::UserDefaults::standard().objectForKey(ZKMusicPlayerBaseViewController::kPlaylistSourceKey)) {
            for (const auto& entry : *array) {
                files.push_back(entry.asString());
            }
        }
        return files;
    }
    static int64_t storedRow() {
        return plat::UserDefaults::standard().integerForKey(
            ZKMusicPlayerBaseViewController::kPlaylistLastPlayedIndexKey);
    }
    // A song in the Documents folder at `relative`, its bytes its own.
    static void writeDocument(const std::string& relative) {
        const auto file = plat::paths::documents() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << support::silentMp3("audio of " + relative);
    }

    template <typename Screen>
    std::shared_ptr<Screen> push() {
        auto screen = plat::ui::create<Screen>();
        screen->awakeFromNib();
        navigation->pushViewController(screen, false);
        clock.advance(1);
        return screen;
    }
    // The feature as the main screen's segue opens it, through the main storyboard: its navigation
    // controller presented over the window's; null when there is none.
    std::shared_ptr<plat::ui::NavigationController> presentFeature() {
        ZKLumoraEntryStoryboards::registerStoryboards();
        auto feature = std::dynamic_pointer_cast<plat::ui::NavigationController>(
            plat::ui::Storyboard::storyboardWithName(ZKLumoraEntryStoryboards::kPadStoryboard)
                ->instantiateViewControllerWithIdentifier(ZKLumoraEntryStoryboards::kMusicPlaylistIdentifier));
        if (feature) {
            navigation->presentViewController(feature, false);
            clock.advance(1);
        }
        return feature;
    }
    void pop() {
        navigation->popViewControllerAnimated(false);
        clock.advance(1);
    }

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::shared_ptr<support::ScriptedTransmitter> transmitter = support::ScriptedTransmitter::create();
    std::shared_ptr<plat::ui::Window> window = plat::ui::Window::create({0, 0, 320, 568});
    std::shared_ptr<plat::ui::NavigationController> navigation =
        plat::ui::NavigationController::create(plat::ui::ViewController::create());
};
