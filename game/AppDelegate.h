#pragma once
// The 2D engine's application for the game. Its launch runs the game's layer as the first scene;
// going to the background stops the engine's frames and pauses the game (which releases the TV),
// coming back starts both again. The one instance is made on first use and kept until the
// program ends; while it lives it is the engine's application.

#include "engine/platform/Application.h"

class AppDelegate : public lumo2d::Application {
public:
    static constexpr double kAnimationInterval = 1.0 / 60;

    static AppDelegate& shared();
    // Ends the instance, so the engine has no application until the next shared().
    static void resetForTesting();

    AppDelegate() = default;
    ~AppDelegate() override = default;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // Only with a game running and a size other than the engine's: the engine resizes and takes
    // the view's framebuffer again.
    void applicationScreenSizeChanged(int newWidth, int newHeight) override;
};
