#include "app/documents/ZKPowerpointAnalyzer.h"

#include "app/documents/UnsignedFromFloat.h"

#include "platform/core/ManualClock.h"
#include "platform/documents/PageStack.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/ScrollView.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/FakeWeb.h"
#include "platform/web/tests/WebViewAnswers.h"
#include "tests/support/SlideProbes.h"
#include "tests/support/TestHome.h"
#include "tests/support/graphics/PdfFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using plat::web::FakeWeb;
using plat::web::FakeWebPage;
using plat::web::URLRequest;
using plat::web::WebView;
using slideprobes::Deck;

const std::string kDeckURL = "file:///x/deck.html";

// A scripted deck page shown in a web view that scales pages to fit, 320 points wide.
class PowerpointAnalyzer : public ::testing::Test {
protected:
    std::shared_ptr<WebView> show(const FakeWebPage& page, const plat::Rect& frame = {0, 0, 320, 180},
                                  bool fits = true) {
        web.addPage(kDeckURL, page);
        auto view = WebView::create(frame);
        view->setScalesPageToFit(fits);
        view->loadRequest(URLRequest(kDeckURL));
        clock.advance(0);
        return view;
    }
    static FakeWebPage deckPage(const Deck& deck, double pageHeight) {
        FakeWebPage page;
        page.documentSize = {deck.slideWidth, pageHeight};
        page.answers = deck.probeAnswers();
        return page;
    }

    TestHome home;
    plat::testing::ManualClock clock;
    FakeWeb web;
};

// Three 960 x 540 slides in a view 320 wide: a third of their size, and the offsets of each.
TEST_F(PowerpointAnalyzer, MeasuresStackedSlidesAtTheViewsZoom) {
    const Deck deck;
    auto view = show(deckPage(deck, deck.pageHeight()));
    auto analyzer = ZKPowerpointAnalyzer::create(view);
    EXPECT_EQ(analyzer->totalPage(), 0u) << "measured once the page has answered";
    clock.advance(0);

    EXPECT_EQ(web.scripts(), (std::vector<std::string>{slideprobes::kWidthProbe, slideprobes::kHeightProbe}));
    EXPECT_EQ(analyzer->totalPage(), 3u);
    EXPECT_FLOAT_EQ(analyzer->nativeSlideWidth(), 960);
    EXPECT_FLOAT_EQ(analyzer->nativeSlideHeight(), 540);
    EXPECT_FLOAT_EQ(analyzer->currentSlideWidth(), 320);
    EXPECT_FLOAT_EQ(analyzer->currentSlideHeight(), 180);
    EXPECT_FLOAT_EQ(analyzer->scaleFactor(), 1.0f / 3);
    EXPECT_NEAR(analyzer->scaledDividerHeight(), 5.0 / 3, 1e-4);

    EXPECT_EQ(analyzer->offsetForPage(1).y, 0);
    EXPECT_NEAR(analyzer->offsetForPage(2).y, 181.667, 1e-3);
    EXPECT_NEAR(analyzer->offsetForPage(3).y, 363.333, 1e-3);
    EXPECT_EQ(analyzer->offsetForPage(3).x, 0);
    EXPECT_EQ(analyzer->pageForOffset(analyzer->offsetForPage(2)), 1u);
    EXPECT_EQ(analyzer->pageForOffset({0, 200}), 2u);

    // The view is 180 high: slide 1 stays current while more than 90 points of it show.
    for (auto [y, page] : std::vector<std::pair<double, uint32_t>>{{0, 1}, {50, 1}, {100, 2}, {300, 3}}) {
        view->scrollView()->setContentOffset({0, y});
        EXPECT_EQ(analyzer->currentPage(), page) << "at " << y;
    }
}

// The count is taken to the nearest whole number, so a page a third of a slide off still counts
// three; a single slide counts one (its gap divides by zero and is never used).
TEST_F(PowerpointAnalyzer, CountsSlidesToTheNearestWholeNumber) {
    struct Case {
        Deck deck;
        double pageHeight;
        uint32_t totalPage;
    };
    const Deck three;
    const Deck one{.slides = 1};
    for (const Case& c : std::vector<Case>{
             {three, three.pageHeight() + 180, 3}, {three, three.pageHeight() - 180, 3}, {one, one.pageHeight(), 1}}) {
        auto view = show(deckPage(c.deck, c.pageHeight));
        auto analyzer = ZKPowerpointAnalyzer::create(view);
        clock.advance(0);
        EXPECT_EQ(analyzer->totalPage(), c.totalPage) << "page " << c.pageHeight;
        EXPECT_EQ(analyzer->offsetForPage(1).y, 0);
        EXPECT_EQ(analyzer->currentPage(), 1u);
    }
}

