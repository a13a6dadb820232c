// Support lists from the mock cloud, the cache and the shipped copies; the member chosen for the
// receiver's firmware; entry pictures and what is cached under their names.

#include "app/cloud/ZKLumoraSupportListJsonDownloader.h"
#include "app/cloud/tests/SupportListFixture.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Files.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>

namespace {

using plat::testing::waitUntil;

// The keys are firmware versions, written with the higher one first. The fixture's receiver, at
// 20000, lies between them and therefore gets "A". The line breaks matter to the test that checks
// for a compact cached copy.
const std::string kServedList = R"({
  "30000": [ {"package_name": "B", "version": "3.0"} ],
  "10000": [ {"package_name": "A", "version": "1.0", "store_link": "https://store.example/a"} ]
})";

plat::URL urlOf(const std::string& text) {
    return plat::URL::parse(text).value();
}

// jq sorts the keys and lays the text out uniformly, so two documents compare by content and not
// by key order or spacing.
std::string sortedJson(const std::string& text) {
    auto result = support::runProcess({"jq", "-S", "."}, text);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the caller goes on. Binary mode keeps picture bytes unchanged.
    std::ofstream(path, std::ios::binary) << text;
}

// Leading spaces and one sign are accepted, and reading stops at the first character that is not a
// digit. Without digits the value is 0, and a number too large for 32 bits is held at the nearest
// limit.
TEST(SupportListVersion, IntegerValueOfTexts) {
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"20000", 20000},
        {"+7x", 7},
        {"-12", -12},
        {"  42abc", 42},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ZKLumoraSupportListJsonDownloader::integerValue(text), value) << text;
    }
}

TEST_F(SupportListFixture, TheHighestMemberNotAboveTheFirmwareGivesTheRows) {
    struct Case {
        std::optional<std::string> srcvers;
        std::string document;
        std::optional<std::vector<std::string>> rows;  // none: no rows and NO
    };
    // Keys compare as numbers: among "5", "15000" and "9" the receiver at 20000 gets 15000,
    // although "9" sorts last as text. A missing or empty version takes the highest key, while
    // "beta" reads as 0 and so gets "0". A chosen empty list succeeds with no rows; a value that
    // is no list of objects fails.
    const std::vector<Case> cases = {
        {"20000", kServedList, std::vector<std::string>{"A"}},
        {std::nullopt, kServedList, std::vector<std::string>{"B"}},
        {"", kServedList, std::vector<std::string>{"B"}},
        {"20000", R"({"30000": [{"package_name": "B"}]})", std::nullopt},
        {"20000", R"({"5": [{"package_name": "C"}], "15000": [{"package_name": "D"}], "9": []})",
         std::vector<std::string>{"D"}},
        {"beta", R"({"0": [{"package_name": "Z"}], "-3": [], "10000": [{"package_name": "A"}]})",
         std::vector<std::string>{"Z"}},
        {"20000", R"({"10000": []})", std::vector<std::string>{}},
        {"20000", R"({"10000": "A"})", std::nullopt},
        {"20000", R"({"10000": [1, 2]})", std::nullopt},
        {"20000", R"([{"package_name": "A"}])", std::nullopt},
    };
    for (const auto& c : cases) {
        device->setSrcvers(c.srcvers);
        // Rows of the previous case are cleared, or they could pass for the result of this one.
        loader->setSupportListRowObjects({});
        // The document is put in as if already loaded, which keeps the cloud and the cache out of
        // this test.
        loader->setRawJSONSupportLists({{kZKSupportListDLNA, plat::parseJson(c.document).value()}});
        const bool built = loader->validateAndSetupJSONRowObjectsVersion(device, kZKSupportListDLNA);
        SCOPED_TRACE(c.document + " for " + c.srcvers.value_or("(none)"));
        EXPECT_EQ(built, c.rows.has_value());
        if (c.rows) {
            EXPECT_EQ(names(kZKSupportListDLNA), *c.rows);
        } else {
            EXPECT_FALSE(loader->supportListRowObjects().count(kZKSupportListDLNA));
        }
    }
}

// The cloud labels the list "text/html"; either answer may come first, each building its own rows.
TEST_F(SupportListFixture, CloudListsLoadInEitherOrderAndAreCachedCompact) {
    // Answers are held for a whole server, so each list needs its own to be delayed separately.
    support::MockCloud airCloud;
    cloud.script("/dlna", 200, kServedList, "text/html; charset=UTF-8");
    airCloud.script("/air", 200, R"({"0": [{"package_name": "C"}]})", "text/json");
    for (bool dlnaFirst : {true, false}) {
        SCOPED_TRACE(dlnaFirst ? "DLNA first" : "LumoAir first");
        auto& late = dlnaFirst ? airCloud : cloud;
        const std::string& early = dlnaFirst ? kZKSupportListDLNA : kZKSupportListLumoAir;
        const std::string& other = dlnaFirst ? kZKSupportListLumoAir : kZKSupportListDLNA;
        // Holding has to start before the load, or the late answer could arrive first.
        late.holdAnswers();
        loader->loadJSONSupportListsDlnaURL(urlOf(cloud.url("/dlna")), urlOf(airCloud.url("/air")));
        // In the second round this also shows that a new load drops the old rows at once, before
        // any answer.
        EXPECT_TRUE(loader->supportListRowObjects().empty());
        ASSERT_TRUE(waitUntil([&] { return loader->supportListRowObjects().count(early) > 0; }));
        EXPECT_FALSE(loader->supportListRowObjects().count(other));
        late.releaseAnswers();
        ASSERT_TRUE(waitUntil([&] { return loader->supportListRowObjects().count(other) > 0; }));
        EXPECT_EQ(names(kZKSupportListDLNA), std::vector<std::string>{"A"});
        EXPECT_EQ(names(kZKSupportListLumoAir), std::vector<std::string>{"C"});
    }
    auto cachedList = plat::files::readFile(cached("iOSDMR.list")).value();
    const std::string cachedText(cachedList.begin(), cachedList.end());
    // The served text has line breaks, so their absence shows that the list was written anew and
    // not copied.
    EXPECT_EQ(cachedText.find('\n'), std::string::npos);
    EXPECT_EQ(sortedJson(cachedText), sortedJson(kServedList));
}

