#include "app/media/ZorkonURL.h"

#include <gtest/gtest.h>

namespace {

plat::URL urlOf(const std::string& text) {
    auto url = plat::URL::parse(text);
    EXPECT_TRUE(url) << text;
    return url.value_or(plat::URL::fileURLWithPath("/"));
}

TEST(ZorkonURL, MediaKindsComeFromThePathAlone) {
    struct Case {
        const char* url;
        bool movie;
        bool audio;
    };
    for (const Case& c : {Case{"file:///a/b.MKV", true, false}, Case{"http://h/x.m3u8", false, false},
                          Case{"http://h/x.flac", false, true}, Case{"http://h/x.rm", true, true},
                          Case{"http://h/v?f=a.mp4", false, false}, Case{"http://h/v#a.mp3", false, false}}) {
        const auto url = urlOf(c.url);
        EXPECT_EQ(Zorkon::isMovieURL(url), c.movie) << c.url;
        EXPECT_EQ(Zorkon::isAudioURL(url), c.audio) << c.url;
    }
}

TEST(ZorkonURL, FileURLsMatchByPathWebURLsByText) {
    EXPECT_TRUE(Zorkon::isEqualToURL(urlOf("file:///media/a.mp4"), urlOf("file://localhost/media/a.mp4")));
    EXPECT_TRUE(Zorkon::isEqualToURL(urlOf("http://a/b"), urlOf("http://a/b")));
    EXPECT_FALSE(Zorkon::isEqualToURL(urlOf("http://a/b"), urlOf("http://a/b/")));
    EXPECT_FALSE(Zorkon::isEqualToURL(urlOf("file:///media/a.mp4"), urlOf("http://localhost/media/a.mp4")));
}

}  // namespace
