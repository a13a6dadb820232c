// Saving a page with its pictures: address repairs, the picture scan of a page, and a loopback
// page read after its status check and written beside its pictures, compared with what wget
// fetches as the page's requisites.

#include "app/cloud/ZKLumoraSupportListHtmlDownloader.h"
#include "app/cloud/ZKLumoraSupportListHtmlParser.h"
#include "app/cloud/ZKURLPathUtility.h"
#include "app/cloud/tests/SupportListFixture.h"
#include "platform/foundation/Files.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using plat::testing::waitUntil;
using Texts = std::vector<std::string>;

TEST(SupportListPagePaths, AddressRepairsAndFileNames) {
    const std::vector<std::pair<std::string, std::string>> folders = {
        {"http://h/a/b.png", "http://h/a"},
        {"http://h//a///b.png/", "http://h/a"},
        {"https://h/a/b.png", "https:/h/a"},
        {"b.png", ""},
    };
    for (const auto& [address, folder] : folders) {
        EXPECT_EQ(ZKURLPathUtility::pathDeletedLastComponentWithCorredtedHttp(address), folder) << address;
    }
    // A query is cut off after a lower-case ".png" or ".jpg", while ".PNG?v=2" keeps its query.
    // The https address comes out with one slash here too.
    const std::vector<std::pair<std::string, std::string>> corrected = {
        {"http://h/a/c.png?v=2", "http://h/a/c.png"},     {"http://h/a/c.jpg?size=2", "http://h/a/c.jpg"},
        {"http://h/a/c.gif", "http://h/a/c.gif"},         {"https://h/a/c.png?v=2", "https:/h/a/c.png"},
        {"http://h/a/c.PNG?v=2", "http://h/a/c.PNG?v=2"}, {"http://h/a/c.svg", "http://h/a/c.svg"},
    };
    for (const auto& [address, result] : corrected) {
        EXPECT_EQ(ZKURLPathUtility::pathWithCorrectedExtension(address), result) << address;
    }
    // The name is the last component without query and fragment, percent-decoded. Nothing is given
    // when decoding would yield a separator, "..", a zero byte or a backslash, so a name can't
    // lead out of the folder it is saved in. "a%252Fb.png" is refused too, though one decoding
    // only turns it into "a%2Fb.png". An address with no last component also has no name.
    const std::vector<std::pair<std::string, std::optional<std::string>>> names = {
        {"http://h/i/a%20b.png?x=1#top", "a b.png"},
        {"http://h/i/..%2Fx.png", std::nullopt},
        {"http://h/i/%2E%2E", std::nullopt},
        {"http://h/i/a%00.png", std::nullopt},
        {"http://h/i/a%5Cb.png", std::nullopt},
        {"http://h/i/a%252Fb.png", std::nullopt},
        {"http://h/", std::nullopt},
        {"http://h", std::nullopt},
    };
    for (const auto& [address, name] : names) {
        EXPECT_EQ(ZKURLPathUtility::fileNameOfAddress(address), name) << address;
    }
}

TEST(SupportListPageScan, PicturesAfterTheTitleUntilTheTail) {
    // The picture before the title is left out, and the other three are found whether they share a
    // line or not. The space before the third address is trimmed and the queries are cut.
    const std::string three = R"(<img src="early.png" /><title>T</title>
<p><img src="http://h/p/a.png?v=1" /></p> <img src="http://h/p/b.png" />
<img src=" http://h/p/c.png?v=2" /></body></html>)";
    // A title that is never closed, or is absent, yields no pictures, and neither does an address
    // cut off by the end of the page. A tag ending in ">" without the slash is not taken as the
    // last picture, and a link to "/html5" ahead of the picture leaves nothing to find.
    const std::vector<std::pair<std::string, Texts>> pages = {
        {three, {"http://h/p/a.png", "http://h/p/b.png", "http://h/p/c.png"}},
        // A bare name has an empty folder part, and keeps the separator.
        {"<title></title><img src=\"x.jpg?size=2\" /></html>", {"/x.jpg"}},
        {"<title>T<img src=\"x.png\" />", {}},
        {"<img src=\"x.png\" />", {}},
        {"<title>T</title><img src=\"a.png\" /><img src=\"b.png\">", {"/a.png"}},
        {"<title>T</title><img src=\"", {}},
        {"<title>T</title><img src=\"a.png\" />trailing text", {"/a.png"}},
        {"<title>T</title><a href=\"/html5\"><img src=\"a.png\" />", {}},
        {"", {}},
    };
    for (const auto& [page, pictures] : pages) {
        EXPECT_EQ(ZKLumoraSupportListHtmlParser::imageURLsOfPage(page), pictures) << page;
    }
}

