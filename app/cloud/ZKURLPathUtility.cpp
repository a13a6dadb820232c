/*
 * Takes picture addresses apart as slash-separated text, mends them and judges the file names they
 * give. The path functions first normalise their text, which costs an address one slash of its
 * scheme, so the function that drops the last component puts it back. File names go another way:
 * the raw address is cut directly, and a name is accepted only if it holds both as written and
 * once decoded.
 */
#include "app/cloud/ZKURLPathUtility.h"

#include "platform/foundation/URL.h"

#include <array>

namespace ZKURLPathUtility {

namespace {

// Repeated slashes collapsed, a trailing slash dropped (but not the root's).
std::string standardized(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '/' && !out.empty() && out.back() == '/') {
            continue;
        }
        out.push_back(c);
    }
    if (out.size() > 1 && out.back() == '/') {
        out.pop_back();
    }
    return out;
}

bool hasUnsafeCharacter(const std::string& name) {
    // The set is given with its length, 3, because it ends in a NUL, at which a plain C string
    // would stop.
    return name.empty() || name == "." || name == ".." ||
           name.find_first_of(std::string("/\\\0", 3)) != std::string::npos;
}

}  // namespace

std::string replacingOccurrences(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) {
        return text;
    }
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string lastPathComponent(const std::string& text) {
    std::string path = standardized(text);
    if (path == "/") {
        return path;
    }
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string pathExtension(const std::string& text) {
    std::string last = lastPathComponent(text);
    auto dot = last.rfind('.');
    // A dot at either end gives no extension: ".png" and "a." both yield "".
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) {
        return "";
    }
    return last.substr(dot + 1);
}

std::string deletingPathExtension(const std::string& text) {
    std::string extension = pathExtension(text);
    std::string path = standardized(text);
    return extension.empty() ? path : path.substr(0, path.size() - extension.size() - 1);
}

std::string pathDeletedLastComponentWithCorredtedHttp(const std::string& text) {
    std::string path = standardized(text);
    auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        path.clear();
    } else {
        // For "/a" the slash is at 0, and one character is kept so that the root remains.
        path.resize(slash == 0 ? 1 : slash);
    }
    return replacingOccurrences(path, "http:/", "http://");
}

std::string pathWithCorrectedExtension(const std::string& text) {
    const std::string extension = pathExtension(text);
    for (const char* wanted : std::array{"png", "jpg", "gif"}) {
        if (extension.rfind(wanted, 0) == 0) {
            return pathDeletedLastComponentWithCorredtedHttp(text) + "/" +
                   deletingPathExtension(lastPathComponent(text)) + "." + wanted;
        }
    }
    return text;
}

bool isSafeFileName(const std::string& name) {
    if (hasUnsafeCharacter(name)) {
        return false;
    }
    auto decoded = plat::URL::percentDecode(name);
    return !decoded || !hasUnsafeCharacter(*decoded);
}

std::optional<std::string> fileNameOfAddress(const std::string& address) {
    std::string path = address.substr(0, address.find_first_of("?#"));
    if (auto scheme = path.find("://"); scheme != std::string::npos) {
        auto pathStart = path.find('/', scheme + 3);
        path = pathStart == std::string::npos ? "" : path.substr(pathStart);
    }
    auto slash = path.rfind('/');
    std::string raw = slash == std::string::npos ? path : path.substr(slash + 1);
    auto decoded = plat::URL::percentDecode(raw);
    // Each check also decodes once more, so a doubly encoded "%252e%252e" is refused: its decoded
    // form "%2e%2e" decodes to "..".
    if (!decoded || !isSafeFileName(raw) || !isSafeFileName(*decoded)) {
        return std::nullopt;
    }
    return decoded;
}

}  // namespace ZKURLPathUtility