TEST_F(SupportListFixture, WithoutTheCloudTheCacheThenTheShippedCopyGivesTheRows) {
    // Offline, nothing cached: the shipped copies, an empty list each.
    loader->setReachableResult(1);
    loader->loadJSONSupportListsDlnaURL(urlOf(cloud.url("/dlna")), urlOf(cloud.url("/air")));
    // There is no waiting here: offline, both lists are in place when the call returns.
    ASSERT_EQ(loader->supportListRowObjects().size(), 2u);
    EXPECT_TRUE(loader->supportListRowObjects().at(kZKSupportListDLNA).empty());
    EXPECT_TRUE(loader->supportListRowObjects().at(kZKSupportListLumoAir).empty());

    // A cache that does not parse counts as missing.
    writeText(cached("iOSDMR.list"), "{");
    loader->loadJSONSupportListsDlnaURL(urlOf(cloud.url("/dlna")), urlOf(cloud.url("/air")));
    ASSERT_TRUE(loader->supportListRowObjects().count(kZKSupportListDLNA));
    EXPECT_TRUE(loader->supportListRowObjects().at(kZKSupportListDLNA).empty());

    // The cloud failing, or answering a type outside the accepted ones, falls back to the cache.
    writeText(cached("iOSDMR.list"), R"({"100": [{"package_name": "Cached"}]})");
    loader->setReachableResult(ZKLumoraSupportListJsonDownloader::kReachable);
    cloud.script("/dlna", 404, "", "text/plain");
    // Status and JSON are both good, so the content type alone can cause the refusal.
    cloud.script("/air", 200, R"({"0": [{"package_name": "Refused"}]})", "application/octet-stream");
    loader->loadJSONSupportListsDlnaURL(urlOf(cloud.url("/dlna")), urlOf(cloud.url("/air")));
    ASSERT_TRUE(waitUntil([&] { return loader->supportListRowObjects().size() == 2; }));
    EXPECT_EQ(names(kZKSupportListDLNA), std::vector<std::string>{"Cached"});
    EXPECT_TRUE(loader->supportListRowObjects().at(kZKSupportListLumoAir).empty());
    // One request in all: the offline loads above sent none, and the failed one was not repeated.
    EXPECT_EQ(cloud.requestsTo("/dlna").size(), 1u);
}

TEST_F(SupportListFixture, IconsComeFromTheCloudElseFromTheLocalCopy) {
    // Each picture has its own width, which later tells where a shown one came from: 4, 5 and 6
    // from the cloud, 3 and 7 from disk.
    cloud.script("/icons/good.png", 200, pngText(4, 2), "image/png");
    cloud.script("/icons/plain.png", 200, pngText(5, 5), "application/octet-stream");
    writeText(cached("plain.png"), pngText(3, 3));
    // Decoded, this name is "../x.png", which would land one folder above the cache.
    cloud.script("/icons/..%2Fx.png", 200, pngText(6, 6), "image/png");

    auto entry = [&](const std::string& path) {
        plat::Value dictionary;
        dictionary["package_name"] = path;
        // An empty path leaves the link out altogether, giving an entry with no picture to fetch.
        if (!path.empty()) {
            dictionary["icon_link"] = cloud.url(path);
        }
        return ZKLumoraSupportListObject::createWithJSONArrayDic(dictionary, loader->imageSendingQueue(), loader);
    };
    auto good = entry("/icons/good.png");
    auto plain = entry("/icons/plain.png");
    auto escaping = entry("/icons/..%2Fx.png");
    auto none = entry("");
    ASSERT_TRUE(waitUntil([&] {
        // Three requests for four entries: the one without a link asks for nothing.
        return cloud.requests().size() == 3 && good->iconImage() && plain->iconImage() && escaping->iconImage();
    }));
    clock.advance(0);

    EXPECT_EQ(good->iconImage()->width(), 4);
    EXPECT_EQ(plat::files::readFile(cached("good.png")), plat::encodePNG(solidImage(4, 2)));
    // Width 3 and not 5: the cloud's picture came with an unaccepted type, so the local copy is
    // shown.
    EXPECT_EQ(plain->iconImage()->width(), 3);
    EXPECT_TRUE(escaping->iconImage()) << "the picture is shown, only not cached";
    EXPECT_FALSE(std::filesystem::exists(cached("x.png").parent_path().parent_path() / "x.png"));
    EXPECT_FALSE(none->iconImage());
    for (const auto* path : {"/icons/good.png", "/icons/plain.png", "/icons/..%2Fx.png"}) {
        EXPECT_EQ(cloud.requestsTo(path).size(), 1u) << path;
    }

    // Offline the local copy is read, and the escaping name reads nothing.
    writeText(cached("..").lexically_normal() / "x.png", pngText(7, 7));
    // A readable picture now lies exactly where the escaping name points, so getting none proves
    // that it was refused and not merely absent.
    loader->setReachableResult(1);
    auto offline = entry("/icons/plain.png");
    auto offlineEscaping = entry("/icons/..%2Fx.png");
    EXPECT_EQ(offline->iconImage()->width(), 3);
    EXPECT_FALSE(offlineEscaping->iconImage());
    EXPECT_EQ(cloud.requests().size(), 3u);
}

}  // namespace
