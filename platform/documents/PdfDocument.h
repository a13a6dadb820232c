#pragma once
// A PDF file opened with poppler: its page count, each page's size in points and pages rendered
// into images. Pages are numbered from 1. Files that are locked with a password or damaged do not
// open; a page larger than kMaximumPixels at the asked size is refused before rendering. One
// thread at a time uses a document (calls take its lock). Poppler's own error lines are dropped:
// callers report what failed.

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Geometry.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace poppler {
class document;
}

namespace plat::documents {

inline const std::string kPdfDocumentErrorDomain = "PdfDocumentErrorDomain";

enum class PdfDocumentError : long {
    CannotOpen = 1,
    Locked = 2,
    NoSuchPage = 3,
    PageTooLarge = 4,
    RenderFailed = 5,
};

class PdfDocument {
public:
    static constexpr double kMaximumPixels = 64e6;

    // Nothing (and `error`) when the file cannot be read, is no PDF, is damaged or is locked.
    static std::shared_ptr<PdfDocument> open(const std::filesystem::path& path, plat::Error* error = nullptr);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    int pageCount() const;
    // In points (1/72 inch), as the page is shown (its rotation applied).
    std::optional<ui::Size> pageSize(int pageNumber) const;
    // The whole page scaled to exactly this many pixels, on white.
    std::optional<plat::Image> renderPage(int pageNumber, int pixelWidth, int pixelHeight,
                                          plat::Error* error = nullptr) const;
    std::optional<plat::Image> renderPage(int pageNumber, double dpi, plat::Error* error = nullptr) const;

private:
    explicit PdfDocument(std::unique_ptr<poppler::document> document);
    // At the given resolution, or (0) stretched to fill the pixels.
    std::optional<plat::Image> render(int pageNumber, int pixelWidth, int pixelHeight, double xres, double yres,
                                      plat::Error* error) const;

    mutable std::mutex m_mutex;
    std::unique_ptr<poppler::document> m_document;
};

plat::Error pdfDocumentError(PdfDocumentError code, const std::string& description);

}  // namespace plat::documents
