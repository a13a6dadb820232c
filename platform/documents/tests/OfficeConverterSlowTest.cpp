/*
 * Checks the office converter end to end with real tools. Each case has LibreOffice make an office
 * file from a flat fixture, converts that file to a PDF through the shared converter and counts
 * the pages with pdfinfo. Where the page count is fixed, page 2 as drawn by PdfDocument is also
 * compared with what pdftoppm draws.
 */
#include "platform/core/ManualClock.h"
#include "platform/documents/OfficeConverter.h"
#include "platform/documents/PdfDocument.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/PngCodec.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/graphics/PdfFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using namespace plat::documents;
namespace fs = std::filesystem;

// LUMORA_TEST_DATA must be set: getenv() returns null otherwise, and a path cannot be built from
// that.
fs::path fixture(const std::string& name) {
    return fs::path(std::getenv("LUMORA_TEST_DATA")) / "documents" / name;
}

int pdfPages(const fs::path& pdf) {
    auto info = support::runProcess({"pdfinfo", pdf.string()});
    // "Pages:" is 6 characters long, so atoi() starts right after it and skips the padding:
    // "Pages:   3" gives 3. Without that line the result is -1, which matches no expected count.
    auto at = info.out.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.out.c_str() + at + 6);
}

// Office files made at test time from flat ODF text fixtures with LibreOffice itself, then
// converted through the converter and checked with poppler's own tools. One kind per test, so
// each stays well inside the time a slow test is given.
struct OfficeKind {
    std::string source;
    std::string kind;
    int pages;  // 0: any number
};

void PrintTo(const OfficeKind& kind, std::ostream* out) {
    *out << kind.source << " as " << kind.kind;
}

class OfficeConverterSlow : public ::testing::TestWithParam<OfficeKind> {};

TEST_P(OfficeConverterSlow, ConvertsAFileMadeFromAFlatFixture) {
    TestHome home;
    plat::testing::ManualClock clock;
    const OfficeKind& param = GetParam();
    fs::path made = home.path() / "made";
    fs::path profile = OfficeConverter::profile();
    auto run =
        support::runProcess({"soffice", "-env:UserInstallation=file://" + profile.string(), "--headless", "--norestore",
                             "--convert-to", param.kind, "--outdir", made.string(), fixture(param.source).string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The made file keeps the stem of its source: deck.fodp as pptx becomes deck.pptx.
    const fs::path input = made / (fs::path(param.source).stem().string() + "." + param.kind);

    // Shared ownership lets a callback that comes after the wait has timed out still write to live
    // memory.
    auto done = std::make_shared<std::optional<fs::path>>();
    auto failed = std::make_shared<bool>(false);
    OfficeConverter::shared().convert(input, [done, failed](auto pdf, auto error) {
        *done = pdf;
        *failed = !pdf;
        EXPECT_FALSE(error) << error->localizedDescription;
    });
    ASSERT_TRUE(plat::testing::waitUntil([&] { return done->has_value() || *failed; }, 240)) << input;
    ASSERT_TRUE(done->has_value()) << input;
    // LibreOffice took the profile as its own: no start-up self-test (ten seconds each start).
    EXPECT_FALSE(fs::exists(profile / "user" / "GraphicsRenderTests.log"));
    fs::path pdf = **done;
    if (param.pages == 0) {
        EXPECT_GE(pdfPages(pdf), 1);
        return;
    }
    EXPECT_EQ(pdfPages(pdf), param.pages) << input;
    auto document = PdfDocument::open(pdf);
    ASSERT_TRUE(document);
    // Passing 96.0 with no second size selects the overload that takes a resolution, to match the
    // 96 given to pdftoppm.
    auto page = document->renderPage(2, 96.0);
    ASSERT_TRUE(page);
    auto expected = pdffixture::pdftoppmPage(pdf, 2, 96, home.path() / (param.kind + "-page"));
    ASSERT_TRUE(expected);
    EXPECT_EQ(pdffixture::differingPixels(*page, *expected, 2), 0) << input;
}

// The kind becomes the suffix of the test's name, so it must differ between the cases.
INSTANTIATE_TEST_SUITE_P(Kinds, OfficeConverterSlow,
                         ::testing::Values(OfficeKind{"deck.fodp", "pptx", 3}, OfficeKind{"deck.fodp", "ppt", 3},
                                           OfficeKind{"report.fodt", "docx", 0}),
                         [](const auto& info) { return info.param.kind; });

}  // namespace
