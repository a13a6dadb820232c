// The drawing overlay in a window on the manual clock, drawn on with the UI driver's touches:
// composed pictures against goldens, what each touch marks for redrawing, hard edges while
// drawing, undo and clear with their delegate calls, and the stroke settings in the defaults.

#include "app/photos/ZKDrawingView.h"

#include "app/photos/ZorkonUserDefaults.h"
#include "app/shell/ZKUserDefaultKeys.h"
#include "platform/core/ManualClock.h"
#include "platform/core/ProgrammingError.h"
#include "platform/foundation/DataValue.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"
#include "tests/support/graphics/GoldenImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using plat::ui::Point;
using plat::ui::Rect;

// Straight, not premultiplied, channels from 0 to 255, as ints so that differences in near can go
// negative.
struct Rgba {
    int r, g, b, a;
};

// The straight colour of a pixel.
Rgba rgbaAt(const plat::Image& image, int x, int y) {
    // Pixels are packed with alpha in the top byte, then red, green and blue, each already
    // multiplied by alpha.
    const uint32_t p = image.pixel(x, y);
    const int a = static_cast<int>(p >> 24);
    // Dividing by alpha undoes the premultiplication: a stored 64 at alpha 128 gives 64 * 255 /
    // 128 = 127.5, rounded to 128. A pixel with alpha 0 has no colour to recover and would divide
    // by zero, so it reads as 0.
    auto channel = [a](uint32_t c) { return a == 0 ? 0 : static_cast<int>(std::lround(c * 255.0 / a)); };
    return {channel((p >> 16) & 255), channel((p >> 8) & 255), channel(p & 255), a};
}

// Every channel, alpha included, must lie within the tolerance. The default of 2 absorbs rounding,
// such as 127 against 128 for a half-strength colour.
bool near(const Rgba& got, const Rgba& want, int tolerance = 2) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance;
}

plat::Image solid(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    plat::Image image(width, height);
    for (int i = 0; i < width * height; ++i) {
        // At alpha 255 premultiplying leaves the channels as given.
        image.mutablePixels()[i] = plat::premultipliedPixel(r, g, b, 255);
    }
    return image;
}

// Keeps both calls in one list, so a test can check their order as well as their number.
class DrawingEvents : public ZKDrawingViewEventDelegate {
public:
    void drawingViewDidStartDrawing(ZKDrawingView&) override { calls.push_back("start"); }
    void drawingViewDidEndDrawing(ZKDrawingView&) override { calls.push_back("end"); }
    std::vector<std::string> calls;
};

