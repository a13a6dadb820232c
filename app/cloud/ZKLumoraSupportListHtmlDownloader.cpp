/*
 * Makes an offline copy of a page by storing its pictures in a folder beside it and pointing the
 * page's links there. The page text goes through the loop, one replacement per address, and is
 * written last, so the saved file holds the fully rewritten text. A picture that fails costs just
 * that picture, and the caller gets no report of it.
 */
#include "app/cloud/ZKLumoraSupportListHtmlDownloader.h"

#include "app/cloud/ZKBlockingHttp.h"
#include "app/cloud/ZKURLPathUtility.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/URL.h"
#include "platform/http/HttpClient.h"

#include <filesystem>
#include <optional>

namespace {

// Other schemes are refused before a request is built. A failed request gives nothing, so the
// caller writes no file for it.
std::optional<plat::Data> readPicture(const std::string& address) {
    auto url = plat::URL::parse(address);
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
        return std::nullopt;
    }
    auto request = plat::http::HttpClientRequest::get(address);
    request.maxResponseLength = ZKLumoraSupportListHtmlDownloader::kMaxPictureLength;
    auto result = ZKBlockingHttp::send(std::move(request));
    if (!result.ok()) {
        return std::nullopt;
    }
    return result.response.body;
}

}  // namespace

void ZKLumoraSupportListHtmlDownloader::writeHtmlData(std::string htmlData,
                                                      const std::vector<std::string>& withImageURLs,
                                                      const std::string& toDirectory) {
    const std::filesystem::path folder = ZKURLPathUtility::deletingPathExtension(toDirectory) + "_files";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string localFolder = "./" + ZKURLPathUtility::lastPathComponent(folder.string());
    for (const auto& address : withImageURLs) {
        const std::string name = ZKURLPathUtility::lastPathComponent(address);
        if (ZKURLPathUtility::isSafeFileName(name)) {
            if (auto data = readPicture(address)) {
                plat::files::writeFileAtomically(folder / name, *data);
            }
        }
        // For a picture c.png of a page saved as page.html, the part of the link before /c.png
        // becomes ./page_files, which gives ./page_files/c.png.
        htmlData = ZKURLPathUtility::replacingOccurrences(
            std::move(htmlData), ZKURLPathUtility::pathDeletedLastComponentWithCorredtedHttp(address), localFolder);
    }
    plat::files::writeFileAtomically(toDirectory, std::string_view(htmlData));
}
