#include "platform/documents/PdfDocument.h"
#include "platform/graphics/PngCodec.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/graphics/PdfFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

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

// The same fault as the glyphs land: "Page One" in Helvetica at 100 pt, one pixel a point, pen at
// x = 20. Each glyph's ink spans the columns a face of Helvetica's widths gives it; DejaVu Sans in
// its place leaves the same starts but ends P at 68 and a at 130, the gaps that read "P age O ne".
TEST_F(PdfDocumentTest, StandardFontGlyphsFillTheirAdvances) {
    pdffixture::writePdf(file("line.pdf"), {{500, 150, 1, 1, 1, "BT 0 g /F1 100 Tf 20 40 Td (Page One) Tj ET"}});
    auto document = PdfDocument::open(file("line.pdf"));
    ASSERT_TRUE(document);
    auto page = document->renderPage(1, 72.0);
    ASSERT_TRUE(page);

    // The runs of columns that hold ink, one a glyph.
    std::vector<std::pair<int, int>> glyphs;
    int start = -1;
    for (int x = 0; x <= page->width(); ++x) {
        bool ink = false;
        for (int y = 0; x < page->width() && y < page->height() && !ink; ++y) {
            ink = ((page->pixel(x, y) >> 8) & 0xff) < 128;
        }
        if (ink && start < 0) {
            start = x;
        } else if (!ink && start >= 0) {
            glyphs.emplace_back(start, x - 1);
            start = -1;
        }
    }
    const std::vector<std::pair<int, int>> expected = {{29, 81},   {90, 138},  {146, 189}, {201, 247},
                                                       {285, 354}, {366, 407}, {418, 464}};
    ASSERT_EQ(glyphs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(glyphs[i].first, expected[i].first, 2) << "glyph " << i;
        EXPECT_NEAR(glyphs[i].second, expected[i].second, 2) << "glyph " << i;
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