// Members are built before the constructor body runs, so the window exists before the screen is
// pinned and the defaults registered, while views, made later by makeView, see both. Destruction
// goes the other way: the window goes before the driver and the clock.
class DrawingViewTest : public ::testing::Test {
protected:
    DrawingViewTest() {
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        // The device info is shared between tests. Pinning it here puts the scale back to 1 after
        // the test that raises it to 2.
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
        registerDefaults();
        window->makeKeyAndVisible();
    }
    // What the app registers at launch.
    static void registerDefaults() {
        // Registered values are only a fallback: a test that writes a key, such as the eraser
        // width 25 below, reads its own value instead. The width of 15 gives a stroke 7.5 points
        // to each side of its line, which the probe positions rely on.
        plat::Value defaults(Json::objectValue);
        defaults[kZKStrokeColor] = plat::dataValue(Zorkon::archivedColor(plat::Color::redColor()));
        defaults[kZKStrokeWidth] = 15.0;
        defaults[kZKStrokeAlpha] = 1.0;
        defaults[kZKStrokeEraserWidth] = 15.0;
        plat::UserDefaults::standard().registerDefaults(defaults);
    }
    // The view fills a window whose origin is 0,0, so view and window points agree. It stays in
    // the window until a test removes it, and the fixture holds the delegate, which thus outlives
    // the local view pointer.
    std::shared_ptr<ZKDrawingView> makeView() {
        auto view = ZKDrawingView::create(window->bounds());
        view->setEventDelegate(events);
        view->setToolBarHidden(true);
        window->addSubview(view);
        return view;
    }
    // Plays one finger: the first point is the touch down, each later one a move, and the lift
    // comes at the last. A single point makes a tap; the list must not be empty, because front()
    // is read unconditionally.
    void stroke(const std::shared_ptr<ZKDrawingView>& view, const std::vector<Point>& points) {
        auto touches = driver.touchDown(view, {points.front()});
        for (size_t i = 1; i < points.size(); ++i) {
            driver.moveTouches(touches, view, {points[i]});
        }
        driver.liftTouches(touches);
    }
    // The view as the window shows it.
    static plat::Image render(const std::shared_ptr<ZKDrawingView>& view) {
        // The context is not opaque, so places without a stroke keep alpha 0, which the count of
        // soft pixels needs. Scale 1 makes one pixel per point.
        plat::beginImageContextWithOptions(view->bounds().size, false, 1);
        view->layer()->renderInContext(*plat::currentContext());
        // The picture must be taken while the context is still current, before it is ended.
        plat::Image image = plat::imageFromCurrentImageContext();
        plat::endImageContext();
        return image;
    }

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::shared_ptr<plat::ui::Window> window = plat::ui::Window::create({0, 0, 200, 100});
    std::shared_ptr<DrawingEvents> events = std::make_shared<DrawingEvents>();
};

// The two strokes cross at 100,50. At width 15 the first covers y from 42.5 to 57.5 and the second
// x from 92.5 to 107.5.
const std::vector<Point> kAcross = {{20, 50}, {60, 50}, {100, 50}, {140, 50}, {180, 50}};
const std::vector<Point> kDown = {{100, 10}, {100, 50}, {100, 90}};

