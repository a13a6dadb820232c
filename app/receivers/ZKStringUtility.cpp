/*
 * Classifies files by extension, checks IP addresses, reads hexadecimal numbers and builds
 * thumbnail paths. The file-kind tests all go through kindExtension(), which drops trailing
 * slashes, finds the extension with extensionDot() and lower-cases it before the lookup in a list.
 * The thumbnail functions use the same two path helpers, so both groups agree on where an
 * extension starts. Apart from the two constant type lists there is no shared state.
 */
#include "app/receivers/ZKStringUtility.h"

#include <arpa/inet.h>

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace ZKStringUtility {

namespace {

// A lone "/" is kept, so the root path does not become empty.
std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

// Position of the "." that starts the extension of the last path component, or npos. A leading
// dot names a hidden file, not an extension.
size_t extensionDot(std::string_view path) {
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // Three cases have no extension: no dot at all, a dot at or before the start of the last
    // component (".profile", or "a.b/c" with dot 1 and start 4), and a dot at the very end
    // ("name.").
    if (dot == std::string_view::npos || dot <= start || dot + 1 == path.size()) {
        return std::string_view::npos;
    }
    return dot;
}

std::string lowercased(std::string_view text) {
    std::string result(text);
    // Only ASCII letters change, whatever the locale; bytes of multi-byte UTF-8 characters pass
    // through untouched.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return result;
}

// The extension the file-kind tests compare, lower-cased.
std::string kindExtension(std::string_view text) {
    const std::string_view path = withoutTrailingSlashes(text);
    const size_t dot = extensionDot(path);
    // The fallback is the untrimmed text, so "PDF" compares as "pdf", but "pdf/" and ".pdf" match
    // no kind. A file plainly named "pdf" counts as a PDF too.
    return lowercased(dot == std::string_view::npos ? text : path.substr(dot + 1));
}

template <class List>
bool contains(const List& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool hasExtension(std::string_view text, std::initializer_list<std::string_view> accepted) {
    return contains(accepted, kindExtension(text));
}

int hexDigit(char c) {
    static constexpr std::string_view kDigits = "0123456789abcdef";
    const char lower = c >= 'A' && c <= 'F' ? char(c - 'A' + 'a') : c;
    // The position in kDigits is the digit's value: 'B' is lowered to 'b', found at 11.
    const size_t value = kDigits.find(lower);
    return value == std::string_view::npos ? -1 : int(value);
}

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

const std::vector<std::string>& allowedMovieFileTypes() {
    static const std::vector<std::string> types = {"avi",  "divx", "xvid", "mp4", "mov",  "vob", "dat",
                                                   "ts",   "m2ts", "mts",  "mkv", "rmvb", "rm",  "mpg",
                                                   "mpeg", "wmv",  "m4v",  "3gp", "flv",  "asf"};
    return types;
}

// "rm" is in this list and in the movie list, so isMovieFile() and isAudioFile() both accept
// "x.rm"; a caller that tests both decides by its order.
const std::vector<std::string>& allowedAudioFileTypes() {
    static const std::vector<std::string> types = {"ape", "flac", "ogg", "mp3", "wma", "wav",  "m4a", "aac",
                                                   "rm",  "dts",  "ac3", "ra",  "aif", "aiff", "mka"};
    return types;
}

bool isExtPDFFile(std::string_view text) {
    return hasExtension(text, {"pdf"});
}

bool isExtWordFile(std::string_view text) {
    return hasExtension(text, {"doc", "docx"});
}

bool isExtExcelFile(std::string_view text) {
    return hasExtension(text, {"xls", "xlsx"});
}

bool isExtPPTFile(std::string_view text) {
    return hasExtension(text, {"ppt", "pptx"});
}

bool isExtPagesFile(std::string_view text) {
    return hasExtension(text, {"pages"});
}

bool isExtNumbersFile(std::string_view text) {
    return hasExtension(text, {"numbers"});
}

bool isExtKeynotesFile(std::string_view text) {
    return hasExtension(text, {"key"});
}

bool isExtImageFile(std::string_view text) {
    return hasExtension(text, {"jpg", "jpeg", "png"});
}

bool isMovieFile(std::string_view text) {
    return contains(allowedMovieFileTypes(), kindExtension(text));
}

bool isAudioFile(std::string_view text) {
    return contains(allowedAudioFileTypes(), kindExtension(text));
}

// Only the missing extension counts, so "jpg", "dir/readme" and ".profile" all give true, while
// "photo.jpg" gives false.
bool isPathExtension(std::string_view text) {
    return extensionDot(withoutTrailingSlashes(text)) == std::string_view::npos;
}

bool isValidIPAddress(const std::string& text) {
    // Sized for the larger IPv6 address, so both parsers can write into it; the bytes themselves
    // are not used.
    unsigned char address[sizeof(in6_addr)];
    if (text.find('\0') != std::string::npos) {
        return false;  // the parsers would stop at it and pass a prefix
    }
    return inet_pton(AF_INET, text.c_str(), address) == 1 || inet_pton(AF_INET6, text.c_str(), address) == 1;
}

bool isValidIPv4Address(const std::string& text) {
    return isValidIPAddress(text);
}

std::string stringByRemovingEndingChar(const std::string& text) {
    if (text.find('\0') == std::string::npos) {
        return text;
    }
    // Drop the whole last UTF-8 sequence, not just its final byte.
    size_t end = text.size() - 1;
    // Bytes of the form 10xxxxxx continue a sequence, so the loop steps back to its lead byte.
    // "a\0é" has 4 bytes: end goes from 3 to 2 and "a\0" remains, with the zero still in it. The
    // text cannot be empty here, since it holds a zero.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

uint32_t hexIntValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isWhiteSpace(text[i])) {
        ++i;
    }
    // The prefix is skipped only when a hex digit follows. "0x1F" gives 31, while "0xg" is read as
    // the digit "0" and gives 0.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        hexDigit(text[i + 2]) >= 0) {
        i += 2;
    }
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    uint64_t value = 0;
    for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
        // Clamping to kMax + 1 at each step keeps the product far below 64 bits however many
        // digits follow, and still marks the overflow. "100000000" reaches 2^32 and is returned as
        // 0xFFFFFFFF.
        value = std::min(kMax + 1, value * 16 + uint64_t(hexDigit(text[i])));
    }
    return uint32_t(std::min(value, kMax));
}

std::string thumbnailPath(std::string_view path) {
    return thumbnailPathWithSuffix(path, "thumbnail");
}

std::string thumbnailPathWithSuffix(std::string_view path, std::string_view suffix) {
    const std::string_view trimmed = withoutTrailingSlashes(path);
    const size_t dot = extensionDot(trimmed);
    // With dot at npos substr takes the whole path, so "dir/photo/" gives "dir/photo_thumbnail".
    // Only the last extension moves behind the suffix: "a.tar.gz" gives "a.tar_thumbnail.gz".
    std::string result(trimmed.substr(0, dot));
    result += '_';
    result += suffix;
    if (dot != std::string_view::npos) {
        result += trimmed.substr(dot);
    }
    return result;
}

}  // namespace ZKStringUtility
