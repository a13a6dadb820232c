// Messages from the browser parse to the value their whole text parses to, a screencast frame's
// picture cut out ahead of the parser or not.

#include "platform/web/BrowserMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plat::web::parseBrowserMessage;

TEST(BrowserMessage, ParsesAsTheWholeText) {
    const std::string picture(300000, 'A');
    const std::string frame = R"({"method":"Page.screencastFrame","params":{"data":")" + picture +
                              R"(","metadata":{"deviceWidth":1280,"timestamp":1765.25},"sessionId":3},)"
                              R"("sessionId":"5F2A"})";
    const std::string cases[] = {
        frame,
        // An escape in the picture (never sent): the parser reads it.
        R"({"method":"Page.screencastFrame","params":{"data":"/9j\/4A==","sessionId":4},"sessionId":"5F2A"})",
        R"({"method":"Page.screencastFrame","params":{"data":"","sessionId":5}})",
        R"({"id":12,"result":{"data":"aGVsbG8="},"sessionId":"5F2A"})",
        R"({"method":"Page.frameNavigated","params":{"frame":{"id":"F1","url":"http://127.0.0.1/"}}})",
    };
    for (const auto& text : cases) {
        const auto parsed = parseBrowserMessage(text);
        ASSERT_TRUE(parsed) << text.substr(0, 80);
        EXPECT_EQ(*parsed, *plat::parseJson(text, true)) << text.substr(0, 80);
    }
    EXPECT_EQ((*parseBrowserMessage(frame))["params"]["data"].asString(), picture);
}

TEST(BrowserMessage, RefusesWhatIsNoObject) {
    for (const std::string text : {R"({"method":"Page.screencastFrame","params":{"data":"AAAA)",
                                   R"({"method":"Page.screencastFrame","params":{"data":"AAAA"})", R"("text")", ""}) {
        EXPECT_FALSE(parseBrowserMessage(text)) << text;
    }
}

}  // namespace