TEST_F(DrawingViewTest, ComposedPicturesMatchTheirGoldens) {
    struct Probe {
        Point at;
        Rgba colour;
    };
    using Stroke = std::function<void(const std::vector<Point>&)>;
    struct Case {
        std::string name;
        // The drawing step receives the stroke function as an argument because the case lambdas
        // capture nothing and cannot reach the fixture.
        std::function<void(const Stroke&, ZKDrawingView&)> draw;
        std::optional<plat::Image> background;
        std::vector<Probe> probes;
    };
    const Rgba red{255, 0, 0, 255}, white{255, 255, 255, 255}, black{0, 0, 0, 255};
    const std::vector<Case> cases = {
        {"drawing_red_stroke",
         [](const Stroke& stroke, ZKDrawingView&) { stroke(kAcross); },
         solid(200, 100, 255, 255, 255),
         {{{100, 50}, red}, {{20, 50}, red}, {{100, 30}, white}}},
        {"drawing_erased",
         [](const Stroke& stroke, ZKDrawingView& view) {
             stroke(kAcross);
             // A clear stroke colour turns the next stroke into an eraser. It takes the red away
             // at the crossing, so the background shows at 100,50, while 60,50 lies outside its
             // band and stays red.
             view.setStrokeColor(plat::Color::clearColor());
             stroke(kDown);
         },
         solid(200, 100, 255, 255, 255),
         {{{100, 50}, white}, {{60, 50}, red}, {{100, 20}, white}}},
        {"drawing_no_background",
         [](const Stroke& stroke, ZKDrawingView&) { stroke(kAcross); },
         std::nullopt,
         {{{100, 50}, red}, {{100, 20}, black}}},
        {"drawing_tap",
         [](const Stroke& stroke, ZKDrawingView&) {
             // A tap leaves a dot of radius 7.5: the probes 6 points from its centre are red,
             // those 9 points away are white.
             stroke({{100, 50}});
         },
         solid(200, 100, 255, 255, 255),
         {{{100, 50}, red}, {{106, 50}, red}, {{100, 44}, red}, {{109, 50}, white}, {{100, 41}, white}}},
        {"drawing_alpha",
         [](const Stroke& stroke, ZKDrawingView& view) {
             // Half red over white leaves green and blue at 127.5, rounded to 128. The probe sits
             // where two moves meet, and alpha applied twice there would leave about 64, so the
             // stroke has to be blended as one.
             view.setStrokeAlpha(0.5);
             stroke(kAcross);
         },
         solid(200, 100, 255, 255, 255),
         {{{100, 50}, {255, 128, 128, 255}}}},
        {"drawing_stretched",
         [](const Stroke& stroke, ZKDrawingView&) { stroke(kAcross); },
         solid(100, 100, 0, 0, 255),
         {{{190, 20}, {0, 0, 255, 255}}, {{5, 80}, {0, 0, 255, 255}}, {{100, 50}, red}}},
        {"drawing_eraser_alone",
         [](const Stroke& stroke, ZKDrawingView& view) {
             // Erasing where nothing was drawn must leave the background whole.
             view.setStrokeColor(plat::Color::clearColor());
             stroke(kDown);
         },
         solid(200, 100, 255, 255, 255),
         {{{100, 50}, white}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = makeView();
        c.draw([this, &view](const std::vector<Point>& points) { stroke(view, points); }, *view);
        // Scale 1 lets probe points serve as pixel positions. The background is stretched to the
        // view: the blue picture is only 100 wide, yet 190,20 comes out blue. With no background
        // the picture is opaque black behind the strokes.
        const auto picture = view->renderWithBackgroundImage(c.background, 1);
        // The size is asserted before any pixel is read, as the probes assume 200 by 100. A
        // failure here ends the whole test, not just this case.
        ASSERT_EQ(picture.width(), 200);
        ASSERT_EQ(picture.height(), 100);
        support::expectGoldenImage(picture, c.name);
        for (const auto& probe : c.probes) {
            const auto got = rgbaAt(picture, static_cast<int>(probe.at.x), static_cast<int>(probe.at.y));
            EXPECT_TRUE(near(got, probe.colour)) << "at " << probe.at.x << "," << probe.at.y << ": " << got.r << " "
                                                 << got.g << " " << got.b << " " << got.a;
        }
        view->removeFromSuperview();
        // The stroke settings live in the defaults, from which the next case's view starts.
        // Without this reset the stroke after drawing_erased would erase instead of drawing red.
        view->setStrokeColor(plat::Color::redColor());
        view->setStrokeAlpha(1.0);
    }
}

TEST_F(DrawingViewTest, ScaleTwoDoublesThePixelsAndZeroTakesTheScreens) {
    auto view = makeView();
    stroke(view, kAcross);
    const auto doubled = view->renderWithBackgroundImage(std::nullopt, 2);
    EXPECT_EQ(doubled.width(), 400);
    EXPECT_EQ(doubled.height(), 200);
    // Point 100,50 on the stroke falls on pixel 200,100 at scale 2.
    EXPECT_TRUE(near(rgbaAt(doubled, 200, 100), {255, 0, 0, 255}));
    // The screen changes after the view was made, so a scale of 0 has to be resolved when
    // rendering: 200 points at 2 give 400 pixels.
    plat::DeviceInfo::shared().pinScreen({1024, 768}, 2);
    EXPECT_EQ(view->renderWithBackgroundImage(std::nullopt, 0).width(), 400);
}

TEST_F(DrawingViewTest, MovesMarkOnlyTheirStretchAndTouchUpTheWholeView) {
    auto view = makeView();
    // Drops the marks left by creating the view, so that later checks see only what the touches
    // mark.
    view->takeDirtyRects();
    auto touches = driver.touchDown(view, {{10, 10}});
    // Touching down starts the drawing but marks nothing, as there is no stretch yet.
    EXPECT_TRUE(view->dirtyRects().empty());
    EXPECT_TRUE(view->isDrawing());
    driver.moveTouches(touches, view, {{20, 30}});
    // The move from 10,10 to 20,30 spans 10 by 20 points. Growing that by the stroke width of 15
    // on each side gives -5,-5 and 40 by 50, not clipped to the view.
    EXPECT_EQ(view->takeDirtyRects(), std::vector<Rect>{Rect(-5, -5, 40, 50)});
    driver.liftTouches(touches);
    EXPECT_EQ(view->takeDirtyRects(), std::vector<Rect>{view->bounds()});
    EXPECT_FALSE(view->isDrawing());
}

TEST_F(DrawingViewTest, EdgesAreHardWhileDrawingAndSmoothAfterTheFingerLifts) {
    auto view = makeView();
    // Counts pixels that are neither empty nor fully covered. This measures edge smoothing only
    // because the rendering starts transparent and the stroke has alpha 1.
    const auto softPixels = [](const plat::Image& image) {
        int soft = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int a = static_cast<int>(image.pixel(x, y) >> 24);
                soft += a != 0 && a != 255;
            }
        }
        return soft;
    };
    // The line is slanted so that its edges cut across pixels, where smoothing shows.
    auto touches = driver.touchDown(view, {{30, 20}});
    driver.moveTouches(touches, view, {{170, 80}});
    EXPECT_EQ(softPixels(render(view)), 0);
    driver.liftTouches(touches);
    EXPECT_GT(softPixels(render(view)), 0);
}

