#pragma once
// A document as one web page: a folder in Caches with one PNG per page and an index.html that
// stacks the pages top to bottom, one CSS pixel per point (the bitmaps at twice that, so zoomed
// pages stay sharp), kPageGap CSS pixels apart, on a layout width of the widest page. The body is
// 0 high and the pages overflow it, so that of all the page's elements the first page image is the
// first whose offset, client and scroll heights agree, and the document is exactly pages and gaps.
//
// install() makes the web view show office files this way: they are converted to PDF, rendered
// and stacked off the main thread, and a failure comes back as the load's error.

#include "platform/foundation/Error.h"

#include <filesystem>
#include <optional>

namespace plat::documents {

class PageStack {
public:
    static constexpr int kPageGap = 5;
    static constexpr double kBitmapScale = 2.0;

    // The stack's index.html for a PDF or an office file; made once per file state and reused.
    // Runs on the calling thread.
    static std::optional<std::filesystem::path> make(const std::filesystem::path& document, plat::Error* error);
    // Makes the web view's document resolver build stacks.
    static void install();
};

}  // namespace plat::documents
