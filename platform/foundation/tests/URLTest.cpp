/*
 * Pins down how URLs are escaped, decoded, parsed, resolved against a base and built from file
 * paths, mostly through tables of text and expected result. Parsing accepts only text that is
 * already escaped, so raw text goes through percentEscape first. From a parsed URL, path() gives
 * decoded text, while query() and absoluteString() keep the escapes. A URL resolved against a base
 * remembers both the reference it was given and that base.
 */
#include "platform/foundation/URL.h"

#include <gtest/gtest.h>

using plat::URL;

// Expected values made once with Python's urllib.parse.quote(text, safe=...) for the same sets.
TEST(URL, PercentEscapeMatchesPythonForBothSets) {
    struct Case {
        const char* text;
        const char* legal;       // safe="-_.!~*'();/?:@&=+$,"
        const char* unreserved;  // safe="-._~"
    };
    const Case cases[] = {
        {"a b", "a%20b", "a%20b"},
        {"100%", "100%25", "100%25"},
        {"a+b&c=d", "a+b&c=d", "a%2Bb%26c%3Dd"},
        {"x/y?z#w", "x/y?z%23w", "x%2Fy%3Fz%23w"},
        {"caf\xc3\xa9 \xe5\x8f\xb0\xe5\x8c\x97", "caf%C3%A9%20%E5%8F%B0%E5%8C%97", "caf%C3%A9%20%E5%8F%B0%E5%8C%97"},
        {"<tag> \"q\" [x] {y} |\\^`", "%3Ctag%3E%20%22q%22%20%5Bx%5D%20%7By%7D%20%7C%5C%5E%60",
         "%3Ctag%3E%20%22q%22%20%5Bx%5D%20%7By%7D%20%7C%5C%5E%60"},
        {"\x09\x0a", "%09%0A", "%09%0A"},
        {"ok-_.~!*'()", "ok-_.~!*'()", "ok-_.~%21%2A%27%28%29"},
        {"50% off & more", "50%25%20off%20&%20more", "50%25%20off%20%26%20more"},
    };
    for (const auto& c : cases) {
        // The legal set leaves URL syntax alone and suits a whole address; the unreserved set also
        // escapes separators and suits a single value. "a+b&c=d" stays as it is under the first
        // and becomes "a%2Bb%26c%3Dd" under the second.
        EXPECT_EQ(URL::percentEscape(c.text, URL::kLegalURLCharacters), c.legal) << c.text;
        EXPECT_EQ(URL::percentEscape(c.text, URL::kUnreservedCharacters), c.unreserved) << c.text;
        // This works because "%" is escaped in both sets: "100%" becomes "100%25" and decodes to
        // "100%" again.
        EXPECT_EQ(URL::percentDecode(c.legal), c.text);
        EXPECT_EQ(URL::percentDecode(c.unreserved), c.text);
    }
}

