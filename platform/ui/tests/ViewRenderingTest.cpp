// Drawing view trees with the renderer: snapshots of a scrolled view both ways, views with a
// drawing hook redrawn only where marked, and image views by content mode.

#include "platform/foundation/DeviceInfo.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Create.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using plat::Color;
using plat::Image;
using namespace plat::ui;

// Pixels read as alpha, red, green, blue from the top byte down. The tests use this layout
// directly: `>> 24` gives the alpha and `& 0xFF` the blue channel.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

// What `draw` puts into a fresh image context of the size at scale 1.
Image drawn(const plat::Size& size, const std::function<void(plat::GraphicsContext&)>& draw) {
    // The context is not opaque, so what `draw` leaves alone stays at alpha 0, which the tests for
    // empty areas rely on.
    plat::beginImageContextWithOptions(size, false, 1);
    draw(*plat::currentContext());
    // The image has to be taken while the context is still current. Ending the context afterwards
    // leaves none behind, as the check for a missing context in the scrolling test needs.
    Image image = plat::imageFromCurrentImageContext();
    plat::endImageContext();
    return image;
}

// An image view of 40 x 40 that steps through red, green and blue in 0.3 s.
std::shared_ptr<ImageView> redGreenBlueAnimation() {
    auto view = ImageView::create();
    view->setFrame(Rect(0, 0, 40, 40));
    std::vector<std::shared_ptr<const Image>> images;
    for (const Color& colour : {Color::redColor(), Color::greenColor(), Color::blueColor()}) {
        auto image = std::make_shared<Image>(4, 4);
        {
            // The inner scope ends the context before the image joins the list.
            plat::GraphicsContext context(*image);
            context.setFillColor(colour);
            context.fillRect(Rect(0, 0, 4, 4));
        }
        images.push_back(image);
    }
    view->setAnimationImages(images);
    // Three images in 0.3 s give each 0.1 s. The animation is not started here; that is left to
    // the caller.
    view->setAnimationDuration(0.3);
    return view;
}

class ViewRendering : public UiFixture {};

TEST_F(ViewRendering, AScrolledViewShowsThePageAtItsOffset) {
    auto scroll = ScrollView::create(Rect(0, 0, 320, 480));
    scroll->setContentSize({960, 480});
    scroll->setPagingEnabled(true);
    const Color pages[] = {Color::redColor(), Color::greenColor(), Color::blueColor()};
    for (int i = 0; i < 3; ++i) {
        auto page = View::create(Rect(320 * i, 0, 320, 480));
        page->setBackgroundColor(pages[i]);
        scroll->addSubview(page);
    }
    // Pages are 320 wide, so an offset of 640 shows the third one, which is blue.
    scroll->setContentOffset({640, 0});

    // The layer draws in its bounds coordinates; the caller takes the offset off itself.
    const Image rendered = drawn({320, 480}, [&](plat::GraphicsContext& context) {
        // Moves the visible part, x 640 to 960 in the layer's coordinates, to x 0 to 320 of the
        // picture.
        context.translateCTM(-640, 0);
        scroll->layer()->renderInContext(context);
    });
    const Image untranslated =
        drawn({320, 480}, [&](plat::GraphicsContext& context) { scroll->layer()->renderInContext(context); });
    const Image appearing = drawn({320, 480}, [&](plat::GraphicsContext&) {
        // Draws into the current context rather than one passed in, and needs no translation, as
        // it places the view as it appears on screen.
        EXPECT_TRUE(scroll->drawViewHierarchyInRect(Rect(0, 0, 320, 480), true));
    });
    // The first pixel, the middle and the last pixel, so that a shift by a single pixel in either
    // direction shows up.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{160, 240}, std::pair{319, 479}}) {
        EXPECT_EQ(rendered.pixel(x, y), kBlue) << x << "," << y;
        EXPECT_EQ(appearing.pixel(x, y), kBlue) << x << "," << y;
        // Clipped to its bounds at x 640 to 960, the scroll view leaves this picture empty.
        EXPECT_EQ(untranslated.pixel(x, y), 0u) << x << "," << y;
    }
    EXPECT_FALSE(scroll->drawViewHierarchyInRect(Rect(0, 0, 320, 480), true)) << "no current context";
}

// Fills what it is asked to draw with its colour and remembers the rectangles.
class PaintView : public View {
public:
    using View::View;
    bool drawsContent() const override { return true; }
    // Uses the colour set at the time of the call. After a change of colour, the old one therefore
    // remains wherever nothing was redrawn.
    void drawRect(plat::GraphicsContext& context, const Rect& rect) override {
        asked.push_back(rect);
        context.setFillColor(color);
        context.fillRect(rect);
    }
    Color color = Color::redColor();
    std::vector<Rect> asked;
};

