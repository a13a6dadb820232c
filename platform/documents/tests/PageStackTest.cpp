/*
 * Stacks a three-page PDF into a web page, loads it in Chromium and checks that the slide probes
 * and the scroll view see the slides at their PDF size. The PDF is written by the fixture, so no
 * office converter is needed and the expected numbers are exact.
 */
#include "platform/core/ManualClock.h"
#include "platform/documents/PageStack.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/tests/WebViewAnswers.h"
#include "tests/support/SlideProbes.h"
#include "tests/support/TestHome.h"
#include "tests/support/graphics/PdfFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace plat::documents;
using plat::web::URLRequest;
using plat::web::WebView;

using slideprobes::kHeightProbe;
using slideprobes::kWidthProbe;

TEST(PageStackWeb, AStackedPdfAnswersTheSlideProbes) {
    TestHome home;
    plat::testing::ManualClock clock;
    plat::DeviceInfo::shared().pinScreen({1024, 768}, 1.0);
    auto pdf = home.path() / "deck.pdf";
    pdffixture::writePdf(pdf, {{720, 540, 1, 0, 0}, {720, 540, 0, 1, 0}, {720, 540, 0, 0, 1}});
    plat::Error error;
    auto index = PageStack::make(pdf, &error);
    ASSERT_TRUE(index) << error.localizedDescription;
    // Asking again for the same PDF must give the same index path.
    EXPECT_EQ(PageStack::make(pdf, &error), index);

    auto view = plat::web::ChromiumWebView::create({0, 0, 1024, 768});
    view->setScalesPageToFit(true);
    ASSERT_TRUE(support::loadPage(*view, URLRequest::requestWithURL(plat::URL::fileURLWithPath(index->string()))));

    EXPECT_EQ(support::pageAnswer(*view, kWidthProbe), "720");
    EXPECT_EQ(support::pageAnswer(*view, kHeightProbe), "540");
    auto scroll = view->scrollView();
    // Takes the zoom out of the content size, so the height compares with PDF points: 1630 for
    // this deck.
    double documentHeight = scroll->contentSize().height / scroll->zoomScale();
    EXPECT_NEAR(documentHeight, 3 * 540 + 2 * 5, 0.01);  // pages and gaps, nothing more
    // The 720 wide page is enlarged to fill the 1024 wide view, a scale of about 1.42.
    EXPECT_NEAR(scroll->zoomScale(), 1024.0 / 720, 0.01);
    view->close();
}

}  // namespace
