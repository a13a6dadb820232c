/*
 * Lists the files of one folder that match the asked types and copies a chosen one into a folder
 * of its own. documents() is the single gate: importDocument() accepts a name only if a fresh
 * listing contains it, so the filters for extension, hidden names and links hold for imports too.
 * Listing and copying run on the caller's thread; only the completion goes through the main queue.
 */
#include "platform/documents/DocumentProvider.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace plat::documents {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string text) {
    // The character is taken as unsigned because std::tolower is undefined for negative values,
    // which bytes above 127 can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

fs::path userDocuments() {
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "/") / "Documents";
}

// True when `path` resolves to a place inside `folder` (both resolved).
bool isInside(const fs::path& path, const fs::path& folder) {
    // Compares whole path components: from "/docs", "/docs/a.doc" gives "a.doc", but
    // "/docs-old/a.doc" gives "../docs-old/a.doc" and is refused, though a plain prefix test would
    // accept it.
    auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && !relative.is_absolute();
}

}  // namespace

DocumentProvider::DocumentProvider()
    : DocumentProvider(
          plat::Settings::shared().string(plat::SettingKeys::documentProviderPath, userDocuments().string())) {}

DocumentProvider::DocumentProvider(fs::path folder) : m_folder(std::move(folder)) {}

std::vector<std::string> DocumentProvider::extensionsForType(const std::string& type) {
    if (type == kUTTypeImage) {
        return {"jpg", "jpeg", "png", "gif"};
    }
    if (type == "com.microsoft.word.doc") {
        return {"doc"};
    }
    if (type == "com.microsoft.excel.xls") {
        return {"xls"};
    }
    if (type == "com.microsoft.powerpoint.ppt") {
        return {"ppt"};
    }
    // An unknown type adds no extensions, so asking only for such types lists nothing.
    return {};
}

std::vector<std::string> DocumentProvider::documents(const std::vector<std::string>& types) const {
    std::vector<std::string> extensions;
    for (const auto& type : types) {
        auto more = extensionsForType(type);
        extensions.insert(extensions.end(), more.begin(), more.end());
    }
    std::error_code failed;
    // The root must be resolved as the entries are below, or a folder reached through a link would
    // seem not to contain its own files. A missing folder gives an empty list.
    fs::path root = fs::canonical(m_folder, failed);
    if (failed) {
        return {};
    }
    std::vector<std::string> names;
    for (fs::directory_iterator it(root, failed), end; !failed && it != end; it.increment(failed)) {
        std::string name = it->path().filename().string();
        std::string extension = lower(it->path().extension().string());
        // The size test drops "" and a lone "." (from a name like "report."), and must precede
        // substr(1), which throws on an empty string.
        if (name.empty() || name[0] == '.' || extension.size() < 2 ||
            std::find(extensions.begin(), extensions.end(), extension.substr(1)) == extensions.end()) {
            continue;
        }
        // A separate error code: a dangling link skips only its own entry, whereas setting the
        // loop's code would end the listing.
        std::error_code broken;
        fs::path real = fs::canonical(it->path(), broken);
        if (broken || !fs::is_regular_file(real, broken) || !isInside(real, root)) {
            continue;
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void DocumentProvider::importDocument(const std::string& name, const std::vector<std::string>& types,
                                      ImportCompletion completion) const {
    // Listed names are bare file names, so a name holding a path, such as "../a.doc", never
    // matches.
    auto listed = documents(types);
    std::optional<plat::URL> copy;
    std::optional<plat::Error> error;
    if (std::find(listed.begin(), listed.end(), name) == listed.end()) {
        error = plat::Error{"DocumentProviderErrorDomain", 1, plat::localized("The document is not available."), {}};
    } else {
        std::string pattern = (plat::paths::temporary() / "Inbox-XXXXXX").string();
        // mkdtemp writes the generated name over the X's, so it needs a writable buffer ending in
        // a zero byte. The new folder lets the copy keep its name without meeting an earlier
        // import.
        std::vector<char> folder(pattern.begin(), pattern.end());
        folder.push_back('\0');
        std::error_code failed;
        fs::path target;
        if (mkdtemp(folder.data())) {
            target = fs::path(folder.data()) / name;
            fs::copy_file(fs::canonical(m_folder / name, failed), target, failed);
        }
        // An empty target means that the folder could not be made; otherwise the code tells
        // whether resolving or copying failed.
        if (target.empty() || failed) {
            error =
                plat::Error{"DocumentProviderErrorDomain", 2, plat::localized("The document could not be copied."), {}};
        } else {
            copy = plat::URL::fileURLWithPath(target.string());
        }
    }
    // Refusals also go through the queue, so the completion does not run inside this call.
    plat::DispatchQueue::main().async([completion, copy, error] { completion(copy, error); });
}

}  // namespace plat::documents