TEST_F(ViewRendering, AViewWithADrawingHookRedrawsOnlyTheMarkedRectangles) {
    auto view = std::make_shared<PaintView>(Rect(0, 0, 200, 100));
    auto render = [&] {
        return drawn({200, 100}, [&](plat::GraphicsContext& c) { view->layer()->renderInContext(c); });
    };
    Image first = render();
    // A view never drawn before is asked for its whole bounds once, without having been marked.
    EXPECT_EQ(view->asked, std::vector<Rect>{Rect(0, 0, 200, 100)});
    EXPECT_EQ(first.pixel(199, 99), kRed);

    view->asked.clear();
    view->color = Color::blueColor();
    std::vector<Rect> marked;
    for (int i = 0; i < 10; ++i) {
        // The squares are 10 wide and start every 20, so they never touch: x 0 to 10, 20 to 30 and
        // so on up to 180 to 190.
        marked.push_back(Rect(20 * i, 10, 10, 10));
        view->setNeedsDisplayInRect(marked.back());
    }
    Image second = render();
    // The rectangles come one by one in the order they were marked, not joined into one that
    // covers them all.
    EXPECT_EQ(view->asked, marked);
    for (int i = 0; i < 10; ++i) {
        // For i = 3, x = 65 lies in the square from 60 to 70 and is blue, while x = 75 lies in the
        // gap after it and keeps the red of the first render. Pixels outside the marks thus
        // survive from one render to the next.
        EXPECT_EQ(second.pixel(20 * i + 5, 15), kBlue) << i;
        EXPECT_EQ(second.pixel(20 * i + 15, 15), kRed) << i;
    }
    EXPECT_EQ(second.pixel(5, 50), kRed);

    view->asked.clear();
    // The render before this one used up the marks, so the view draws from what it has kept.
    render();
    EXPECT_TRUE(view->asked.empty()) << "nothing marked, nothing redrawn";
}

// A field whose text goes in its right half.
class RightHalfField : public TextField {
public:
    using TextField::TextField;
    // For bounds 200 wide this gives x 100 to 200 at full height, hence the check below that no
    // ink lies left of column 100.
    Rect textRectForBounds(const Rect& bounds) const override {
        return Rect(bounds.midX(), bounds.y(), bounds.width() / 2, bounds.height());
    }
};

TEST_F(ViewRendering, TextFieldsDrawTheirTextInTheTextRectangleByVerticalAlignment) {
    // The inked part of the picture: top row, bottom row, leftmost column.
    struct Ink {
        // -1 stands for no ink found so far.
        int top = -1;
        int bottom = -1;
        int left = -1;
    };
    auto inkOf = [](TextField& field) {
        Image image = drawn({200, 100}, [&](plat::GraphicsContext& c) { field.layer()->renderInContext(c); });
        Ink ink;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Counts only pixels more than half opaque, which leaves out the faint edges of
                // smoothed glyphs.
                if ((image.pixel(x, y) >> 24) > 128) {
                    // Rows are scanned from the top, so the first inked row is the top and the
                    // latest one the bottom. The leftmost column can turn up in any row and needs
                    // a minimum.
                    ink.top = ink.top < 0 ? y : ink.top;
                    ink.bottom = y;
                    ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                }
            }
        }
        return ink;
    };
    auto field = plat::ui::create<RightHalfField>(Rect(0, 0, 200, 100));
    field->setText("Hello");
    field->setTextColor(Color::redColor());

    const Ink centre = inkOf(*field);
    // No alignment has been set yet, so this also checks that the default centres the text: its
    // ink stays within the middle half of the 100 rows.
    EXPECT_GT(centre.top, 25);
    EXPECT_LT(centre.bottom, 75);
    EXPECT_GE(centre.left, 100);
    field->setContentVerticalAlignment(ControlContentVerticalAlignment::Top);
    EXPECT_LT(inkOf(*field).top, 10);
    field->setContentVerticalAlignment(ControlContentVerticalAlignment::Bottom);
    EXPECT_GT(inkOf(*field).bottom, 85);
}

