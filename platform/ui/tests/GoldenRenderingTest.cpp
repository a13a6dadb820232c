// Pictures of views against golden PNGs (one channel may differ by 1), text in DejaVu Sans only.
// LUMORA_UPDATE_GOLDENS=1 writes the pictures as the new goldens.

#include "platform/foundation/DeviceInfo.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"
#include "tests/support/graphics/GoldenImage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using plat::Color;
using plat::Image;
using namespace plat::ui;

// Offers two ways to a picture: render() draws one view's layer with no window, while tests that
// need presentation or controllers show a window and take its snapshot.
class GoldenRendering : public UiFixture {
protected:
    static Image render(const std::shared_ptr<View>& view) {
        // Scale 1 makes one pixel per point, so a 320 by 240 view gives a 320 by 240 picture. The
        // image has to be fetched before the context ends, since it is read from the current
        // context, and begin and end must stay paired.
        plat::beginImageContextWithOptions(view->bounds().size, false, 1);
        view->layer()->renderInContext(*plat::currentContext());
        Image image = plat::imageFromCurrentImageContext();
        plat::endImageContext();
        return image;
    }

private:
    // Built from the inherited home directory, which exists before this member does. As a member
    // it stays in place for the whole test body.
    support::GoldenFonts m_fonts{home.path()};
};

TEST_F(GoldenRendering, APanelOfControls) {
    auto panel = View::create(Rect(0, 0, 320, 240));
    panel->setBackgroundColor(Color::whiteColor());
    auto label = Label::create(Rect(20, 10, 280, 30));
    label->setText("Receivers nearby");
    panel->addSubview(label);
    // Both buttons get both titles; only the selected flag differs. They span x 20 to 150 and 170
    // to 300, so the picture holds the two states side by side.
    for (bool selected : {false, true}) {
        auto button = Button::buttonWithType(ButtonType::System);
        button->setFrame(Rect(selected ? 170 : 20, 50, 130, 36));
        button->setTitle("Connect", ControlStateNormal);
        button->setTitle("Connected", ControlStateSelected);
        button->setSelected(selected);
        panel->addSubview(button);
    }
    auto segments = SegmentedControl::create({"Photos", "Video", "Music"}, Rect(20, 100, 280, 29));
    segments->setSelectedSegmentIndex(1);
    panel->addSubview(segments);
    auto slider = Slider::create(Rect(20, 145, 200, 30));
    slider->setValue(0.3);
    panel->addSubview(slider);
    auto toggle = Switch::create(Rect(240, 190, 51, 31));
    toggle->setOn(true);
    panel->addSubview(toggle);
    // Left in the state that create() gives it, so the picture shows an untouched switch beside
    // the one turned on.
    auto off = Switch::create(Rect(170, 190, 51, 31));
    panel->addSubview(off);
    support::expectGoldenImage(render(panel), "panel");
}

TEST_F(GoldenRendering, ATestPatternFittedAndFilled) {
    Image pattern(400, 300);
    {
        // The block ends the context's life before the finished pattern is copied into the image
        // views below.
        plat::GraphicsContext context(pattern);
        // Eight bars of 50 points fill the width of 400 exactly; the loop's bound and the bar
        // width depend on this count.
        const Color bars[] = {Color::whiteColor(), {1, 1, 0, 1},      {0, 1, 1, 1},       Color::greenColor(),
                              {1, 0, 1, 1},        Color::redColor(), Color::blueColor(), Color::blackColor()};
        for (int i = 0; i < 8; ++i) {
            context.setFillColor(bars[i]);
            context.fillRect(Rect(50 * i, 0, 50, 300));
        }
        context.setStrokeColor(Color::blackColor());
        context.setLineWidth(4);
        // A line of width 4 reaches 2 points to either side of its path. Inset by 2, the border
        // covers 0 to 4 on the left and 396 to 400 on the right, so none of it falls outside the
        // image.
        context.strokeRect(Rect(2, 2, 396, 296));
    }
    // Fitting scales 400 by 300 by 320 / 400 = 0.8 to 320 by 240, which leaves 80 points of height
    // to the grey background. Filling scales by 320 / 300 to about 427 by 320, so a centred
    // picture loses about 53 points on each side, the width of one scaled bar.
    for (auto [mode, name] : {std::pair{ContentMode::ScaleAspectFit, "pattern-fit"},
                              std::pair{ContentMode::ScaleAspectFill, "pattern-fill"}}) {
        auto view = ImageView::create(std::make_shared<const Image>(pattern));
        view->setFrame(Rect(0, 0, 320, 320));
        view->setBackgroundColor(Color{0.5, 0.5, 0.5, 1});
        view->setContentMode(mode);
        view->setClipsToBounds(true);
        support::expectGoldenImage(render(view), name);
    }
}

