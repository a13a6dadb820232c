#pragma once
// Writes small PDF files for tests: each page a given size in points, filled with one colour,
// with any further drawing operators over it.
// Also draws a page with poppler's own pdftoppm and counts the pixels two pictures differ in.

#include "platform/graphics/Image.h"
#include "platform/graphics/PngCodec.h"
#include "tests/support/Subprocess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pdffixture {

struct Page {
    Page(double width, double height, double red, double green, double blue, std::string drawing = {})
        : width(width), height(height), red(red), green(green), blue(blue), drawing(std::move(drawing)) {}

    double width;
    double height;
    double red, green, blue;  // 0…1
    // Content-stream operators drawn over the fill, e.g. "0 g 10 10 50 50 re f"; text may use /F1
    // (Helvetica).
    std::string drawing;
};

inline std::string pdfBytes(const std::vector<Page>& pages) {
    std::vector<std::string> objects;  // numbered from 1
    std::string kids;
    size_t first = 3;  // 1: catalog, 2: page tree, then a page and its content each
    for (size_t i = 0; i < pages.size(); ++i) {
        kids += std::to_string(first + 2 * i) + " 0 R ";
    }
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    for (size_t i = 0; i < pages.size(); ++i) {
        const Page& p = pages[i];
        std::ostringstream content;
        content << p.red << ' ' << p.green << ' ' << p.blue << " rg 0 0 " << p.width << ' ' << p.height << " re f";
        if (!p.drawing.empty()) {
            content << '\n' << p.drawing;
        }
        std::ostringstream page;
        page << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << p.width << ' ' << p.height << "] /Contents "
             << first + 2 * i + 1 << " 0 R";
        if (!p.drawing.empty()) {
            page << " /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
        }
        page << " >>";
        objects.push_back(page.str());
        objects.push_back("<< /Length " + std::to_string(content.str().size()) + " >>\nstream\n" + content.str() +
                          "\nendstream");
    }
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

inline void writePdf(const std::filesystem::path& path, const std::vector<Page>& pages) {
    std::ofstream(path, std::ios::binary) << pdfBytes(pages);
}

// Whether each channel of two pixels is within `tolerance`.
inline bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) {
            return false;
        }
    }
    return true;
}

// The page as `pdftoppm -f n -l n <scaling> -png` draws it (written next to `prefix`); null on
// failure.
inline std::optional<plat::Image> pdftoppmPage(const std::filesystem::path& pdf, int page,
                                               const std::vector<std::string>& scaling,
                                               const std::filesystem::path& prefix) {
    const std::string n = std::to_string(page);
    std::vector<std::string> command{"pdftoppm", "-f", n, "-l", n};
    command.insert(command.end(), scaling.begin(), scaling.end());
    command.insert(command.end(), {"-png", "-singlefile", pdf.string(), prefix.string()});
    auto run = support::runProcess(command);
    if (run.exitCode != 0) {
        return std::nullopt;
    }
    std::ifstream in(prefix.string() + ".png", std::ios::binary);
    plat::Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return plat::decodePNG(bytes);
}

// The page drawn at `dpi` (`-r dpi`).
inline std::optional<plat::Image> pdftoppmPage(const std::filesystem::path& pdf, int page, double dpi,
                                               const std::filesystem::path& prefix) {
    return pdftoppmPage(pdf, page, {"-r", std::to_string(dpi)}, prefix);
}

// The pixels in which two pictures of one size differ by more than `tolerance` in a channel; -1
// when their sizes differ.
inline long differingPixels(const plat::Image& a, const plat::Image& b, int tolerance) {
    if (a.width() != b.width() || a.height() != b.height()) {
        return -1;
    }
    long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += near(a.pixel(x, y), b.pixel(x, y), tolerance) ? 0 : 1;
        }
    }
    return differing;
}

}  // namespace pdffixture
