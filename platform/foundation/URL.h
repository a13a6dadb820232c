#pragma once
// A URL: parsed from text (absolute, or relative to a base URL), or made from a file path. The text
// must already be escaped: a character that may not stand in a URL, or a "%" without two hex
// digits, makes the text no URL. Components come back as written, except path() and queryItems(),
// which are percent-decoded.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;  // nothing for a pair without "=" or a value that does not decode
    bool operator==(const URLQueryItem&) const = default;
};

class URL {
public:
    // Allowed sets for percentEscape, besides ASCII letters and digits.
    // Characters that may stand in a URI (RFC 2396): the reserved and the unreserved marks.
    static constexpr std::string_view kLegalURLCharacters = "-_.!~*'();/?:@&=+$,";
    // Unreserved characters only (RFC 3986).
    static constexpr std::string_view kUnreservedCharacters = "-._~";
    // Characters kept in a path.
    static constexpr std::string_view kPathCharacters = "-._~!$&'()*+,;=:@/";

    static std::optional<URL> parse(std::string_view text);
    static std::optional<URL> parse(std::string_view text, const URL& base);
    // "file://" and the escaped absolute path; a relative path is taken from the current folder.
    static URL fileURLWithPath(const std::string& path);

    // Every byte of the UTF-8 text other than ASCII letters, digits and the allowed characters
    // becomes %XX (upper-case hex).
    static std::string percentEscape(std::string_view text, std::string_view allowed);
    // Nothing when a "%" is not followed by two hex digits or the bytes are not UTF-8.
    static std::optional<std::string> percentDecode(std::string_view text);

    const std::string& absoluteString() const { return m_text; }
    // The text as given, before resolving against the base.
    const std::string& relativeString() const { return m_relative; }
    const URL* baseURL() const { return m_base.get(); }

    const std::string& scheme() const { return m_scheme; }  // empty when there is none
    std::optional<std::string> host() const;                // without the brackets of an IPv6 address
    std::optional<int> port() const { return m_port; }
    // Decoded, without a trailing "/" (except the root "/").
    std::string path() const;
    const std::optional<std::string>& query() const { return m_query; }
    const std::optional<std::string>& fragment() const { return m_fragment; }
    std::vector<URLQueryItem> queryItems() const;

    std::string lastPathComponent() const;
    std::string pathExtension() const;
    URL appendingPathComponent(const std::string& component) const;
    bool isFileURL() const;

    bool operator==(const URL& other) const { return m_text == other.m_text; }

private:
    URL() = default;
    static std::optional<URL> parseReference(std::string_view text);
    bool parseAuthority();
    void recompose();

    std::string m_text;
    std::string m_relative;
    std::shared_ptr<const URL> m_base;
    std::string m_scheme;
    std::optional<std::string> m_authority;  // userinfo@host:port, as written
    std::string m_host;
    std::optional<int> m_port;
    std::string m_rawPath;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};

}  // namespace plat