// Decoding matches urllib.parse.unquote; "+" stays "+". A broken escape or bytes that are not
// UTF-8 decode to nothing (where Python would pass them through).
TEST(URL, PercentDecodeTable) {
    struct Case {
        const char* text;
        std::optional<std::string> decoded;
    };
    // Hex digits count in either case, so "%e5" equals "%E5". A failure gives up the whole text:
    // "50%" does not decode to "50".
    const Case cases[] = {
        {"a%20b", "a b"},
        {"100%25", "100%"},
        {"a+b%26c", "a+b&c"},
        {"caf%C3%A9%20%E5%8F%B0%E5%8C%97", "caf\xc3\xa9 \xe5\x8f\xb0\xe5\x8c\x97"},
        {"%e5%8f%b0", "\xe5\x8f\xb0"},
        {"plain", "plain"},
        {"%zz", std::nullopt},
        {"50%", std::nullopt},
        {"%4", std::nullopt},
        {"%FF%FE", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(URL::percentDecode(c.text), c.decoded) << c.text;
    }
}

TEST(URL, ParsesComponents) {
    auto url = URL::parse("http://user@Example.com:8080/a/b%20c/file.tar.gz?x=1&y=%E5%8F%B0&flag&z=a=b#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "http");
    EXPECT_EQ(url->host(), "Example.com");
    EXPECT_EQ(url->port(), 8080);
    EXPECT_EQ(url->path(), "/a/b c/file.tar.gz");
    // The query stays escaped so that an escaped "&" or "=" inside a value cannot be mistaken for
    // a separator; queryItems() splits first and decodes the parts.
    EXPECT_EQ(url->query(), "x=1&y=%E5%8F%B0&flag&z=a=b");
    EXPECT_EQ(url->fragment(), "frag");
    EXPECT_EQ(url->lastPathComponent(), "file.tar.gz");
    EXPECT_EQ(url->pathExtension(), "gz");
    // Only the first "=" of an item separates, so "z=a=b" has the value "a=b". An item without "="
    // has no value at all, which is not the same as an empty one.
    EXPECT_EQ(url->queryItems(), (std::vector<plat::URLQueryItem>{
                                     {"x", "1"}, {"y", "\xe5\x8f\xb0"}, {"flag", std::nullopt}, {"z", "a=b"}}));

    auto v6 = URL::parse("http://[::1]:63630/jsonrpc");
    ASSERT_TRUE(v6);
    // The brackets keep the colons of the address apart from the one before the port, and are not
    // part of the host.
    EXPECT_EQ(v6->host(), "::1");
    EXPECT_EQ(v6->port(), 63630);

    auto bare = URL::parse("http://host");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->port(), std::nullopt);
    // A missing path stays empty and is not turned into "/".
    EXPECT_EQ(bare->path(), "");
    EXPECT_EQ(bare->query(), std::nullopt);
    EXPECT_TRUE(bare->queryItems().empty());
}

// Text that was not escaped, or is broken, is no URL.
TEST(URL, RejectsTextThatIsNoURL) {
    // These cover unescaped characters, broken escapes, a port above 65535, a port that is no
    // number, a second "#" and a stray bracket in the host.
    for (const char* text :
         {"http://host/a b", "http://host/caf\xc3\xa9", "http://host/%zz", "http://host/100%", "http://host:99999/",
          "http://host:ab/", "http://host/#a#b", "http://ho[st/", "http://host/\"q\"", "http://host/{x}"}) {
        EXPECT_FALSE(URL::parse(text)) << text;
    }
    auto escaped = URL::parse(URL::percentEscape("http://host/a b?q=caf\xc3\xa9", URL::kLegalURLCharacters));
    ASSERT_TRUE(escaped);
    EXPECT_EQ(escaped->absoluteString(), "http://host/a%20b?q=caf%C3%A9");
}

TEST(URL, ResolvesAgainstABase) {
    auto base = URL::parse("http://site.test/fb/video.php?old=1");
    ASSERT_TRUE(base);
    struct Case {
        const char* reference;
        const char* resolved;
    };
    // A relative path replaces the last segment of the base, so "other.php" takes the place of
    // video.php. In "./a/./b/../c" the single dots vanish and ".." cancels b, leaving /fb/a/c. The
    // base's own query is never carried over.
    const Case cases[] = {
        {"other.php", "http://site.test/fb/other.php"},
        {"../up.php?a=1", "http://site.test/up.php?a=1"},
        {"/root", "http://site.test/root"},
        {"?q=2", "http://site.test/fb/video.php?q=2"},
        {"//cdn.test/x", "http://cdn.test/x"},
        {"https://abs.test/p", "https://abs.test/p"},
        {"./a/./b/../c", "http://site.test/fb/a/c"},
    };
    for (const auto& c : cases) {
        auto url = URL::parse(c.reference, *base);
        ASSERT_TRUE(url) << c.reference;
        EXPECT_EQ(url->absoluteString(), c.resolved);
        EXPECT_EQ(url->relativeString(), c.reference);
        // This holds even for the absolute reference, which takes nothing from its base.
        ASSERT_NE(url->baseURL(), nullptr);
        EXPECT_EQ(url->baseURL()->absoluteString(), base->absoluteString());
    }
}

TEST(URL, FileURLsAndAppending) {
    // The "#" belongs to the file name and must become %23; left bare, parsing would end the path
    // there and start a fragment.
    URL file = URL::fileURLWithPath("/tmp/My Music/caf\xc3\xa9 #1.mp3");
    EXPECT_TRUE(file.isFileURL());
    EXPECT_EQ(file.absoluteString(), "file:///tmp/My%20Music/caf%C3%A9%20%231.mp3");
    EXPECT_EQ(file.path(), "/tmp/My Music/caf\xc3\xa9 #1.mp3");
    EXPECT_EQ(file.host(), std::nullopt);
    EXPECT_EQ(file.pathExtension(), "mp3");
    auto reparsed = URL::parse(file.absoluteString());
    ASSERT_TRUE(reparsed);
    EXPECT_EQ(reparsed->path(), file.path());

    auto folder = URL::parse("http://host/docs/");
    ASSERT_TRUE(folder);
    // The component is passed raw and escaped here. A slash is added only where needed: "docs/"
    // gets no second one, while a URL with an empty path gets its first.
    EXPECT_EQ(folder->appendingPathComponent("a b.pdf").absoluteString(), "http://host/docs/a%20b.pdf");
    EXPECT_EQ(URL::parse("http://host")->appendingPathComponent("x").absoluteString(), "http://host/x");
    EXPECT_EQ(URL::parse("http://host/docs")->lastPathComponent(), "docs");
    EXPECT_EQ(URL::parse("http://host/")->lastPathComponent(), "/");
    // A leading dot marks a hidden name and does not start an extension.
    EXPECT_EQ(URL::parse("http://host/.hidden")->pathExtension(), "");
}
