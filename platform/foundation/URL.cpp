/*
 * Splits URL text into components, resolves references against a base and builds the text again
 * from the parts. Both parse() overloads go through parseReference(), which checks the characters
 * first and then cuts off scheme, fragment, query and authority until the path remains. The
 * components are stored still escaped, and decoding happens on request in path() and queryItems().
 * m_text is derived from the components, so code that changes one must call recompose() before the
 * URL is handed out; equality compares that text.
 */
#include "platform/foundation/URL.h"

#include "platform/foundation/Utf8.h"

#include <strings.h>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace plat {

namespace {

// The cast matters: <cctype> functions are undefined for negative char values, which bytes above
// 0x7F can be.
bool isHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

int hexValue(char c) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

bool isAlnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Characters that may stand in a URL text besides "%XX" escapes (RFC 3986).
bool isURLCharacter(char c) {
    return isAlnum(c) || std::string_view("-._~:/?#[]@!$&'()*+,;=").find(c) != std::string_view::npos;
}

// RFC 3986, 5.2.4.
std::string removeDotSegments(std::string input) {
    // Moves the path segment by segment from input to output, where ".." takes the last segment
    // off again. For "/a/b/../c" the output grows to "/a/b", is cut to "/a" and ends as "/a/c". A
    // ".." with nothing left to remove is dropped.
    std::string output;
    while (!input.empty()) {
        if (input.rfind("../", 0) == 0) {
            input.erase(0, 3);
        } else if (input.rfind("./", 0) == 0) {
            input.erase(0, 2);
        } else if (input.rfind("/./", 0) == 0) {
            input.replace(0, 3, "/");
        } else if (input == "/.") {
            // Keeps the closing slash, so "/a/." becomes "/a/".
            input = "/";
        } else if (input.rfind("/../", 0) == 0 || input == "/..") {
            input = input == "/.." ? "/" : input.substr(3);
            auto cut = output.rfind('/');
            output.erase(cut == std::string::npos ? 0 : cut);
        } else if (input == "." || input == "..") {
            input.clear();
        } else {
            // A leading slash belongs to the segment being moved, so the search for the next one
            // starts behind it.
            auto next = input.find('/', input[0] == '/' ? 1 : 0);
            output += input.substr(0, next);
            input.erase(0, next == std::string::npos ? input.size() : next);
        }
    }
    return output;
}

}  // namespace

std::string URL::percentEscape(std::string_view text, std::string_view allowed) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // NUL is escaped as %00 even if the allowed set contains it.
        if (isAlnum(c) || (c != '\0' && allowed.find(c) != std::string_view::npos)) {
            out += c;
        } else {
            // As a signed char, a byte above 0x7F would give a negative index into kHex. The byte
            // 0xC3 becomes "%C3".
            auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

std::optional<std::string> URL::percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%41" passes with i = 0 and size 3, "%4" does not.
        if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) {
            return std::nullopt;
        }
        out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    // Checked on the whole result, since one character may be spread over several escapes, as in
    // "%C3%A9".
    if (!isValidUtf8(out)) {
        return std::nullopt;
    }
    return out;
}

std::optional<URL> URL::parseReference(std::string_view text) {
    // Validates everything up front, so the splitting below works on plain ASCII with complete
    // escapes.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) {
                return std::nullopt;
            }
        } else if (!isURLCharacter(text[i])) {
            return std::nullopt;
        }
    }
    URL url;
    std::string_view rest = text;
    size_t colon = rest.find(':');
    // A colon alone does not make a scheme. In "a/b:c" the slash before it is no scheme character,
    // so the text stays a relative path.
    if (colon != std::string_view::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        std::string_view scheme = rest.substr(0, colon);
        bool isScheme = true;
        for (char c : scheme) {
            isScheme = isScheme && (isAlnum(c) || c == '+' || c == '-' || c == '.');
        }
        if (isScheme) {
            url.m_scheme = std::string(scheme);
            rest.remove_prefix(colon + 1);
        }
    }
    // The fragment goes first because it may contain '?', and the query goes before the authority
    // because it may contain "//" and '/'. In "//h?x=/y" the host is therefore "h".
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.m_fragment = std::string(rest.substr(hash + 1));
        if (url.m_fragment->find('#') != std::string::npos) {
            return std::nullopt;
        }
        rest = rest.substr(0, hash);
    }
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        url.m_query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        auto slash = rest.find('/');
        url.m_authority = std::string(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (!url.parseAuthority()) {
            return std::nullopt;
        }
    }
    url.m_rawPath = std::string(rest);
    // Square brackets passed the character check but are allowed around an IPv6 host and nowhere
    // else.
    auto bracket = [](const std::optional<std::string>& s) { return s && s->find_first_of("[]") != std::string::npos; };
    if (url.m_rawPath.find_first_of("[]") != std::string::npos || bracket(url.m_query) || bracket(url.m_fragment)) {
        return std::nullopt;
    }
    url.recompose();
    return url;
}