TEST_F(DrawingViewTest, UndoAndClearTellTheDelegateAroundWhatTheyRemove) {
    auto view = makeView();
    // With nothing drawn, neither undo nor deleteLastestObject calls the delegate, whereas
    // clearAll calls it and marks the view even when empty.
    view->undo();
    EXPECT_TRUE(events->calls.empty());
    view->deleteLastestObject();
    EXPECT_TRUE(events->calls.empty());

    view->takeDirtyRects();
    view->clearAll();
    EXPECT_EQ(events->calls, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(view->takeDirtyRects(), std::vector<Rect>{view->bounds()});

    stroke(view, kAcross);
    stroke(view, kDown);
    // Leaves only the calls of the following undo to compare.
    events->calls.clear();
    auto undoItem = plat::ui::BarButtonItem::withTitle("Undo", plat::ui::BarButtonItemStyle::Plain, {});
    view->validateUndoButton(*undoItem);
    EXPECT_TRUE(undoItem->isEnabled());
    view->undo();
    EXPECT_EQ(view->subPathCount(), 1);
    // Undo takes the newest stroke: the one left ends at 180,50, the end of kAcross, not at
    // 100,90.
    EXPECT_EQ(view->subpaths().front()->elements().back().points[0], kAcross.back());
    EXPECT_EQ(events->calls, (std::vector<std::string>{"start", "end"}));

    view->clearAll();  // registers no undo, and keeps the earlier one
    EXPECT_EQ(view->subPathCount(), 0);
    view->undo();  // the first stroke's action finds nothing left to remove
    // Two strokes registered two undo actions. The first undo spent one and the undo after
    // clearAll the other, so the button goes off even though that second undo had nothing to
    // remove.
    view->validateUndoButton(*undoItem);
    EXPECT_FALSE(undoItem->isEnabled());
}

TEST_F(DrawingViewTest, SettingsLiveInTheDefaults) {
    auto& defaults = plat::UserDefaults::standard();
    {
        auto view = makeView();
        EXPECT_EQ(view->markerSegmentedControl()->selectedSegmentIndex(), 0);
        EXPECT_EQ(view->strokeWidth(), 15.0);
        view->setStrokeWidth(20);
        EXPECT_EQ(defaults.objectForKey(kZKStrokeWidth), plat::Value(20.0));
        view->setStrokeColor(plat::Color::greenColor());
    }
    const plat::Color grey{0.5, 0.5, 0.5, 1};
    struct Case {
        plat::Color stored;
        long segment;
    };
    // A stored colour selects its segment: green is 1 and clear is the eraser, 5. Grey has no
    // segment, so the control falls back to 0 while the stroke colour stays grey.
    for (const auto& c : {Case{plat::Color::greenColor(), 1}, Case{grey, 0}, Case{plat::Color::clearColor(), 5}}) {
        SCOPED_TRACE(c.segment);
        // The colour is stored before the view is made, because the view takes its settings up at
        // creation.
        Zorkon::setColor(defaults, c.stored, kZKStrokeColor);
        auto view = makeView();
        EXPECT_EQ(view->markerSegmentedControl()->selectedSegmentIndex(), c.segment);
        EXPECT_EQ(view->strokeColor(), c.stored);
        view->removeFromSuperview();
    }

    Zorkon::setColor(defaults, grey, kZKStrokeColor);
    auto view = makeView();
    stroke(view, kAcross);
    // Grey at 0.5 is 127.5, so 128 is expected: the stroke uses the stored colour and not that of
    // the selected segment 0.
    EXPECT_TRUE(near(rgbaAt(view->renderWithBackgroundImage(std::nullopt, 1), 100, 50), {128, 128, 128, 255}));
}

TEST_F(DrawingViewTest, TheEraserSegmentPutsTheEraserWidthOnTheSlider) {
    // An eraser width different from the stroke's 15 shows which of the two the slider holds.
    plat::UserDefaults::standard().setFloat(25, kZKStrokeEraserWidth);
    auto view = makeView();
    const auto& segments = view->markerSegmentedControl();
    const auto& slider = view->widthSlider();
    // Setting the index from code sends no action by itself, so the value change is sent by hand,
    // as a user's tap would.
    const auto pick = [&segments](long index) {
        segments->setSelectedSegmentIndex(index);
        segments->sendActionsForControlEvents(plat::ui::ControlEventValueChanged);
    };
    EXPECT_EQ(slider->value(), 15.0);
    pick(ZKDrawingView::kEraserSegment);
    EXPECT_EQ(view->strokeColor(), plat::Color::clearColor());
    EXPECT_EQ(slider->value(), 25.0);
    // With the eraser picked, the slider changes the eraser width and its default; the stroke
    // width stays 15 and returns to the slider when a colour is picked.
    slider->setValue(30);
    slider->sendActionsForControlEvents(plat::ui::ControlEventValueChanged);
    EXPECT_EQ(view->strokeEraserWidth(), 30.0);
    EXPECT_EQ(view->strokeWidth(), 15.0);
    EXPECT_EQ(plat::UserDefaults::standard().floatForKey(kZKStrokeEraserWidth), 30.0f);
    pick(2);
    EXPECT_EQ(view->strokeColor(), plat::Color::blueColor());
    EXPECT_EQ(slider->value(), 15.0);
    EXPECT_EQ(Zorkon::colorForKey(plat::UserDefaults::standard(), kZKStrokeColor), plat::Color::blueColor());
}

TEST_F(DrawingViewTest, SegmentPicturesMustBeSix) {
    auto view = makeView();
    for (long i = 0; i < 6; ++i) {
        EXPECT_TRUE(view->markerSegmentedControl()->imageForSegmentAtIndex(i)) << "bundle picture of segment " << i;
    }
    const auto picture = std::make_shared<const plat::Image>(4, 4);
    try {
        // Two pictures for six segments must raise the error; reaching FAIL means that the call
        // accepted them.
        view->setMarkerSegmentedImages({picture, picture});
        FAIL() << "no assertion";
    } catch (const plat::ProgrammingError& error) {
        EXPECT_NE(std::string(error.what()).find("images count does not match the segmented control numbers"),
                  std::string::npos);
    }
    view->setMarkerSegmentedImages(std::vector<std::shared_ptr<const plat::Image>>(6, picture));
    // Compares pointers: the control holds the very picture it was given.
    EXPECT_EQ(view->markerSegmentedControl()->imageForSegmentAtIndex(5), picture);
}

}  // namespace
