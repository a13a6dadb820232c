/*
 * Checks the cutter against a second rendering of the same deck. One test builds a presentation,
 * cuts it into PNG files, then converts it to PDF separately and takes the expected page count,
 * slide height and second picture from that PDF. The cutter's callbacks only count slides or keep
 * an error, and the test waits on those two values before it reads the disk. The other test hands
 * over a file that is no presentation and expects a refusal that leaves nothing behind. Both use a
 * fixture that replaces the web view's document resolver and puts the old one back.
 */
#include "app/photos/ZKPowerpointCutter.h"

#include "platform/core/ManualClock.h"
#include "platform/documents/OfficeConverter.h"
#include "platform/documents/PageStack.h"
#include "platform/documents/PdfDocument.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/View.h"
#include "platform/web/WebView.h"
#include "tests/support/OfficeFile.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using plat::documents::OfficeConverter;
using plat::documents::PageStack;
using plat::web::WebView;

// Presentations cut through the real web view: LibreOffice turns them into PDF, Chromium shows
// the stacked pages, and the slides are checked with the PNG, ImageMagick and poppler tools.
class PowerpointCutterSlow : public ::testing::Test {
protected:
    // The resolver in place is taken out and kept before PageStack::install() runs, so that
    // TearDown restores what was there before the test.
    void SetUp() override {
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 1.0);
        m_previousResolver = WebView::setDocumentResolver(nullptr);
        PageStack::install();
    }
    void TearDown() override { WebView::setDocumentResolver(m_previousResolver); }

    TestHome home;
    std::shared_ptr<plat::ui::View> host = plat::ui::View::create(plat::Rect(0, 0, 1024, 768));
    std::shared_ptr<ZKPowerpointCutter> cutter = ZKPowerpointCutter::create();

private:
    WebView::DocumentResolver m_previousResolver;
};

// Text without a space or newline comes back whole, since substr accepts npos as a length. From
// "34.5 (0.345)" it keeps "34.5".
std::string firstWord(const std::string& text) {
    return text.substr(0, text.find_first_of(" \n"));
}

// A three-slide .pptx made from the deck fixture: three PNG files one slide high at the given
// width, as many as the PDF has pages, slide 2 matching poppler's picture of page 2.
TEST_F(PowerpointCutterSlow, CutsAPresentationIntoSlidesThatMatchItsPdf) {
    const fs::path fixture = fs::path(std::getenv("LUMORA_TEST_DATA")) / "documents" / "deck.fodp";
    std::string log;
    auto deck = support::makeOfficeFile(fixture, "pptx", home.path() / "made",
                                        plat::documents::OfficeConverter::profile(), &log);
    ASSERT_TRUE(deck) << log;

    constexpr int kWidth = 480;
    const fs::path out = home.path() / "slides";
    int reports = 0;
    std::optional<plat::Error> failure;
    cutter->setImageScale(1);
    cutter->setFailureBlock([&](const plat::Error& error) { failure = error; });
    ASSERT_TRUE(cutter->cutFile(deck->string(), out.string(), true, kWidth, host,
                                [&](const std::string&, const std::string&, uint32_t, uint32_t) { ++reports; }));
    // A failure also ends the wait, so the next line can print its text at once instead of running
    // into the 60 seconds.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return reports == 3 || failure; }, 60));
    ASSERT_FALSE(failure) << failure->localizedDescription;

    // LibreOffice's PDF of the same deck, as the web view was given it.
    std::optional<fs::path> pdf;
    bool converted = false;
    // The flag is set even when no PDF comes back, so a failed conversion ends the wait and shows
    // up in the check of pdf.
    OfficeConverter::shared().convert(*deck, [&](auto made, auto) {
        pdf = made;
        converted = true;
    });
    ASSERT_TRUE(plat::testing::waitUntil([&] { return converted; }, 240));
    ASSERT_TRUE(pdf);
    auto info = support::runProcess({"pdfinfo", pdf->string()});
    auto pagesAt = info.out.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos);
    // The 6 skips "Pages:" itself, and atoi passes over the padding before the number.
    EXPECT_EQ(std::atoi(info.out.c_str() + pagesAt + 6), reports);
    auto document = plat::documents::PdfDocument::open(*pdf);
    ASSERT_TRUE(document);
    const auto page = document->pageSize(1);
    ASSERT_TRUE(page);
    // The width is fixed and the height follows the page's shape: a 720 by 540 page gives 480 *
    // 540 / 720 = 360.
    const long height = std::lround(kWidth * page->height / page->width);

    const fs::path folder = out / "deck";
    for (int n = 1; n <= 3; ++n) {
        const fs::path slide = folder / (std::to_string(n) + ".png");
        EXPECT_EQ(support::runProcess({"pngcheck", slide.string()}).exitCode, 0) << slide;
        auto size = support::runProcess({"identify", "-format", "%w %h", slide.string()});
        long w = 0, h = 0;
        ASSERT_EQ(std::sscanf(size.out.c_str(), "%ld %ld", &w, &h), 2) << size.err;
        EXPECT_EQ(w, kWidth);
        // The width must match exactly, but the height may differ by one pixel because it comes
        // from rounding.
        EXPECT_NEAR(h, height, 1) << slide;
    }

    const fs::path expected = home.path() / "page2";
    // Scaling to both sides gives poppler's picture the expected slide size, and -singlefile keeps
    // the page number out of the name, leaving page2.png.
    ASSERT_EQ(support::runProcess({"pdftoppm", "-png", "-singlefile", "-f", "2", "-l", "2", "-scale-to-x",
                                   std::to_string(kWidth), "-scale-to-y", std::to_string(height), pdf->string(),
                                   expected.string()})
                  .exitCode,
              0);
    // ImageMagick prints the metric on stderr and exits with 1 for pictures that merely differ, so
    // the number is judged and not the exit code.
    auto psnr = support::runProcess(
        {"compare", "-metric", "PSNR", (folder / "2.png").string(), expected.string() + ".png", "null:"});
    const double decibels = std::strtod(firstWord(psnr.err).c_str(), nullptr);
    EXPECT_GT(decibels, 30) << psnr.err;
}

// A text file named .ppt fails at once, before any converter process starts.
TEST_F(PowerpointCutterSlow, ATextFileNamedPptFailsAtOnce) {
    const fs::path notes = home.path() / "notes.ppt";
    ASSERT_TRUE(plat::files::writeFileAtomically(notes, std::string_view("just some notes\n")));
    // The converter is shared, so its count is compared with this starting value rather than with
    // zero.
    const long started = OfficeConverter::shared().conversionsStarted();
    int reports = 0;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(cutter->cutFile(notes.string(), (home.path() / "slides").string(), true, 480, host,
                                 [&](const std::string&, const std::string&, uint32_t, uint32_t) { ++reports; }));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_LT(seconds, 30);  // far from the 150 s a page that never measures waits
    EXPECT_EQ(OfficeConverter::shared().conversionsStarted(), started);
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(host->subviews().empty());
}

}  // namespace
