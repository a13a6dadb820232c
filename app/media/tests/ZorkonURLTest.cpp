/*
 * Checks how Zorkon classifies URLs as movie or audio and how it compares two of them, using URLs
 * parsed from literal text.
 */
#include "app/media/ZorkonURL.h"

#include <gtest/gtest.h>

namespace {

plat::URL zorkonURLOf(const std::string& text) {
    auto url = plat::URL::parse(text);
    // Not fatal: a failed parse is recorded and the root file URL lets the test go on.
    EXPECT_TRUE(url) << text;
    return url.value_or(plat::URL::fileURLWithPath("/"));
}

TEST(ZorkonURL, MediaKindsComeFromThePathAlone) {
    struct Case {
        const char* url;
        bool movie;
        bool audio;
    };
    // Upper case matches too, .rm counts as both kinds, and a name in the query or fragment counts
    // for nothing.
    for (const Case& c : {Case{"file:///a/b.MKV", true, false}, Case{"http://h/x.m3u8", false, false},
                          Case{"http://h/x.flac", false, true}, Case{"http://h/x.rm", true, true},
                          Case{"http://h/v?f=a.mp4", false, false}, Case{"http://h/v#a.mp3", false, false}}) {
        const auto url = zorkonURLOf(c.url);
        EXPECT_EQ(Zorkon::isMovieURL(url), c.movie) << c.url;
        EXPECT_EQ(Zorkon::isAudioURL(url), c.audio) << c.url;
    }
}

TEST(ZorkonURL, FileURLsMatchByPathWebURLsByText) {
    EXPECT_TRUE(Zorkon::isEqualToURL(zorkonURLOf("file:///media/a.mp4"), zorkonURLOf("file://localhost/media/a.mp4")));
    EXPECT_TRUE(Zorkon::isEqualToURL(zorkonURLOf("http://a/b"), zorkonURLOf("http://a/b")));
    // For web URLs a trailing slash is enough to differ.
    EXPECT_FALSE(Zorkon::isEqualToURL(zorkonURLOf("http://a/b"), zorkonURLOf("http://a/b/")));
    EXPECT_FALSE(Zorkon::isEqualToURL(zorkonURLOf("file:///media/a.mp4"), zorkonURLOf("http://localhost/media/a.mp4")));
}

}  // namespace
