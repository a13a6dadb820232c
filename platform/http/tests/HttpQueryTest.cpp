// Query parameters as servers read them.

#include "platform/http/HttpQuery.h"

#include <gtest/gtest.h>

namespace {

using plat::http::parseQuery;
using plat::http::QueryParameters;
using plat::http::queryParametersOf;

TEST(HttpQuery, PairsDecodeOnceKeepPlusAndTheLastWins) {
    struct Case {
        const char* query;
        QueryParameters expected;
    };
    // Decoding once turns "%2520" into "%20", not into a space. A value that cannot be decoded
    // keeps its key with nullopt, and still replaces an earlier good value; a name that cannot be
    // decoded, an empty name or a missing "=" drops the pair.
    const Case cases[] = {
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"url=http%3A%2F%2Fx%2Fa%2520b", {{"url", "http://x/a%20b"}}},
        {"q=a+b", {{"q", "a+b"}}},
        {"k=a=b", {{"k", "a=b"}}},
        {"k=", {{"k", ""}}},
        {"flag&=v&k=1", {{"k", "1"}}},
        {"k=1&k=2&k=3", {{"k", "3"}}},
        {"k=%zz&j=%E5%8F%B0", {{"k", std::nullopt}, {"j", "\xE5\x8F\xB0"}}},
        {"%zz=1&%6B=2", {{"k", "2"}}},
        {"k=1&k=%zz", {{"k", std::nullopt}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseQuery(c.query), c.expected) << c.query;
    }
}

// The first literal "?" starts the query. An encoded one, "%3F", stays part of the path, and a
// later one belongs to the value it stands in.
TEST(HttpQuery, OnlyTheTargetsQueryCounts) {
    EXPECT_EQ(queryParametersOf("/a/b?x=1&y=2"), (QueryParameters{{"x", "1"}, {"y", "2"}}));
    EXPECT_EQ(queryParametersOf("/a%3Fx=1"), QueryParameters{});
    EXPECT_EQ(queryParametersOf("/?u=a?b"), (QueryParameters{{"u", "a?b"}}));
}

}  // namespace
