#pragma once
// The document viewer among the document screens, pushed as the document lists push it, with a
// bundle of its own named "Lumora", and what the tests read of its casts.

#include "app/documents/ZKDocumentViewController.h"
#include "app/documents/tests/DocumentScreensFixture.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/support/graphics/PdfFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Red, green and blue of an ARGB32 pixel.
inline std::array<int, 3> documentViewerRgb(uint32_t pixel) {
    return {int((pixel >> 16) & 0xff), int((pixel >> 8) & 0xff), int(pixel & 0xff)};
}

class DocumentViewerFixture : public DocumentScreensFixture {
protected:
    DocumentViewerFixture() : DocumentScreensFixture("Lumora") { ZKDocumentViewController::registerStoryboard(); }

    // Pushes the viewer on `url` as the document lists do.
    std::shared_ptr<ZKDocumentViewController> open(const std::string& url) {
        return push<ZKDocumentViewController>(ZKDocumentViewController::kStoryboardName,
                                              [&](ZKDocumentViewController& screen) {
                                                  screen.setDocURL(plat::URL::parse(url));
                                                  screen.setShowLogoutButton(false);
                                              });
    }
    std::shared_ptr<ZKDocumentViewController> openPdf(const std::string& name,
                                                      const std::vector<pdffixture::Page>& pages) {
        const auto file = home.path() / name;
        pdffixture::writePdf(file, pages);
        return open("file://" + file.string());
    }
    size_t casts() const { return transmitter->calls("sendImageWithData").size(); }
    // The colour at a point of the last picture cast; the centre by default.
    std::array<int, 3> lastCastCentre(std::optional<std::pair<int, int>> at = {}) const {
        const auto sent = transmitter->calls("sendImageWithData");
        if (sent.empty()) {
            ADD_FAILURE() << "nothing cast";
            return {};
        }
        const auto image = plat::decodeImage(sent.back().data);
        if (!image) {
            ADD_FAILURE() << "the cast is no picture";
            return {};
        }
        const auto [x, y] = at.value_or(std::pair{image->width() / 2, image->height() / 2});
        return documentViewerRgb(image->pixels()[y * image->width() + x]);
    }
    // JPEG keeps a colour within a few steps, a little more beside a stroke's edge.
    ::testing::AssertionResult castCentreIs(std::array<int, 3> expected,
                                            std::optional<std::pair<int, int>> at = {}) const {
        const auto centre = lastCastCentre(at);
        for (size_t i = 0; i < 3; ++i) {
            if (std::abs(centre[i] - expected[i]) > 12) {
                return ::testing::AssertionFailure() << "centre " << centre[0] << "," << centre[1] << "," << centre[2];
            }
        }
        return ::testing::AssertionSuccess();
    }
    std::vector<std::string> hudLabels(const std::shared_ptr<plat::ui::View>& view) const {
        std::vector<std::string> labels;
        for (const auto& hud : driver.huds(view)) {
            labels.push_back(hud->labelText());
        }
        return labels;
    }
};