// Fills m_host and m_port from m_authority, which must be set; false makes the whole text no URL.
// "user@[::1]:8080" gives host "::1" and port 8080.
bool URL::parseAuthority() {
    std::string_view hostPort = *m_authority;
    // The last '@' ends the user information, so earlier ones count as part of it.
    if (auto at = hostPort.rfind('@'); at != std::string_view::npos) {
        if (hostPort.substr(0, at).find_first_of("[]") != std::string_view::npos) {
            return false;
        }
        hostPort.remove_prefix(at + 1);
    }
    std::string_view portText;
    if (!hostPort.empty() && hostPort[0] == '[') {
        auto close = hostPort.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        m_host = std::string(hostPort.substr(1, close - 1));
        std::string_view after = hostPort.substr(close + 1);
        if (!after.empty() && after[0] != ':') {
            return false;
        }
        portText = after.empty() ? after : after.substr(1);
    } else {
        // Without brackets the first colon ends the host. In "a:b:80" the port text is "b:80",
        // which the digit check below refuses.
        auto colon = hostPort.find(':');
        m_host = std::string(hostPort.substr(0, colon));
        portText = colon == std::string_view::npos ? std::string_view() : hostPort.substr(colon + 1);
        if (m_host.find_first_of("[]") != std::string::npos) {
            return false;
        }
    }
    // An empty port, as in "host:", is accepted and leaves m_port unset.
    if (!portText.empty()) {
        // At most five digits, so atoi cannot overflow; the range is checked afterwards.
        if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
        int port = std::atoi(std::string(portText).c_str());
        if (port > 65535) {
            return false;
        }
        m_port = port;
    }
    return true;
}

void URL::recompose() {
    m_text.clear();
    if (!m_scheme.empty()) {
        m_text += m_scheme + ":";
    }
    if (m_authority) {
        m_text += "//" + *m_authority;
    }
    m_text += m_rawPath;
    if (m_query) {
        m_text += "?" + *m_query;
    }
    if (m_fragment) {
        m_text += "#" + *m_fragment;
    }
    m_relative = m_text;
}

std::optional<URL> URL::parse(std::string_view text) {
    return parseReference(text);
}

// Follows the resolution steps of RFC 3986, 5.2.2: the reference's own parts win, and what it
// lacks in front is taken from the base. The fragment comes from the reference alone.
std::optional<URL> URL::parse(std::string_view text, const URL& base) {
    auto ref = parseReference(text);
    if (!ref) {
        return std::nullopt;
    }
    URL url = *ref;
    if (ref->m_scheme.empty()) {
        url.m_scheme = base.m_scheme;
        if (!ref->m_authority) {
            url.m_authority = base.m_authority;
            url.m_host = base.m_host;
            url.m_port = base.m_port;
            // An empty path means the base document itself, so the base's query is kept unless the
            // reference brings its own.
            if (ref->m_rawPath.empty()) {
                url.m_rawPath = base.m_rawPath;
                url.m_query = ref->m_query ? ref->m_query : base.m_query;
            } else if (ref->m_rawPath[0] == '/') {
                url.m_rawPath = removeDotSegments(ref->m_rawPath);
            } else {
                // The reference replaces whatever follows the base path's last slash: "/a/b" with
                // "c" gives "/a/c". A base path without a slash contributes nothing, because npos
                // + 1 wraps to 0.
                std::string merged = base.m_authority && base.m_rawPath.empty()
                                         ? "/" + ref->m_rawPath
                                         : base.m_rawPath.substr(0, base.m_rawPath.rfind('/') + 1) + ref->m_rawPath;
                url.m_rawPath = removeDotSegments(merged);
            }
        } else {
            url.m_rawPath = removeDotSegments(ref->m_rawPath);
        }
    } else {
        url.m_rawPath = removeDotSegments(ref->m_rawPath);
    }
    url.recompose();
    // Must follow recompose(), which sets m_relative to the resolved text.
    url.m_relative = std::string(text);
    url.m_base = std::make_shared<const URL>(base);
    return url;
}

