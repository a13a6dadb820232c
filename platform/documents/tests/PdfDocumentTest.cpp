#include "platform/documents/PdfDocument.h"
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

class PdfDocumentTest : public ::testing::Test {
protected:
    TestHome home;
    fs::path file(const std::string& name) const { return home.path() / name; }
};

TEST_F(PdfDocumentTest, ReadsPagesAndRendersThemAsPdftoppmDoes) {
    pdffixture::writePdf(file("two.pdf"), {{200, 100, 1, 0, 0}, {300, 400, 0.2, 0.4, 0.6}});
    plat::Error error;
    auto document = PdfDocument::open(file("two.pdf"), &error);
    ASSERT_TRUE(document) << error.localizedDescription;
    EXPECT_EQ(document->pageCount(), 2);
    EXPECT_EQ(document->pageSize(2), (plat::ui::Size{300, 400}));
    EXPECT_FALSE(document->pageSize(3));

    auto page = document->renderPage(2, 96.0);
    ASSERT_TRUE(page);
    auto expected = pdffixture::pdftoppmPage(file("two.pdf"), 2, 96, file("peer"));
    ASSERT_TRUE(expected);
    EXPECT_EQ(pdffixture::differingPixels(*page, *expected, 2), 0);

    auto exact = document->renderPage(1, 40, 20);
    ASSERT_TRUE(exact);
    EXPECT_TRUE(pdffixture::near(exact->pixel(20, 10), plat::premultipliedPixel(255, 0, 0, 255), 1));
}

// A PDF that names a standard font without embedding it is drawn with the face fontconfig offers:
// one of other widths squeezes or spreads each glyph in its box ("P age O ne").
TEST(PdfStandardFonts, AreServedByFacesOfTheirOwnWidths) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Helvetica", "Nimbus Sans"}, {"Times", "Nimbus Roman"}, {"Courier", "Nimbus Mono PS"}};
    for (const auto& [name, family] : cases) {
        auto found = support::runProcess({"fc-match", "-f", "%{family[0]}", name});
        EXPECT_EQ(found.out, family) << name;
    }
}

TEST_F(PdfDocumentTest, RefusesWhatItCannotShow) {
    std::string whole = pdffixture::pdfBytes({{200, 100, 1, 0, 0}});
    std::ofstream(file("truncated.pdf"), std::ios::binary) << whole.substr(0, whole.size() / 3);
    std::ofstream(file("text.pdf")) << "not a PDF at all\n";
    for (const char* name : {"truncated.pdf", "text.pdf", "missing.pdf"}) {
        plat::Error error;
        EXPECT_FALSE(PdfDocument::open(file(name), &error)) << name;
        EXPECT_EQ(error.domain, kPdfDocumentErrorDomain) << name;
    }

    pdffixture::writePdf(file("huge.pdf"), {{14400, 14400, 1, 1, 1}});
    auto huge = PdfDocument::open(file("huge.pdf"));
    ASSERT_TRUE(huge);
    plat::Error error;
    EXPECT_FALSE(huge->renderPage(1, 72.0, &error));  // 200 x 200 inches: 207 megapixels
    EXPECT_EQ(error.code, long(PdfDocumentError::PageTooLarge));
    EXPECT_TRUE(huge->renderPage(1, 4.0));
}

}  // namespace