TEST_F(ViewRendering, ImageViewsFitOrFillByContentMode) {
    Image pattern(400, 300);
    {
        plat::GraphicsContext context(pattern);
        context.setFillColor(Color::greenColor());
        context.fillRect(Rect(0, 0, 400, 300));
        context.setFillColor(Color::redColor());
        context.fillRect(Rect(0, 0, 20, 300));  // a red left edge
    }
    auto view = ImageView::create(std::make_shared<const Image>(pattern));
    view->setFrame(Rect(0, 0, 320, 320));

    view->setContentMode(ContentMode::ScaleAspectFit);  // 320 x 240, centred
    Image fit = drawn({320, 320}, [&](plat::GraphicsContext& c) { view->layer()->renderInContext(c); });
    // The scale is the smaller of 320 / 400 and 320 / 300, so 0.8, and the picture fills rows 40
    // to 280. Rows 30 and 285 fall in the empty bands and row 45 just inside. The red edge shrinks
    // from 20 to 16 columns, which still covers x = 5.
    EXPECT_EQ(fit.pixel(160, 30) >> 24, 0u);
    EXPECT_EQ(fit.pixel(5, 160), kRed);
    EXPECT_EQ(fit.pixel(160, 45), kGreen);
    EXPECT_EQ(fit.pixel(160, 285) >> 24, 0u);

    view->setContentMode(ContentMode::ScaleAspectFill);  // 426.7 x 320, centred: the red edge is cut off
    view->setClipsToBounds(true);
    Image fill = drawn({320, 320}, [&](plat::GraphicsContext& c) { view->layer()->renderInContext(c); });
    // The larger scale, 320 / 300, makes the picture about 53 too wide on each side. The red edge
    // is only about 21 wide at that scale, so even the first column is green.
    EXPECT_EQ(fill.pixel(0, 0), kGreen);
    EXPECT_EQ(fill.pixel(319, 319), kGreen);
}

// A source is made into contents when drawn, once; one replaced before that is never asked.
TEST_F(ViewRendering, ALayerMakesContentsFromItsSourceOnlyWhenDrawn) {
    auto view = View::create(Rect(0, 0, 10, 10));
    int made = 0;
    auto source = [&made](const Color& colour) {
        // The colour is captured by value because the source runs later, when the temporary passed
        // in is gone. The counter is captured by reference, so that all sources add to the same
        // one.
        return [&made, colour] {
            ++made;
            auto image = std::make_shared<Image>(10, 10);
            {
                plat::GraphicsContext context(*image);
                context.setFillColor(colour);
                context.fillRect(Rect(0, 0, 10, 10));
            }
            return std::shared_ptr<const Image>(image);
        };
    };
    view->layer()->setContentsSource(source(Color::redColor()));
    view->layer()->setContentsSource(source(Color::greenColor()));
    EXPECT_EQ(made, 0);

    auto draw = [&] { return drawn({10, 10}, [&](plat::GraphicsContext& c) { view->layer()->renderInContext(c); }); };
    EXPECT_EQ(draw().pixel(5, 5), kGreen);
    // The second draw reuses the contents made by the first, so the count stays at one.
    EXPECT_EQ(draw().pixel(5, 5), kGreen);
    EXPECT_EQ(made, 1);

    view->layer()->setContentsSource(source(Color::blueColor()));
    // Setting contents directly also drops the source still waiting, so the blue image is never
    // made and the layer draws nothing.
    view->layer()->setContents(nullptr);
    EXPECT_EQ(draw().pixel(5, 5) >> 24, 0u);
    EXPECT_EQ(made, 1);
}

TEST_F(ViewRendering, AWindowRendersOnceAfterChangesAndNeverWithoutOne) {
    auto window = Window::create(Rect(0, 0, 320, 480));
    window->setBackgroundColor(Color::whiteColor());
    auto label = Label::create(Rect(10, 10, 200, 30));
    window->addSubview(label);
    window->makeKeyAndVisible();
    // Lets the first layout and render finish, so that the count taken next holds still.
    clock.advance(1);
    const unsigned long settled = window->renderCount();
    EXPECT_GE(settled, 1u);
    clock.advance(1);
    EXPECT_EQ(window->renderCount(), settled) << "a turn without changes renders nothing";

    label->setText("Lumora");
    clock.advance(0);
    EXPECT_EQ(window->renderCount(), settled + 1) << "the next turn renders";
    // The ten changes take 10 ms in all, less than the 16.7 ms between renders at 60 a second, so
    // they all wait.
    for (int i = 0; i < 10; ++i) {
        label->setText(std::to_string(i));
        clock.advance(0.001);
    }
    EXPECT_EQ(window->renderCount(), settled + 1) << "at most 60 renders a second";
    // A full interval has now passed since the last render, and one render covers all ten changes.
    clock.advance(1.0 / 60);
    EXPECT_EQ(window->renderCount(), settled + 2);
    clock.advance(1);
    EXPECT_EQ(window->renderCount(), settled + 2);
}