// A page without a slide element, and a view that went away, measure widths of 0, which no
// caller accepts.
TEST_F(PowerpointAnalyzer, AnEmptyPageOrAGoneViewMeasuresNoSlide) {
    auto view = show(FakeWebPage{});
    auto analyzer = ZKPowerpointAnalyzer::create(view);
    clock.advance(0);
    EXPECT_EQ(analyzer->nativeSlideWidth(), 0);
    EXPECT_EQ(analyzer->nativeSlideHeight(), 0);
    EXPECT_FALSE(analyzer->currentSlideHeight() > 0);
    EXPECT_EQ(analyzer->offsetForPage(1).y, 0);
    EXPECT_EQ(analyzer->pageForOffset({0, 100}), 0u);  // not a number

    view.reset();
    EXPECT_EQ(analyzer->webview(), nullptr);
    analyzer->invalidate();
    EXPECT_EQ(analyzer->nativeSlideWidth(), 0);
    EXPECT_EQ(analyzer->currentSlideWidth(), 0);
    EXPECT_EQ(analyzer->currentPage(), 1u);
}

// Measuring changes nothing of the view (a page answers a new size only later): the frame, the
// scaling and the offset stay, with scaling on or off, and the count is the same.
TEST_F(PowerpointAnalyzer, MeasuringLeavesTheViewAsItIs) {
    const Deck deck;
    for (bool fits : {true, false}) {
        const plat::Rect frame(10, 20, 320, 240);
        auto view = show(deckPage(deck, deck.pageHeight()), frame, fits);
        view->scrollView()->setContentOffset({0, 100});
        const plat::Size content = view->scrollView()->contentSize();

        auto analyzer = ZKPowerpointAnalyzer::create(view);
        analyzer->invalidate();
        clock.advance(0);
        EXPECT_EQ(view->frame(), frame);
        EXPECT_EQ(view->scalesPageToFit(), fits);
        EXPECT_EQ(view->scrollView()->contentOffset(), (plat::Point{0, 100}));
        EXPECT_EQ(view->scrollView()->contentSize(), content);
        EXPECT_EQ(analyzer->totalPage(), 3u);
    }
}

// A deck of three 720 x 540 slides stacked into a page, opened twice in a Chromium web view 1024
// wide: measured right after each load, once the page has answered.
TEST(PowerpointAnalyzerWeb, MeasuresADeckRightAfterItsLoadEachTimeItOpens) {
    TestHome home;
    plat::testing::ManualClock clock;
    plat::DeviceInfo::shared().pinScreen({1024, 768}, 1.0);
    const auto pdf = home.path() / "deck.pdf";
    pdffixture::writePdf(pdf, {{720, 540, 1, 0, 0}, {720, 540, 0, 1, 0}, {720, 540, 0, 0, 1}});
    plat::Error error;
    const auto deck = plat::documents::PageStack::make(pdf, &error);
    ASSERT_TRUE(deck) << error.localizedDescription;

    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        auto view = plat::web::ChromiumWebView::create({0, 0, 1024, 768});
        view->setScalesPageToFit(true);
        ASSERT_TRUE(support::loadPage(*view, URLRequest::requestWithURL(plat::URL::fileURLWithPath(deck->string()))));

        auto analyzer = ZKPowerpointAnalyzer::create(view);
        ASSERT_TRUE(plat::testing::waitUntil([&] { return analyzer->totalPage() > 0; }, 20));
        EXPECT_EQ(analyzer->totalPage(), 3u);
        EXPECT_FLOAT_EQ(analyzer->nativeSlideWidth(), 720);
        EXPECT_FLOAT_EQ(analyzer->nativeSlideHeight(), 540);
        EXPECT_NEAR(analyzer->currentSlideWidth(), 1024, 0.5);
        EXPECT_NEAR(analyzer->currentSlideHeight(), 540 * 1024.0 / 720, 0.5);
        EXPECT_NEAR(analyzer->offsetForPage(3).y, 2 * (540 + 5) * 1024.0 / 720, 1);
        view->close();
    }
    plat::web::ChromiumBrowser::closeShared();
}

// Slide counts and numbers from float arithmetic: never undefined, whatever the measurement.
TEST(UnsignedFromFloat, ClampsToThe32BitRange) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, uint32_t>> cases = {
        {kNaN, 0},
        {-kInf, 0},
        {-1.5, 0},
        {0, 0},
        {2.9, 2},
        {4294967295.0, 4294967295u},
        {4294967296.5, 4294967295u},
        {kInf, 4294967295u},
    };
    for (auto [value, expected] : cases) {
        EXPECT_EQ(unsignedFromFloat(value), expected) << value;
    }
}

}  // namespace
