/*
 * Wraps poppler so that a PDF can be measured in points and drawn into images at a chosen
 * resolution or pixel size. Opening turns away unreadable, locked and empty files, so an instance
 * starts with at least one page. Both public ways of rendering end in one private routine, which
 * checks the size, creates the page anew and hands back its pixels. The lock guards the poppler
 * document and is not recursive, so a method that holds it must not call another that takes it.
 */
#include "platform/documents/PdfDocument.h"

#include "platform/foundation/Localized.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <cmath>

namespace plat::documents {

namespace {

constexpr double kPointsPerInch = 72.0;

void setError(plat::Error* error, PdfDocumentError code, const std::string& description) {
    if (error) {
        *error = pdfDocumentError(code, description);
    }
}

bool isQuarterTurn(poppler::page::orientation_enum orientation) {
    return orientation == poppler::page::landscape || orientation == poppler::page::seascape;
}

poppler::rotation_enum rotationFor(poppler::page::orientation_enum orientation) {
    switch (orientation) {
        case poppler::page::landscape:
            return poppler::rotate_90;
        case poppler::page::upside_down:
            return poppler::rotate_180;
        case poppler::page::seascape:
            return poppler::rotate_270;
        default:
            return poppler::rotate_0;
    }
}

}  // namespace

plat::Error pdfDocumentError(PdfDocumentError code, const std::string& description) {
    return plat::Error{kPdfDocumentErrorDomain, long(code), plat::localized(description), plat::Value()};
}

std::shared_ptr<PdfDocument> PdfDocument::open(const std::filesystem::path& path, plat::Error* error) {
    // A damaged file is the caller's to report, in words a person reads; poppler's own lines on
    // standard error say nothing more.
    static std::once_flag quiet;
    // The handler is process-wide in poppler, so it is replaced once, before the first load.
    std::call_once(quiet, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path.string()));
    if (!document) {
        setError(error, PdfDocumentError::CannotOpen, "The document could not be opened.");
        return nullptr;
    }
    // A password-protected file can still load as an object, so the null check above does not
    // catch it.
    if (document->is_locked()) {
        setError(error, PdfDocumentError::Locked, "The document is locked with a password.");
        return nullptr;
    }
    if (document->pages() <= 0) {
        setError(error, PdfDocumentError::CannotOpen, "The document has no pages.");
        return nullptr;
    }
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<PdfDocument>(new PdfDocument(std::move(document)));
}

PdfDocument::PdfDocument(std::unique_ptr<poppler::document> document) : m_document(std::move(document)) {}

// Defined here because the header only forward-declares poppler::document, and unique_ptr needs
// the complete type to delete it.
PdfDocument::~PdfDocument() = default;

int PdfDocument::pageCount() const {
    std::lock_guard lock(m_mutex);
    return m_document->pages();
}

std::optional<ui::Size> PdfDocument::pageSize(int pageNumber) const {
    std::lock_guard lock(m_mutex);
    if (pageNumber < 1 || pageNumber > m_document->pages()) {
        return std::nullopt;
    }
    std::unique_ptr<poppler::page> page(m_document->create_page(pageNumber - 1));
    if (!page) {
        return std::nullopt;
    }
    // The box is measured before rotation, so a page of 612 by 792 points with a quarter turn is
    // reported as 792 by 612.
    poppler::rectf box = page->page_rect(poppler::crop_box);
    ui::Size size{box.width(), box.height()};
    if (isQuarterTurn(page->orientation())) {
        std::swap(size.width, size.height);
    }
    return size;
}

std::optional<plat::Image> PdfDocument::renderPage(int pageNumber, double dpi, plat::Error* error) const {
    // pageSize() has released the lock by the time render() takes it; holding it across both calls
    // would deadlock.
    auto size = pageSize(pageNumber);
    if (!size) {
        setError(error, PdfDocumentError::NoSuchPage, "The document has no such page.");
        return std::nullopt;
    }
    // Partial pixels count as whole ones, as poppler's own tools size pages.
    double scale = dpi / kPointsPerInch;
    // 612 points at 96 dpi are 816 pixels, while 595.28 points come to 793.7 and are rounded up to
    // 794. Subtracting 1e-6 keeps a tiny floating-point excess over a whole number from adding a
    // pixel.
    auto pixels = [scale](double points) { return int(std::ceil(points * scale - 1e-6)); };
    return render(pageNumber, pixels(size->width), pixels(size->height), dpi, dpi, error);
}

std::optional<plat::Image> PdfDocument::renderPage(int pageNumber, int pixelWidth, int pixelHeight,
                                                   plat::Error* error) const {
    // The zero resolutions make render() derive them from the pixel size.
    return render(pageNumber, pixelWidth, pixelHeight, 0, 0, error);
}

std::optional<plat::Image> PdfDocument::render(int pageNumber, int pixelWidth, int pixelHeight, double xres,
                                               double yres, plat::Error* error) const {
    // Multiplying as doubles avoids int overflow: 50000 by 50000 is beyond the usual int range but
    // compares correctly here. 8000 by 8000 is exactly the limit and passes.
    if (pixelWidth <= 0 || pixelHeight <= 0 || double(pixelWidth) * double(pixelHeight) > kMaximumPixels) {
        setError(error, PdfDocumentError::PageTooLarge, "The page is too large to show.");
        return std::nullopt;
    }
    std::lock_guard lock(m_mutex);
    if (pageNumber < 1 || pageNumber > m_document->pages()) {
        setError(error, PdfDocumentError::NoSuchPage, "The document has no such page.");
        return std::nullopt;
    }
    std::unique_ptr<poppler::page> page(m_document->create_page(pageNumber - 1));
    if (!page) {
        setError(error, PdfDocumentError::RenderFailed, "The page could not be drawn.");
        return std::nullopt;
    }
    poppler::rectf box = page->page_rect(poppler::crop_box);
    double width = box.width();
    double height = box.height();
    if (isQuarterTurn(page->orientation())) {
        std::swap(width, height);
    }
    if (width <= 0 || height <= 0) {
        setError(error, PdfDocumentError::RenderFailed, "The page could not be drawn.");
        return std::nullopt;
    }
    // Each axis gets its own resolution so that the page fills the rounded pixel size: 1190 by
    // 1684 pixels for 595.28 by 841.89 points give about 143.93 and 144.02 dpi.
    if (xres <= 0 || yres <= 0) {
        xres = pixelWidth * kPointsPerInch / width;
        yres = pixelHeight * kPointsPerInch / height;
    }
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_argb32);
    poppler::image rendered =
        renderer.render_page(page.get(), xres, yres, 0, 0, pixelWidth, pixelHeight, rotationFor(page->orientation()));
    // The image below is built from pixelWidth by pixelHeight pixels, so a smaller bitmap would be
    // read past its end.
    if (!rendered.is_valid() || rendered.width() < pixelWidth || rendered.height() < pixelHeight) {
        setError(error, PdfDocumentError::RenderFailed, "The page could not be drawn.");
        return std::nullopt;
    }
    // ARGB32 words in native order are BGRA bytes here; the paper is opaque white.
    return plat::Image::fromPixels(pixelWidth, pixelHeight, reinterpret_cast<const uint8_t*>(rendered.const_data()),
                                   size_t(rendered.bytes_per_row()), plat::Image::PixelFormat::BGRA,
                                   plat::Image::AlphaMode::Premultiplied);
}

}  // namespace plat::documents