// Answers two rows whatever section is asked for. The rows differ in title, detail and accessory,
// so one picture covers both accessory types.
class TwoRows : public TableViewDataSource {
public:
    long tableViewNumberOfRowsInSection(TableView&, long) override { return 2; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const IndexPath& path) override {
        // Builds a new cell on every request and keeps none, so the text and accessory depend on
        // the row alone.
        auto cell = TableViewCell::create(TableViewCellStyle::Subtitle, "row");
        cell->textLabel()->setText(path.row == 0 ? "Living room" : "Kitchen");
        cell->detailTextLabel()->setText(path.row == 0 ? "Projector, 192.0.2.10" : "Screen box");
        cell->detailTextLabel()->setTextColor(Color{0.5, 0.5, 0.5, 1});
        cell->setAccessoryType(path.row == 0 ? TableViewCellAccessoryType::Checkmark
                                             : TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
};

TEST_F(GoldenRendering, ATableWithASubtitleCellAndACheckmark) {
    auto source = std::make_shared<TwoRows>();
    auto window = Window::create(Rect(0, 0, 320, 160));
    window->setBackgroundColor(Color::whiteColor());
    auto table = TableView::create(Rect(0, 0, 320, 160));
    table->setDataSource(source);
    window->addSubview(table);
    window->makeKeyAndVisible();
    // Runs once the data source is set and the table is in a visible window, so the rows are asked
    // for with everything in place.
    table->reloadData();
    // A simulated second passes before the snapshot, so that changes due within it are finished
    // and the picture comes out the same on each run.
    clock.advance(1);
    support::expectGoldenImage(window->snapshot(1), "table");
}

TEST_F(GoldenRendering, AnAlertAndAHUDOverTheWindow) {
    auto window = Window::create(Rect(0, 0, 320, 480));
    window->setBackgroundColor(Color::whiteColor());
    auto label = Label::create(Rect(20, 40, 280, 30));
    label->setText("Sending to the TV");
    window->addSubview(label);
    auto top = View::create(Rect(0, 0, 320, 170));  // the HUD sits above the alert
    window->addSubview(top);
    window->makeKeyAndVisible();
    // The HUD is attached to a strip covering the top 170 of the 480 points, not to the window, so
    // its place follows from the strip.
    auto hud = ProgressHUD::showHUDAddedTo(top, false);
    hud->setLabelText("Connecting");
    auto alert = AlertView::create("Receiver lost", "The TV stopped answering.", {}, std::string("Cancel"), {"Retry"});
    // No window is passed to show(); the call comes after makeKeyAndVisible() has made this window
    // the key one.
    alert->show();
    clock.advance(1);
    support::expectGoldenImage(window->snapshot(1), "alert-hud");
}

TEST_F(GoldenRendering, AnAlertAndAHUDOverANavigationControllerInTabs) {
    // Has to come before the first controller is made, because the helper below touches view() at
    // once and the view takes its size then.
    plat::DeviceInfo::shared().pinScreen({320, 480}, 1);  // controllers' views take the screen's size
    auto screen = [](const std::string& title) {
        auto controller = ViewController::create();
        controller->setTitle(title);
        controller->view()->setBackgroundColor(Color::whiteColor());
        return controller;
    };
    auto receivers = screen("Receivers");
    auto room = screen("Living room");
    // Set on the room's own navigation item, so the Done button belongs to the pushed screen and
    // not to the receivers list under it.
    room->navigationItem().setRightBarButtonItem(BarButtonItem::withSystemItem(BarButtonSystemItem::Done));
    auto label = Label::create(Rect(20, 380, 280, 30));
    label->setText("Sending to the TV");
    room->view()->addSubview(label);
    auto top = View::create(Rect(0, 44, 320, 130));  // the HUD sits above the alert
    room->view()->addSubview(top);
    auto nav = NavigationController::create(receivers);
    nav->setTitle("Receivers");
    auto tabs = TabBarController::create();
    tabs->setViewControllers({nav, screen("Settings")});
    auto window = Window::create(Rect(0, 0, 320, 480));
    window->setBackgroundColor(Color::whiteColor());
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    // Pushed without animation once the window is visible, then given a second of its own. The HUD
    // and alert are added only after that, over a settled navigation stack.
    nav->pushViewController(room, false);
    clock.advance(1);
    auto hud = ProgressHUD::showHUDAddedTo(top, false);
    hud->setLabelText("Connecting");
    auto alert = AlertView::create("Receiver lost", "The TV stopped answering.", {}, std::string("Cancel"), {"Retry"});
    alert->show();
    clock.advance(1);
    support::expectGoldenImage(window->snapshot(1), "alert-hud-navigation");
}

TEST_F(GoldenRendering, ASheetAndAnAlertWithATextField) {
    // Matches the pinned screen to the window made below, so that the presenting controller's view
    // fills it.
    plat::DeviceInfo::shared().pinScreen({320, 480}, 1);
    // Runs in step with the names below: entry i draws the picture called names[i]. A new entry
    // needs a name and a higher loop bound.
    const std::function<void(const std::shared_ptr<ViewController>&)> shows[] = {
        [](const std::shared_ptr<ViewController>&) {
            // Ignores the presenter and asks for the key window, so the loop must make its window
            // key before it calls this.
            ActionSheet::create("Send to the TV", {}, std::string("Cancel"), std::string("Disconnect"),
                                {"Photos", "Video"})
                ->showInView(Application::shared().keyWindow());
        },
        [](const std::shared_ptr<ViewController>& presenter) {
            auto alert = AlertController::create("Rename", "A name for this receiver.", AlertControllerStyle::Alert);
            // Filling the field while it is configured puts text into the picture without any
            // typing.
            alert->addTextFieldWithConfigurationHandler([](TextField& field) { field.setText("Kitchen"); });
            alert->addAction(AlertAction::create("Cancel", AlertActionStyle::Cancel));
            alert->addAction(AlertAction::create("Save", AlertActionStyle::Default));
            presenter->presentViewController(alert, false);
        },
    };
    const char* names[] = {"action-sheet", "alert-text-field"};
    for (int i = 0; i < 2; ++i) {
        auto screen = ViewController::create();
        screen->view()->setBackgroundColor(Color::whiteColor());
        auto label = Label::create(Rect(20, 40, 280, 30));
        label->setText("Sending to the TV");
        screen->view()->addSubview(label);
        auto window = Window::create(Rect(0, 0, 320, 480));
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        shows[i](screen);
        clock.advance(1);
        support::expectGoldenImage(window->snapshot(1), names[i]);
        // The sheet of the first pass is never dismissed, and the sheets' state is reached through
        // a static call. Resetting it keeps that sheet from carrying over into the alert's
        // picture.
        ActionSheet::resetForTesting();
    }
}

}  // namespace
