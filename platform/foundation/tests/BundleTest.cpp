/*
 * Checks three things: Info.plist lookups on the main bundle, the conversion of XML property lists
 * to values, and the search for resource files. The property-list tests work on text in memory,
 * while the resource test builds its own bundle folder inside a TestHome. Failed lookups and
 * malformed input are expected to come back as an empty result, which the tests check directly.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

namespace {

plat::Data bytes(const std::string& text) {
    return plat::Data(text.begin(), text.end());
}

// Has one entry for each kind of element, plus the awkward forms: a named and a numeric character
// reference, an empty string element, an integer above the signed 64-bit range, and data broken
// over indented lines.
const char* kEveryType = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>text</key><string>Lumora &amp; caf&#233;</string>
	<key>empty</key><string/>
	<key>count</key><integer>-42</integer>
	<key>big</key><integer>18446744073709551615</integer>
	<key>ratio</key><real>0.7</real>
	<key>yes</key><true/>
	<key>no</key><false/>
	<key>blob</key><data>
		AAH/
		gA==
	</data>
	<key>when</key><date>2026-01-05T15:30:00Z</date>
	<key>list</key><array><string>a</string><integer>1</integer><array/><dict/></array>
	<key>nested</key><dict><key>photo</key><string>enable</string></dict>
</dict>
</plist>
)";

}  // namespace

TEST(Bundle, MainBundleReadsInfoPlist) {
    TestHome home;
    auto& bundle = plat::Bundle::main();
    const char* fromEnvironment = std::getenv("LUMORA_BUNDLE");  // set for every test by ctest
    // Must be fatal, since the next line compares the path with this pointer.
    ASSERT_NE(fromEnvironment, nullptr);
    EXPECT_EQ(bundle.bundlePath(), fromEnvironment);
    EXPECT_EQ(bundle.infoString("CFBundleShortVersionString"), "1.0.0");
    EXPECT_EQ(bundle.infoValue("CFBundleIdentifier"), plat::Value("com.zorkon.lumora"));
    // An absent key reads as a null value.
    EXPECT_TRUE(bundle.infoValue("NoSuchKey").isNull());
    EXPECT_EQ(bundle.pathForResource("Info", "plist"), bundle.bundlePath() / "Info.plist");
}

TEST(Bundle, PropertyListOfEveryType) {
    auto plist = plat::PropertyList::read(bytes(kEveryType));
    ASSERT_TRUE(plist);
    auto& p = *plist;
    EXPECT_EQ(p["text"], plat::Value("Lumora & caf\xc3\xa9"));
    EXPECT_EQ(p["empty"], plat::Value(""));
    EXPECT_EQ(p["count"], plat::Value(Json::Int64(-42)));
    // This is 2^64 - 1, which fits only the unsigned type. JsonCpp's equality compares the type as
    // well as the number, so the signed -42 above and this one each need the matching constructor.
    EXPECT_EQ(p["big"], plat::Value(Json::UInt64(18446744073709551615ULL)));
    EXPECT_DOUBLE_EQ(p["ratio"].asDouble(), 0.7);
    EXPECT_EQ(p["yes"], plat::Value(true));
    EXPECT_EQ(p["no"], plat::Value(false));
    // Data stays Base64 text with the white space taken out: "AAH/" and "gA==" join to one string.
    // The date below is likewise kept as its text.
    EXPECT_EQ(p["blob"], plat::Value("AAH/gA=="));
    EXPECT_EQ(p["when"], plat::Value("2026-01-05T15:30:00Z"));
    ASSERT_EQ(p["list"].size(), 4u);
    EXPECT_TRUE(p["list"][2].isArray());
    EXPECT_TRUE(p["list"][3].isObject());
    EXPECT_EQ(p["nested"]["photo"], plat::Value("enable"));
}

TEST(Bundle, MalformedPropertyListsReadAsNothing) {
    // Covers broken key and value pairing, numbers that do not parse or exceed 64 bits, an unknown
    // element, an unclosed dictionary and a wrong root.
    const char* cases[] = {
        "",
        "<plist><dict><key>a</key></dict></plist>",                          // key without value
        "<plist><dict><string>a</string><string>b</string></dict></plist>",  // value without key
        "<plist><integer>12x</integer></plist>",
        "<plist><integer>99999999999999999999999</integer></plist>",
        "<plist><real>abc</real></plist>",
        "<plist><mystery/></plist>",
        "<plist><dict></plist>",
        "<notplist><dict/></notplist>",
    };
    for (const char* text : cases) {
        EXPECT_FALSE(plat::PropertyList::read(bytes(text))) << text;
    }
}

// Resources are found by name and type, optionally in a folder; names that leave the bundle find
// nothing even when the file exists.
TEST(Bundle, PathForResourceStaysInsideTheBundle) {
    TestHome home;
    // The secret file lies beside the bundle folder, not in it, so the lookups below that find
    // nothing are refused for their path and not because the file is absent.
    auto root = home.path() / "bundle";
    std::filesystem::create_directories(root / "web");
    ASSERT_TRUE(plat::files::writeFileAtomically(root / "web" / "index.html", std::string("<html/>")));
    ASSERT_TRUE(plat::files::writeFileAtomically(home.path() / "secret.txt", std::string("x")));
    plat::Bundle bundle(root);

    // The extension may come as the type or as part of the name with an empty type; both give the
    // same path.
    EXPECT_EQ(bundle.pathForResource("index", "html", "web"), root / "web" / "index.html");
    EXPECT_EQ(bundle.pathForResource("index.html", "", "web"), root / "web" / "index.html");
    // Without the folder argument, subfolders are not searched.
    EXPECT_FALSE(bundle.pathForResource("index", "html"));
    EXPECT_FALSE(bundle.pathForResource("web", ""));  // a folder is no resource
    // Three ways to the same existing file: a parent step in the name, one in the folder, and an
    // absolute name, which would replace the root when joined with std::filesystem's path
    // operator.
    EXPECT_FALSE(bundle.pathForResource("../secret", "txt"));
    EXPECT_FALSE(bundle.pathForResource("secret", "txt", ".."));
    EXPECT_FALSE(bundle.pathForResource((home.path() / "secret").string(), "txt"));
    // No Info.plist: an empty dictionary, not a failure.
    EXPECT_TRUE(bundle.infoDictionary().isObject());
    EXPECT_EQ(bundle.infoDictionary().size(), 0u);
}