// An animating image view has its window draw each of its images in turn, and nothing more once
// it stops.
TEST_F(ViewRendering, AnAnimatingImageViewHasItsWindowDrawEachImage) {
    auto window = Window::create(Rect(0, 0, 40, 40));
    auto view = redGreenBlueAnimation();
    window->addSubview(view);
    window->makeKeyAndVisible();
    view->startAnimating();
    std::vector<uint32_t> shown;
    for (int step = 0; step < 4; ++step) {
        // Samples at 0.05, 0.15, 0.25 and 0.35 s, the middle of each image's 0.1 s, to stay clear
        // of the moments of change. The last one is past 0.3 s and shows red again.
        clock.advance(step == 0 ? 0.05 : 0.1);
        shown.push_back(window->lastRender().pixel(20, 20));
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{kRed, kGreen, kBlue, kRed}));
    view->stopAnimating();
    // Gives a render still due from stopping time to happen before the count is taken.
    clock.advance(0.1);
    const unsigned long stopped = window->renderCount();
    clock.advance(1);
    EXPECT_EQ(window->renderCount(), stopped);
}

// An animating image view that is hidden, or inside a hidden view, marks nothing and has nothing
// drawn while a second passes; shown again, it animates on.
TEST_F(ViewRendering, AHiddenAnimatingImageViewSchedulesNothing) {
    auto window = Window::create(Rect(0, 0, 40, 40));
    auto holder = View::create(Rect(0, 0, 40, 40));
    auto view = redGreenBlueAnimation();
    holder->addSubview(view);
    window->addSubview(holder);
    window->makeKeyAndVisible();
    clock.advance(0.05);
    // The second round hides only the superview, with the view itself shown again and already
    // animating.
    for (const std::shared_ptr<View>& hidden : {std::shared_ptr<View>(view), holder}) {
        SCOPED_TRACE(hidden == view ? "the view hidden" : "its superview hidden");
        hidden->setHidden(true);
        view->startAnimating();
        // Lets the render caused by the hiding itself pass, so that the counts below start from
        // rest.
        clock.advance(0.05);
        const size_t marks = view->dirtyRects().size();
        const unsigned long renders = window->renderCount();
        clock.advance(1);
        EXPECT_EQ(view->dirtyRects().size(), marks);
        EXPECT_EQ(window->renderCount(), renders);

        hidden->setHidden(false);
        clock.advance(0.05);
        // The starting image is not assumed: after another 0.1 s the next of three different
        // colours must show, whichever came first.
        const uint32_t first = window->lastRender().pixel(20, 20);
        clock.advance(0.1);
        EXPECT_NE(window->lastRender().pixel(20, 20), first) << "animating on";
    }
}

TEST_F(ViewRendering, AnAlertIsDrawnOverTheDimmedWindow) {
    auto window = Window::create(Rect(0, 0, 320, 480));
    window->setBackgroundColor(Color::whiteColor());
    window->makeKeyAndVisible();
    clock.advance(1);
    EXPECT_EQ(window->snapshot(1).pixel(5, 5), 0xFFFFFFFFu);

    auto alert = AlertView::create("Title", "A message", {}, std::string("OK"));
    alert->show();
    clock.advance(1);
    const Image shot = window->lastRender();
    ASSERT_EQ(shot.width(), 320 * static_cast<int>(plat::DeviceInfo::shared().screenScale()));
    // A snapshot at scale 1 makes pixel positions equal to points, whereas lastRender has the
    // scale of the screen.
    const uint32_t corner = window->snapshot(1).pixel(5, 5);
    EXPECT_EQ(corner >> 24, 0xFFu);
    // White under 40% black keeps 60% of 255, which is 153; the tolerance of 1 allows for
    // rounding.
    EXPECT_NEAR(static_cast<int>(corner & 0xFF), 153, 1) << "white under 40% black";
    EXPECT_NEAR(static_cast<int>(window->snapshot(1).pixel(160, 240) & 0xFF), 247, 1) << "the alert's panel";
}

TEST_F(ViewRendering, TheWindowsPictureShowsAnAlertOnceItIsVisible) {
    auto window = Window::create(Rect(0, 0, 320, 480));
    window->setBackgroundColor(Color::whiteColor());
    window->makeKeyAndVisible();
    clock.advance(1);

    auto alert = AlertView::create("Title", "A message", {}, std::string("OK"));
    alert->show();
    clock.advance(1);
    ASSERT_TRUE(alert->isVisible());
    const Image& shown = window->lastRender();
    // This picture has the screen's scale, so the middle is found from its own size rather than at
    // a fixed (160, 240).
    EXPECT_NEAR(static_cast<int>(shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFF), 247, 1)
        << "the alert's panel";
    EXPECT_NEAR(static_cast<int>(shown.pixel(2, 2) & 0xFF), 153, 1) << "white under 40% black";
}

}  // namespace
