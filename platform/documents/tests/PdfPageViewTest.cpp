/*
 * Shows a one-page PDF in a page view and checks where the page lies, how many pixels its image
 * has, and what the delegate hears during a tap and a pinch. The driver sends the gestures to a
 * view placed in a visible window, and a delegate logs the calls as text so that their order can
 * be compared. A second test covers a file that is missing.
 */
#include "platform/core/ManualClock.h"
#include "platform/documents/PdfPageView.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"
#include "tests/support/graphics/PdfFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

using namespace plat::documents;
using plat::ui::Rect;

// Keeps one list for touches and zooms, so their order relative to each other is recorded.
class PageLog : public PdfPageViewDelegate {
public:
    std::vector<std::string> events;
    void contentViewTouchesBegan(PdfPageView&, const plat::ui::Touches& t) override {
        events.push_back("began " + std::to_string(t.size()));
    }
    void contentViewTouchesEnded(PdfPageView&, const plat::ui::Touches& t) override {
        events.push_back("ended " + std::to_string(t.size()));
    }
    void contentViewWillZooming(PdfPageView&) override { events.push_back("will-zoom"); }
    void contentViewDidEndZooming(PdfPageView&) override { events.push_back("did-end-zoom"); }
};

TEST(PdfPageView, FitsThePageAndTellsItsDelegateOfTouchesAndZooms) {
    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    plat::DeviceInfo::shared().pinScreen({320, 480}, 2.0);
    auto file = home.path() / "one.pdf";
    pdffixture::writePdf(file, {{200, 100, 0, 0, 1}});
    auto window = plat::ui::Window::create({0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto view = PdfPageView::create({0, 0, 320, 480}, plat::URL::fileURLWithPath(file.string()), 1);
    auto log = std::make_shared<PageLog>();
    view->setDelegate(log);
    window->addSubview(view);

    // The 200 x 100 page is scaled by 320 / 200 = 1.6 to 320 x 160 and centred: (480 - 160) / 2 =
    // 160 above it.
    EXPECT_EQ(view->pageRect(), Rect(0, 160, 320, 160));
    auto image = view->pageImageView()->image();
    ASSERT_TRUE(image);
    // The pinned screen has two pixels a point, so 320 x 160 points need 640 x 320 pixels.
    EXPECT_EQ(image->width(), 640);
    EXPECT_EQ(image->height(), 320);

    driver.tap(view);
    EXPECT_EQ(log->events, (std::vector<std::string>{"began 1", "ended 1"}));

    log->events.clear();
    driver.pinch(view, 2.0);
    std::vector<std::string> zooms;
    // A pinch may report touches as well; only the zoom events are compared, and each must come
    // once and in order.
    std::copy_if(log->events.begin(), log->events.end(), std::back_inserter(zooms),
                 [](const std::string& e) { return e.find("zoom") != std::string::npos; });
    EXPECT_EQ(zooms, (std::vector<std::string>{"will-zoom", "did-end-zoom"}));
    EXPECT_GT(view->zoomScale(), 1.5);
    // The image must be drawn anew for the zoom and not just stretched: at a scale of 2 it would
    // be 1280 pixels wide.
    EXPECT_EQ(view->pageImageView()->image()->width(), int(std::lround(640 * view->zoomScale())));
}

TEST(PdfPageView, ShowsNothingForAFileThatDoesNotOpen) {
    TestHome home;
    // A missing file still gives a view, only one without an image.
    auto view =
        PdfPageView::create({0, 0, 320, 480}, plat::URL::fileURLWithPath((home.path() / "none.pdf").string()), 1);
    EXPECT_FALSE(view->pageImageView()->image());
}

}  // namespace
