// A support-list entry: its guide picture uploaded to a loopback receiver as the receiver's upload
// form reads it, then its store page opened, only when it is an http or https link.

#include "app/cloud/ZKLumoraSupportListObject.h"
#include "app/cloud/tests/SupportListFixture.h"
#include "platform/core/ManualClock.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using plat::testing::waitUntil;

// The part's field name, file name and type, as Python's email parser reads the upload; the
// body is written to `jpeg`.
std::string readUpload(const support::RecordedRequest& upload, const std::filesystem::path& folder) {
    // The multipart boundary is given only in the request's Content-Type header, so that header
    // and a blank line go before the body. Without them Python would see no parts in the bytes.
    auto message = folder / "upload.eml";
    std::ofstream out(message, std::ios::binary);
    out << "Content-Type: " << upload.header("Content-Type").value_or("") << "\r\n\r\n";
    out << upload.body;
    // Closed before Python starts, so that no bytes are still in the stream's buffer when the
    // child process reads the file.
    out.close();
    // Prints one line for each part, so a second part in the form would change the returned text.
    // The payload goes through decode=True, which undoes a transfer encoding if the part names
    // one.
    const std::string script = R"(
import email, email.policy, sys
message = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)
for part in message.iter_parts():
    print(part.get_param('name', header='content-disposition'), part.get_filename(), part.get_content_type())
    open(sys.argv[2], 'wb').write(part.get_payload(decode=True))
)";
    auto parsed = support::runProcess({"python3", "-c", script, message.string(), (folder / "part.jpg").string()});
    EXPECT_EQ(parsed.exitCode, 0) << parsed.err;
    return parsed.out;
}

TEST_F(SupportListFixture, GuideUploadThenTheStorePage) {
    struct Case {
        std::optional<std::string> storeLink;
        std::vector<std::string> opened;
    };
    // Only the first link is expected to open. The App Store scheme and the absent link must leave
    // nothing opened, though their picture is uploaded all the same.
    const std::vector<Case> cases = {
        {"https://store.example/app?id=1", {"https://store.example/app?id=1"}},
        {"itms-apps://itunes.apple.com/app/id1", {}},
        {std::nullopt, {}},
    };
    // One receiver serves all three cases, so its list of requests grows from case to case. That
    // is why the loop compares against `before` and not against a fixed count.
    support::MockCloud receiver;
    receiver.script("/cgi-bin/upload.cgi", 200, "OK", "text/html");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storeLink.value_or("(no store link)"));
        // The list of opened addresses must start empty in each case, or the first case's store
        // page would fail the check made right after sending.
        plat::ui::Application::resetForTesting();
        plat::ui::Application::shared().setURLOpener([](const plat::URL&) { return true; });
        plat::Value dictionary;
        dictionary["display_link"] = "http://127.0.0.1:1/guides/how%20to.png";
        if (c.storeLink) {
            dictionary["store_link"] = *c.storeLink;
        }
        // The last argument is empty because the picture is set by hand on the next line, so this
        // entry needs no loader to fetch its display link.
        auto entry = ZKLumoraSupportListObject::createWithJSONArrayDic(dictionary, loader->imageSendingQueue(), {});
        entry->setGuideImage(solidImage(16, 8));
        const size_t before = receiver.requests().size();

        entry->sendGuideImageToAddress("127.0.0.1", receiver.port());
        EXPECT_TRUE(openedURLs().empty()) << "the store page waits for the upload";
        ASSERT_TRUE(waitUntil([&] { return receiver.requests().size() == before + 1; }));
        clock.advance(0);
        ASSERT_TRUE(waitUntil([&] { return openedURLs() == c.opened; }));

        auto upload = receiver.requests().back();
        EXPECT_EQ(upload.method, "POST");
        EXPECT_EQ(upload.path, "/cgi-bin/upload.cgi");
    }
    // Every upload is the same one part, whatever the store link.
    EXPECT_EQ(readUpload(receiver.requests().front(), home.path()), "fileName helpview.jpg image/jpeg\n");
    // djpeg writes a binary PPM, whose header gives the size. The 11 characters compared are "P6",
    // a newline, "16 8", a newline and "255", so they prove a picture that decodes and has kept
    // its 16 by 8 size.
    auto decoded = support::runProcess({"djpeg", "-pnm", (home.path() / "part.jpg").string()});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_EQ(decoded.out.substr(0, 11), "P6\n16 8\n255");
}

TEST_F(SupportListFixture, WithoutAGuidePictureTheStorePageOpensAtOnce) {
    plat::Value dictionary;
    dictionary["store_link"] = "http://store.example/b";
    auto entry = ZKLumoraSupportListObject::createWithJSONArrayDic(dictionary, loader->imageSendingQueue(), {});
    entry->sendGuideImageToAddress("127.0.0.1", cloud.port());
    // Checked without waiting: with no picture to send, the page has to be opened before the call
    // returns.
    EXPECT_EQ(openedURLs(), std::vector<std::string>{"http://store.example/b"});
    EXPECT_TRUE(cloud.requests().empty());
}

// The loader fetches the guide picture and has the entry upload it to its receiver's address.
TEST_F(SupportListFixture, DownloadedGuidePictureIsUploadedToTheReceiver) {
    support::MockCloud receiver;
    receiver.script("/cgi-bin/upload.cgi", 200, "OK", "text/html");
    cloud.script("/guides/a.jpg", 200, pngText(10, 10), "image/png");
    loader->setReceiverWebPort(receiver.port());
    plat::Value dictionary;
    dictionary["display_link"] = cloud.url("/guides/a.jpg");
    dictionary["store_link"] = "https://store.example/a";
    // The loader is passed as the last argument here, since the entry has to ask it for the
    // picture.
    auto entry = ZKLumoraSupportListObject::createWithJSONArrayDic(dictionary, loader->imageSendingQueue(), loader);
    EXPECT_TRUE(cloud.requests().empty()) << "a guide picture is fetched only when asked for";

    entry->downloadAndSendGuideImage();
    // Opening the store page is the last step, so once it is seen the download and the upload are
    // over and the checks below need no waiting of their own.
    ASSERT_TRUE(waitUntil([&] { return !openedURLs().empty(); }));
    EXPECT_EQ(entry->guideImage()->width(), 10);
    ASSERT_EQ(receiver.requestsTo("/cgi-bin/upload.cgi").size(), 1u);
    EXPECT_EQ(openedURLs(), std::vector<std::string>{"https://store.example/a"});
}

}  // namespace
