#include "platform/core/ManualClock.h"
#include "platform/documents/OfficeConverter.h"
#include "platform/documents/PdfDocument.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/PngCodec.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using namespace plat::documents;
namespace fs = std::filesystem;

fs::path fixture(const std::string& name) {
    return fs::path(std::getenv("LUMORA_TEST_DATA")) / "documents" / name;
}

int pdfPages(const fs::path& pdf) {
    auto info = support::runProcess({"pdfinfo", pdf.string()});
    auto at = info.out.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.out.c_str() + at + 6);
}

std::optional<plat::Image> readPng(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    plat::Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return plat::decodePNG(bytes);
}

// Office files made at test time from flat ODF text fixtures with LibreOffice itself, then
// converted through the converter and checked with poppler's own tools.
TEST(OfficeConverterSlow, ConvertsDecksAndDocumentsMadeFromFlatFixtures) {
    TestHome home;
    plat::testing::ManualClock clock;
    fs::path made = home.path() / "made";
    fs::path profile = plat::paths::caches() / "OfficeProfile";
    auto make = [&](const std::string& source, const std::string& kind) {
        auto run = support::runProcess({"soffice", "-env:UserInstallation=file://" + profile.string(), "--headless",
                                        "--norestore", "--convert-to", kind, "--outdir", made.string(),
                                        fixture(source).string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return made / (fs::path(source).stem().string() + "." + kind);
    };
    std::vector<fs::path> inputs = {make("deck.fodp", "pptx"), make("deck.fodp", "ppt"), make("report.fodt", "docx")};

    for (const auto& input : inputs) {
        auto done = std::make_shared<std::optional<fs::path>>();
        auto failed = std::make_shared<bool>(false);
        OfficeConverter::shared().convert(input, [done, failed](auto pdf, auto error) {
            *done = pdf;
            *failed = !pdf;
            EXPECT_FALSE(error) << error->localizedDescription;
        });
        ASSERT_TRUE(plat::testing::waitUntil([&] { return done->has_value() || *failed; }, 240)) << input;
        ASSERT_TRUE(done->has_value()) << input;
        fs::path pdf = **done;
        if (input.extension() == ".docx") {
            EXPECT_GE(pdfPages(pdf), 1);
            continue;
        }
        EXPECT_EQ(pdfPages(pdf), 3) << input;
        auto document = PdfDocument::open(pdf);
        ASSERT_TRUE(document);
        auto page = document->renderPage(2, 96.0);
        ASSERT_TRUE(page);
        fs::path prefix = home.path() / (input.extension().string().substr(1) + "-page");
        auto peer = support::runProcess(
            {"pdftoppm", "-f", "2", "-l", "2", "-r", "96", "-png", "-singlefile", pdf.string(), prefix.string()});
        ASSERT_EQ(peer.exitCode, 0) << peer.err;
        auto expected = readPng(prefix.string() + ".png");
        ASSERT_TRUE(expected);
        ASSERT_EQ(page->width(), expected->width());
        ASSERT_EQ(page->height(), expected->height());
        long differing = 0;
        for (int y = 0; y < page->height(); ++y) {
            for (int x = 0; x < page->width(); ++x) {
                uint32_t a = page->pixel(x, y);
                uint32_t b = expected->pixel(x, y);
                for (int shift = 0; shift < 32; shift += 8) {
                    if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 2) {
                        ++differing;
                        break;
                    }
                }
            }
        }
        EXPECT_EQ(differing, 0) << input;
    }
}

}  // namespace