// Saves what the parser found next to the page file it is given.
class SavingDelegate : public ZKLumoraSupportHtmlParserDelegate {
public:
    explicit SavingDelegate(std::filesystem::path page) : m_page(std::move(page)) {}
    bool respondsToSaveHtmlFiles() const override { return true; }
    // Called with the parser once it has its results, so the page and the picture addresses are
    // read from it here. Absent page data is written as an empty page.
    void saveHtmlFiles(ZKLumoraSupportListHtmlParser& parser) override {
        ++reports;
        ZKLumoraSupportListHtmlDownloader::writeHtmlData(parser.htmlData().value_or(""), parser.imageURLs(),
                                                         m_page.string());
    }
    int reports = 0;

private:
    std::filesystem::path m_page;
};

std::set<std::string> filesIn(const std::filesystem::path& folder, const std::string& leaveOut = "") {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name != leaveOut) {
            // wget keeps the query in a file's name, as in "a.png?v=1", so names are cut at the
            // question mark to be comparable. A name without one is kept whole, because find then
            // gives npos. A folder that does not exist makes the iterator throw.
            found.insert(name.substr(0, name.find('?')));
        }
    }
    return found;
}

TEST_F(SupportListFixture, PageIsSavedWithThePicturesWgetFetches) {
    const std::string pictures = cloud.url("/pics");
    cloud.script("/page.html", 200,
                 "<html><head><title>Fixture</title></head><body>\n<img src=\"" + pictures + "/a.png?v=1\" />\n" +
                     "<p><img src=\"" + pictures + "/b.png?size=2\" /></p>\n<img src=\"" + pictures +
                     "/c.png?v=2\" />\n</body></html>\n",
                 "text/html");
    for (const char* name : {"a", "b", "c"}) {
        // The letter after the picture's bytes makes the three files differ, so the check on b.png
        // below would notice pictures saved under each other's names.
        cloud.script(std::string("/pics/") + name + ".png", 200, pngText(2, 2) + name, "image/png");
    }
    auto page = home.path() / "saved" / "page.html";
    auto delegate = std::make_shared<SavingDelegate>(page);
    auto parser = ZKLumoraSupportListHtmlParser::create(plat::URL::parse(cloud.url("/page.html")), delegate);

    parser->connect();
    ASSERT_TRUE(waitUntil([&] { return parser->isValidRequest(); }));
    // The page is reported three seconds after the status check: at 2.9 nothing has happened, and
    // the last 0.1 brings exactly one report.
    clock.advance(2.9);
    EXPECT_EQ(delegate->reports, 0);
    clock.advance(0.1);
    ASSERT_EQ(delegate->reports, 1);
    ASSERT_TRUE(parser->htmlData());
    EXPECT_EQ(parser->imageURLs(), (Texts{pictures + "/a.png", pictures + "/b.png", pictures + "/c.png"}));

    EXPECT_EQ(filesIn(home.path() / "saved" / "page_files"), (std::set<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(plat::files::readFile(home.path() / "saved" / "page_files" / "b.png"),
              support::bytesOf(pngText(2, 2) + "b"));
    auto saved = plat::files::readFile(page).value();
    const std::string text(saved.begin(), saved.end());
    // Only the folder part of each address is replaced in the saved page, so the query stays in
    // the text although the file on disk is plain "a.png".
    EXPECT_NE(text.find("<img src=\"./page_files/a.png?v=1\" />"), std::string::npos) << text;
    EXPECT_EQ(text.find(pictures), std::string::npos) << text;

    auto fetched = home.path() / "wget";
    // The options -p and -nd fetch the page with its pictures into one flat folder, and robots=off
    // stops wget from asking for robots.txt. The page itself lands there too, which is why it is
    // left out of the comparison.
    auto wget = support::runProcess(
        {"wget", "-q", "-p", "-nd", "-e", "robots=off", "-P", fetched.string(), cloud.url("/page.html")});
    ASSERT_EQ(wget.exitCode, 0) << wget.err;
    EXPECT_EQ(filesIn(fetched, "page.html"), filesIn(home.path() / "saved" / "page_files"));
}

TEST_F(SupportListFixture, PageThatIsNotThereReportsNothing) {
    cloud.script("/missing.html", 404, "<html><title>Not found</title></html>", "text/html");
    auto delegate = std::make_shared<SavingDelegate>(home.path() / "page.html");
    auto parser = ZKLumoraSupportListHtmlParser::create(plat::URL::parse(cloud.url("/missing.html")), delegate);
    parser->connect();
    ASSERT_TRUE(waitUntil([&] { return cloud.requests().size() == 1; }));
    // The wait is run through twice, so that a late report or a second read of the page would show
    // in the counts below.
    clock.advance(3.0);
    clock.advance(3.0);
    EXPECT_FALSE(parser->isValidRequest());
    EXPECT_EQ(delegate->reports, 0);
    EXPECT_FALSE(parser->htmlData());
    EXPECT_EQ(cloud.requests().size(), 1u) << "the page is not read again";
    EXPECT_FALSE(std::filesystem::exists(home.path() / "page.html"));
}

}  // namespace
