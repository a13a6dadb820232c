// Messages written on a connection of the program's own, and answers read from one piece by piece.

#include "platform/http/HttpMessage.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

namespace {

using plat::http::HttpMessage;
using support::bytesOf;
using support::textOf;

TEST(HttpMessage, RequestLineCarriesThePathOfAnAbsoluteUrl) {
    struct Case {
        std::string url;
        std::string line;
    };
    const Case cases[] = {
        {"http://10.0.0.5:8080/jsonrpc/", "POST /jsonrpc/ HTTP/1.1\r\n"},
        {"http://h:1", "POST / HTTP/1.1\r\n"},
        {"http://h:1?x=1#f", "POST /?x=1 HTTP/1.1\r\n"},
        {"/jsonrpc", "POST /jsonrpc HTTP/1.1\r\n"},
    };
    for (const auto& c : cases) {
        HttpMessage message("POST", c.url);
        // With no fields and no body, the empty line follows the request line directly.
        EXPECT_EQ(textOf(message.messageData()), c.line + "\r\n") << c.url;
    }

    HttpMessage message("POST", "/jsonrpc");
    message.setHeaderField("HOST", "a:1");
    // Written out, this value would start a field of its own; the text expected below shows that
    // the whole field is left out, not just its second line.
    message.setHeaderField("X-Bad", "a\r\nInjected: 1");
    message.setHeaderField("host", "b:2");  // replaces, keeping the first spelling and place
    message.setBody(bytesOf("{}"));
    EXPECT_EQ(textOf(message.messageData()), "POST /jsonrpc HTTP/1.1\r\nHOST: b:2\r\n\r\n{}");
}

TEST(HttpMessage, ResponseHeaderCompletesAcrossPiecesAndTheRestIsBody) {
    HttpMessage answer;
    std::string text = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}GET /next";
    for (size_t i = 0; i < text.size(); i += 3) {  // the empty line may be split anywhere
        answer.appendBytes(bytesOf(text.substr(i, 3)));
        // The empty line starts at byte 34 and ends at 38. After 36 bytes only half of it has
        // come, so the header is still incomplete; the next piece, up to byte 39, completes it and
        // brings the first body byte along.
        EXPECT_EQ(answer.isHeaderComplete(), i + 3 >= text.find("\r\n\r\n") + 4) << i;
    }
    EXPECT_TRUE(answer.isHeaderValid());
    EXPECT_EQ(answer.statusCode(), 200);
    EXPECT_EQ(answer.contentLength(), 2u);
    EXPECT_EQ(answer.headerField("content-length"), "2");
    // The body is not cut at Content-Length: it holds all 11 bytes after the header though the
    // length says 2, so whoever reads it must separate what follows.
    EXPECT_EQ(textOf(answer.body()), "{}GET /next");
}

// Complete means only that the empty line has come, so validity has to be asked separately. Where
// two lengths disagree, neither is chosen and none is reported.
TEST(HttpMessage, MalformedHeadersAreInvalid) {
    for (const char* head : {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", "garbage\r\n\r\n",
                             "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n"}) {
        HttpMessage answer;
        answer.appendBytes(bytesOf(head));
        EXPECT_TRUE(answer.isHeaderComplete()) << head;
        EXPECT_FALSE(answer.isHeaderValid()) << head;
        EXPECT_EQ(answer.contentLength(), std::nullopt) << head;
    }
}

}  // namespace