URL URL::fileURLWithPath(const std::string& path) {
    std::filesystem::path absolute = path;
    if (absolute.is_relative()) {
        std::error_code ec;
        absolute = std::filesystem::current_path(ec) / absolute;
    }
    URL url;
    url.m_scheme = "file";
    url.m_authority = "";
    // '%', '?' and '#' are outside kPathCharacters and get escaped, so a file name containing them
    // is not read as an escape, query or fragment.
    url.m_rawPath = percentEscape(absolute.string(), kPathCharacters);
    url.recompose();
    return url;
}

bool URL::isFileURL() const {
    // parse() keeps the scheme's case as written, so "FILE" has to match too.
    return strcasecmp(m_scheme.c_str(), "file") == 0;
}

std::optional<std::string> URL::host() const {
    if (!m_authority || m_host.empty()) {
        return std::nullopt;
    }
    return m_host;
}

// Falls back to the escaped text when the path does not decode to UTF-8. One trailing slash is
// removed, so "/a/" gives "/a".
std::string URL::path() const {
    std::string decoded = percentDecode(m_rawPath).value_or(m_rawPath);
    if (decoded.size() > 1 && decoded.back() == '/') {
        decoded.pop_back();
    }
    return decoded;
}

// Splits at '&' before decoding, so an escaped "%26" stays inside its value. "a=1=2&b" gives a
// with value "1=2" and b without one. Empty pairs are kept: an empty query yields one item with an
// empty name. '+' is not turned into a space.
std::vector<URLQueryItem> URL::queryItems() const {
    std::vector<URLQueryItem> items;
    if (!m_query) {
        return items;
    }
    std::string_view rest = *m_query;
    while (true) {
        auto amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        auto eq = pair.find('=');
        std::string_view name = pair.substr(0, eq);
        // A name that does not decode is kept as written, whereas such a value becomes nothing.
        URLQueryItem item{percentDecode(name).value_or(std::string(name)), std::nullopt};
        if (eq != std::string_view::npos) {
            item.value = percentDecode(pair.substr(eq + 1));
        }
        items.push_back(std::move(item));
        if (amp == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(amp + 1);
    }
    return items;
}

std::string URL::lastPathComponent() const {
    std::string p = path();
    if (p.size() <= 1) {
        return p;
    }
    return p.substr(p.rfind('/') + 1);
}

std::string URL::pathExtension() const {
    std::string last = lastPathComponent();
    auto dot = last.rfind('.');
    // A leading dot marks a hidden file, not an extension: ".profile" and "a." give "", "a.tar.gz"
    // gives "gz".
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) {
        return "";
    }
    return last.substr(dot + 1);
}

// Works on a copy and keeps query and fragment behind the longer path. The component must be
// unescaped text: "a b" is added as "a%20b", a '%' becomes "%25", and '/' still separates
// segments.
URL URL::appendingPathComponent(const std::string& component) const {
    URL url = *this;
    url.m_base.reset();
    std::string escaped = percentEscape(component, kPathCharacters);
    if (url.m_rawPath.empty() || url.m_rawPath.back() != '/') {
        url.m_rawPath += '/';
    }
    url.m_rawPath += escaped;
    url.recompose();
    return url;
}

}  // namespace plat
