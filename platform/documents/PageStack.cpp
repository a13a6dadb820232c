/*
 * Turns a document into a cached web page of page images and lets the web view load that page in
 * the document's place. Office files first go through the converter to become a PDF; the PDF's
 * pages are then rendered and written as PNGs, and the HTML that shows them is written after the
 * images. A stamp of the PDF's size and modification time, kept beside the HTML, decides whether a
 * later call can return the earlier result without rendering.
 */
#include "platform/documents/PageStack.h"

#include "platform/core/DispatchQueue.h"
#include "platform/crypto/Md5.h"
#include "platform/documents/OfficeConverter.h"
#include "platform/documents/PdfDocument.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/PngCodec.h"
#include "platform/web/WebView.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace plat::documents {

namespace fs = std::filesystem;

namespace {

// The stamp is the size and the modification time to the nanosecond: 2048 bytes modified at 90 s
// and 5 ns give "2048 90.5". It is empty when stat fails, and make() never reuses a stack on an
// empty stamp.
std::string stampOf(const fs::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) {
        return "";
    }
    std::ostringstream stamp;
    stamp << info.st_size << ' ' << info.st_mtim.tv_sec << '.' << info.st_mtim.tv_nsec;
    return stamp.str();
}

bool writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out);
}

}  // namespace

std::optional<fs::path> PageStack::make(const fs::path& document, plat::Error* error) {
    fs::path pdf = document;
    if (OfficeConverter::isOfficeFile(document)) {
        auto converted = OfficeConverter::shared().convertNow(document, error);
        if (!converted) {
            return std::nullopt;
        }
        pdf = *converted;
    }
    std::error_code failed;
    // The folder is keyed by the resolved path of the document asked for, not of the converted
    // PDF, so two spellings of one path share a stack.
    fs::path source = fs::weakly_canonical(fs::absolute(document, failed), failed);
    fs::path folder = plat::paths::caches() / "PageStacks" / plat::md5Hex(source.string());
    fs::path index = folder / "index.html";
    std::string stamp = stampOf(pdf);
    {
        std::ifstream in(folder / "source");
        std::string kept;
        std::getline(in, kept);
        if (!stamp.empty() && kept == stamp && fs::is_regular_file(index)) {
            return index;
        }
    }
    auto opened = PdfDocument::open(pdf, error);
    if (!opened) {
        return std::nullopt;
    }
    fs::remove_all(folder, failed);
    fs::create_directories(folder, failed);

    std::ostringstream pages;
    double widest = 0;
    for (int number = 1; number <= opened->pageCount(); ++number) {
        auto size = opened->pageSize(number);
        if (!size) {
            continue;
        }
        // A page of 595.28 by 841.89 points becomes 595 by 842 CSS pixels and a 1190 by 1684
        // bitmap. The floor of 1 keeps a tiny page from rounding to 0, a size the renderer
        // refuses.
        int width = std::max(1, int(std::lround(size->width)));
        int height = std::max(1, int(std::lround(size->height)));
        auto image = opened->renderPage(number, int(width * kBitmapScale), int(height * kBitmapScale), error);
        auto png = image ? plat::encodePNG(*image) : std::nullopt;
        std::string name = std::to_string(number) + ".png";
        if (!png || !writeFile(folder / name, std::string(png->begin(), png->end()))) {
            return std::nullopt;
        }
        widest = std::max(widest, double(width));
        bool last = number == opened->pageCount();
        pages << "<img src=\"" << name << "\" width=\"" << width << "\" height=\"" << height << "\""
              << (last ? "" : " class=\"gap\"") << ">\n";
    }
    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
         << "<meta name=\"viewport\" content=\"width=" << int(widest) << "\">"
         << "<style>html,body{margin:0;padding:0;background:#fff}"
         << "body{height:0}"
         << "img{display:block;margin:0}img.gap{margin-bottom:" << kPageGap << "px}</style>"
         << "</head><body>\n"
         << pages.str() << "</body></html>\n";
    // The stamp goes last. Once the old folder is removed, a build that stops earlier leaves no
    // stamp behind, and the next call starts again.
    if (!writeFile(index, html.str()) || !writeFile(folder / "source", stamp + "\n")) {
        if (error) {
            *error = pdfDocumentError(PdfDocumentError::RenderFailed, "The document could not be shown.");
        }
        return std::nullopt;
    }
    return index;
}

void PageStack::install() {
    plat::web::WebView::setDocumentResolver([](const plat::URL& file, plat::web::WebView::ResolvedDocument done) {
        // The web view calls this off the main thread; conversions wait their turn inside.
        plat::Error error;
        auto index = make(file.path(), &error);
        if (index) {
            done(plat::URL::fileURLWithPath(index->string()), std::nullopt);
        } else {
            done(std::nullopt, error);
        }
    });
}

}  // namespace plat::documents
