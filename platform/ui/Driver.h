#pragma once
// What a test sees of the user interface and how it works it, headless. Making a driver resets
// the application and makes openURL record URLs without starting anything; the driver's end
// resets the application again. Nothing here draws.
//
// Fingers go through the window's hit testing and gesture recognizers, as a person's would.
// Points are in the given view's coordinates (its centre when none is given), and the view must
// be in a window. Inside a gesture the driver runs the main run loop for the gesture's time, which
// on a manual clock advances it: moves come at 60 Hz, a tap lifts at once, a double tap's second
// tap comes 0.1 s after the first, a drag without a fling holds still 0.1 s before lifting.

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Touch.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace plat::ui::testing {

struct ShownAlert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    bool operator==(const ShownAlert&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ShownAlert& alert);

class Driver {
public:
    Driver();
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // The visible alerts, in the order they were shown; the last is in front.
    std::vector<ShownAlert> alerts() const;
    std::vector<std::shared_ptr<AlertView>> alertViews() const;
    // Taps a button of the front alert; false when there is no alert or no such button.
    bool tapAlertButton(long buttonIndex);
    bool tapAlertButton(const std::string& title);

    // Types into a text field of the front alert view, or else of the alert controller on top.
    bool typeIntoAlertField(long index, const std::string& text);
    // The alert controller on top of the presented stack, or null.
    std::shared_ptr<AlertController> alertController() const;
    // Taps an action of the alert controller on top; false when there is none or it refused.
    bool tapAlertAction(const std::string& title);
    // The visible action sheets, oldest first; taps a button of the front one.
    std::vector<std::shared_ptr<ActionSheet>> actionSheets() const;
    bool tapSheetButton(const std::string& title);
    // Taps the window beside the front popover; false when no popover is shown.
    bool tapOutsidePopover();

    std::vector<std::shared_ptr<ProgressHUD>> huds(const std::shared_ptr<View>& view) const;

    // The URLs the application handed on, oldest first.
    std::vector<std::string> openedURLs() const;

    static constexpr double kMoveInterval = 1.0 / 60;
    static constexpr double kDoubleTapGap = 0.1;

    // Fingers one at a time, for gestures the calls below do not cover.
    Touches touchDown(const std::shared_ptr<View>& view, const std::vector<Point>& points);
    void moveTouches(const Touches& touches, const std::shared_ptr<View>& view, const std::vector<Point>& points);
    void liftTouches(const Touches& touches);
    // Runs the main run loop for this long (on a manual clock: advances it).
    void wait(double seconds);

    void tap(const std::shared_ptr<View>& view, std::optional<Point> point = {});
    void doubleTap(const std::shared_ptr<View>& view, std::optional<Point> point = {});
    void twoFingerTap(const std::shared_ptr<View>& view);
    void longPress(const std::shared_ptr<View>& view, double seconds, std::optional<Point> point = {});
    // 100 points in a SwipeGestureRecognizerDirection from the view's centre, in 0.1 s.
    void swipe(const std::shared_ptr<View>& view, unsigned direction);
    // From one point to another in `steps` moves; with fling the finger lifts while moving.
    void drag(const std::shared_ptr<View>& view, Point from, Point to, bool fling, int steps = 10);
    // Two fingers 100 points apart about the centre, spread or closed to `scale` times that.
    void pinch(const std::shared_ptr<View>& view, double scale, int steps = 10);

    // Scrolls the row into view and taps it.
    void tapRow(const std::shared_ptr<TableView>& table, const IndexPath& path);
    // Taps a toolbar's item where it sits on the bar.
    void tapBarItem(const std::shared_ptr<Toolbar>& toolbar, const std::shared_ptr<BarButtonItem>& item);
    // Scrolls the item into view and taps it.
    void tapItem(const std::shared_ptr<CollectionView>& collection, const IndexPath& path);
    // Drags the content down past the refresh distance and lets go.
    void pullToRefresh(const std::shared_ptr<ScrollView>& scroll);

    // Keys reach the first responder: type sends one key per character, paste the whole text at
    // once. Each returns false when nothing has the focus.
    bool type(const std::string& text);
    bool paste(const std::string& text);
    bool backspace();
    // Return and Escape as the window host gives them: while an alert or a sheet shows, they tap its
    // preferred and its cancel button (true when one was tapped); else Return goes to the first
    // responder and Escape takes the screen in front back (true when it went back).
    bool pressReturn();
    bool pressEscape();
    bool pressKey(View::EditKey key);

    // Controls worked by finger.
    void slide(const std::shared_ptr<Slider>& slider, double value, bool fling = false);
    void pickSegment(const std::shared_ptr<SegmentedControl>& control, long index);
    // Taps the plus (up) or minus button.
    void step(const std::shared_ptr<Stepper>& stepper, bool up);

    void enterBackground();
    void enterForeground();
    void terminate();
    void memoryWarning();
    // Launches the application with the delegate, as ApplicationMain does, without running the
    // main run loop; answers the launch's result.
    bool launch(const Application::DelegateFactory& delegateFactory, const Value& options = {});
    // A URL from another app (or a sign-in redirect) into this one; answers whether it was handled.
    bool openURLIntoApp(const std::string& url, const std::string& sourceApplication = "com.apple.mobilesafari");

    // The key window's root controller and what it presents, bottom first.
    std::vector<std::shared_ptr<ViewController>> presentedStack() const;
    // The last of the presented stack.
    std::shared_ptr<ViewController> topController() const;
    std::vector<std::shared_ptr<ViewController>> navigationStack(
        const std::shared_ptr<NavigationController>& nav) const;
    // Taps an item of the top controller's navigation item, or (null) the back button, on the bar.
    void tapNavigationItem(const std::shared_ptr<NavigationController>& nav,
                           const std::shared_ptr<BarButtonItem>& item = {});
    void tapTab(const std::shared_ptr<TabBarController>& tabs, long index);
    // Turns the device; answers whether the interface turned. The turn ends after 0.3 s of clock.
    bool rotate(InterfaceOrientation orientation);
};

}  // namespace plat::ui::testing
