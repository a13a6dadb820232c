// The document viewer's web kind in Chromium, office files converted by LibreOffice: a Word file
// made at test time is cast 1.0 s after it loads (once the page has given its picture), and a
// corrupt one ends in one error.

#include "app/documents/tests/DocumentViewerFixture.h"
#include "platform/documents/OfficeConverter.h"
#include "platform/documents/PageStack.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/web/WebView.h"
#include "tests/support/OfficeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class WebDocumentSlow : public DocumentViewerFixture {
protected:
    WebDocumentSlow() {
        web.reset();
        m_previousResolver = plat::web::WebView::setDocumentResolver(nullptr);
        plat::documents::PageStack::install();
    }
    ~WebDocumentSlow() override { plat::web::WebView::setDocumentResolver(m_previousResolver); }

    // Runs the main run loop until the converted pages are in, or an error shows; conversions
    // take seconds. Between the conversion and the page's start the view loads nothing either.
    bool waitForPages(const std::shared_ptr<ZKDocumentViewController>& screen) {
        return plat::testing::waitUntil(
            [&] {
                const auto page = screen->webview()->request();
                const bool stacked = page && page->absoluteString().ends_with("/index.html");
                return (stacked && !screen->webview()->isLoading()) || !driver.alerts().empty();
            },
            240);
    }

private:
    plat::web::WebView::DocumentResolver m_previousResolver;
};

TEST_F(WebDocumentSlow, AWordFileIsCastOneSecondAfterLoadingWithItsRedHeading) {
    const auto fixture = std::filesystem::path(std::getenv("LUMORA_TEST_DATA")) / "documents" / "report.fodt";
    std::string log;
    const auto made = support::makeOfficeFile(fixture, "docx", home.path() / "made",
                                              plat::documents::OfficeConverter::profile(), &log);
    ASSERT_TRUE(made) << log;

    auto screen = open("file://" + made->string());
    EXPECT_EQ(hudLabels(navigation->view()), std::vector<std::string>{"Loading..."});
    ASSERT_TRUE(waitForPages(screen));
    ASSERT_TRUE(driver.alerts().empty()) << driver.alerts()[0].message;
    clock.advance(0.98);
    EXPECT_EQ(casts(), 0u);
    EXPECT_EQ(hudLabels(navigation->view()), std::vector<std::string>{"Loading..."});
    clock.advance(0.04);  // the picture is asked for now, and cast once the page has given it
    ASSERT_TRUE(plat::testing::waitUntil([&] { return casts() > 0; }, 30));
    ASSERT_EQ(casts(), 1u);
    clock.advance(0.1);
    EXPECT_TRUE(hudLabels(navigation->view()).empty());

    // The heading's band crosses the middle of the page near its top.
    const auto cast = plat::decodeImage(transmitter->calls("sendImageWithData").back().data);
    ASSERT_TRUE(cast);
    int bandRows = 0;
    for (int y = 0; y < cast->height() / 2; ++y) {
        const auto [red, green, blue] = documentViewerRgb(cast->pixel(cast->width() / 2, y));
        bandRows += std::abs(red - 0xd0) <= 24 && green <= 40 && blue <= 40 ? 1 : 0;
    }
    EXPECT_GT(bandRows, 20);
}

TEST_F(WebDocumentSlow, ACorruptWordFileShowsOneErrorAndCastsNothing) {
    const auto file = home.path() / "broken.docx";
    ASSERT_TRUE(plat::files::writeFileAtomically(file, plat::Data{'P', 'K', 3, 4, 'n', 'o', ' ', 'z', 'i', 'p'}));
    auto screen = open("file://" + file.string());
    ASSERT_TRUE(plat::testing::waitUntil([&] { return !driver.alerts().empty(); }, 240));
    clock.advance(3);
    ASSERT_EQ(driver.alerts().size(), 1u);
    EXPECT_EQ(driver.alerts()[0].title, "Error");
    EXPECT_TRUE(hudLabels(navigation->view()).empty());
    EXPECT_EQ(casts(), 0u);
}

}  // namespace
