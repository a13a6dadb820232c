/*
 * Takes a real presentation from LibreOffice conversion to a page shown in Chromium, and compares
 * what the slide probes report with the sizes in the converted PDF. The deck is built first, then
 * the page stack is installed, and only then is the file URL loaded. The PDF is afterwards asked
 * for directly, so the expected width and height come from the document itself and not from
 * constants.
 */
#include "platform/core/ManualClock.h"
#include "platform/documents/OfficeConverter.h"
#include "platform/documents/PageStack.h"
#include "platform/documents/PdfDocument.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Paths.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/tests/WebViewAnswers.h"
#include "tests/support/OfficeFile.h"
#include "tests/support/SlideProbes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using namespace plat::documents;
namespace fs = std::filesystem;
using plat::web::URLRequest;
using plat::web::WebView;

using slideprobes::kHeightProbe;
using slideprobes::kWidthProbe;

// Counts both ways a load can end, so that the wait can stop on a failure too.
class LoadRecorder : public plat::web::WebViewDelegate {
public:
    int finished = 0;
    int failed = 0;
    void webViewDidFinishLoad(WebView&) override { ++finished; }
    void webViewDidFailLoadWithError(WebView&, const plat::Error&) override { ++failed; }
};

// A .pptx made by LibreOffice from the flat deck fixture, opened by its file URL in Chromium: the
// web view's resolver converts it, stacks its pages, and the slide probes see three slides.
TEST(OfficePageStackSlow, APresentationOpensInChromiumAsItsStackedSlides) {
    TestHome home;
    plat::testing::ManualClock clock;
    plat::DeviceInfo::shared().pinScreen({1024, 768}, 1.0);
    const fs::path fixture = fs::path(std::getenv("LUMORA_TEST_DATA")) / "documents" / "deck.fodp";
    std::string log;
    auto made = support::makeOfficeFile(fixture, "pptx", home.path() / "made",
                                        plat::documents::OfficeConverter::profile(), &log);
    ASSERT_TRUE(made) << log;
    const fs::path deck = *made;

    // Has to precede the load, which relies on it to turn the office file into a page.
    PageStack::install();
    auto view = plat::web::ChromiumWebView::create({0, 0, 1024, 768});
    auto delegate = std::make_shared<LoadRecorder>();
    view->setDelegate(delegate);
    view->setScalesPageToFit(true);
    view->loadRequest(URLRequest::requestWithURL(plat::URL::fileURLWithPath(deck.string())));
    // A finished load counts only once the view is no longer loading. A failure ends the wait at
    // once and is reported by the next check, and the limit is long because a real conversion runs
    // inside it.
    ASSERT_TRUE(plat::testing::waitUntil(
        [&] { return (delegate->finished > 0 && !view->isLoading()) || delegate->failed > 0; }, 240));
    ASSERT_EQ(delegate->failed, 0);

    // The slides' size in points, as the converted PDF states it.
    plat::Error error;
    auto pdf = OfficeConverter::shared().convertNow(deck, &error);
    ASSERT_TRUE(pdf) << error.localizedDescription;
    auto document = PdfDocument::open(*pdf, &error);
    ASSERT_TRUE(document) << error.localizedDescription;
    ASSERT_EQ(document->pageCount(), 3);
    const auto page = document->pageSize(1);
    ASSERT_TRUE(page);
    const long width = std::lround(page->width), height = std::lround(page->height);

    // The probe answers in whole pixels as text, so a difference of 1 from the rounded PDF size is
    // allowed.
    EXPECT_NEAR(std::stol(support::pageAnswer(*view, kWidthProbe)), width, 1);
    const long probedHeight = std::stol(support::pageAnswer(*view, kHeightProbe));
    EXPECT_NEAR(probedHeight, height, 1);
    auto scroll = view->scrollView();
    // The content size includes the zoom; dividing by the scale gives page units, as the probes
    // do.
    const double documentHeight = scroll->contentSize().height / scroll->zoomScale();
    // Three slides of height h have two gaps of 5 between them. Adding one more gap makes the
    // total 3 * (h + 5): with h = 540, 1630 + 5 = 1635, and 1635 / 545 = 3.
    EXPECT_EQ(std::lround((documentHeight + 5) / (probedHeight + 5)), 3);
    view->close();
}

}  // namespace
