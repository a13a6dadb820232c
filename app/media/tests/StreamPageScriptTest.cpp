// The page-variable statements, the script's version line and which downloaded script wins.

#include "app/media/StreamPageScript.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

TEST(StreamPageScript, VersionLine) {
    struct Case {
        std::string script;
        std::optional<std::string> version;
    };
    // The name matches in either case and may have a space before the colon. The value runs to the
    // last semicolon of the same line, so a semicolon on the next line gives no version, and the
    // first of two version lines wins.
    const std::vector<Case> cases = {
        {"// ZK_JAVASCRIPT_VERSION: 1.0;\nvar a;", "1.0"},
        {"zk_javascript_version :2.1; var b=1;\n", "2.1; var b=1"},  // up to the line's last ";"
        {"ZK_JAVASCRIPT_VERSION:3;\nZK_JAVASCRIPT_VERSION: 4;", "3"},
        {"ZK_JAVASCRIPT_VERSION: 1.0\n;", std::nullopt},
        {"var x;", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StreamPageScript::jsVersion(c.script), c.version) << c.script;
    }
}

TEST(StreamPageScript, DownloadedScriptReplacesOnlyWhenAtLeastAsNew) {
    auto script = [](const std::string& version) { return "// ZK_JAVASCRIPT_VERSION: " + version + ";\n"; };
    struct Case {
        std::string current, downloaded;
        bool replaces;
    };
    // Versions compare part by part as numbers: 1.10 beats 1.9 because 10 is more than 9, though
    // as text it would sort lower. Equal versions replace, and 1.0.0 counts as no older than 1.0.
    // A version missing on either side, or one with letters such as 1.1beta, keeps the current
    // script.
    const std::vector<Case> cases = {
        {script("1.0"), script("1.1"), true},      {script("1.0"), script("1.0"), true},
        {script("1.9"), script("1.10"), true},     {script("1.0"), script("1.0.0"), true},
        {script("1.0"), script("0.9"), false},     {script("1.10"), script("1.9"), false},
        {script("1.0"), "var noVersion;", false},  {"var noVersion;", script("2.0"), false},
        {script("1.0"), script("1.1beta"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StreamPageScript::shouldReplace(c.current, c.downloaded), c.replaces)
            << c.current << " -> " << c.downloaded;
    }
}

TEST(StreamPageScript, ValuesBecomeLiteralsThatStayInsideTheirString) {
    struct Case {
        plat::Value value;
        std::string literal;
    };
    // Quotes, backslashes and control characters are escaped so that a value cannot end its string
    // early. U+2028 and U+2029 are escaped because older JavaScript treats them as line ends
    // inside a string, and the slash of a closing script tag because HTML would end the script
    // there. Numbers and booleans stay bare, while null becomes the quoted word.
    const std::vector<Case> cases = {
        {plat::Value("http://127.0.0.1:8"), "\"http://127.0.0.1:8\""},
        {plat::Value("a\";alert(1);//"), "\"a\\\";alert(1);//\""},
        {plat::Value("back\\slash"), "\"back\\\\slash\""},
        {plat::Value("line\nbreak\r\t\x01"), "\"line\\nbreak\\r\\t\\u0001\""},
        {plat::Value("x\u2028y\u2029z"), "\"x\\u2028y\\u2029z\""},
        {plat::Value("</script><b>"), "\"<\\/script><b>\""},
        {plat::Value(1), "1"},
        {plat::Value(0), "0"},
        {plat::Value(-7), "-7"},
        {plat::Value(1.5), "1.5"},
        {plat::Value(true), "true"},
        {plat::Value(Json::nullValue), "\"null\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StreamPageScript::literal(c.value), c.literal) << c.literal;
    }
    // A number that is not finite is quoted, never written bare.
    const auto infinite = StreamPageScript::literal(plat::Value(std::numeric_limits<double>::infinity()));
    // Just the two quotes are checked; the text between them is left open.
    EXPECT_EQ(infinite.front(), '"');
    EXPECT_EQ(infinite.back(), '"');
}

TEST(StreamPageScript, StatementsPrecedeTheDetectionScript) {
    plat::Value variables(Json::objectValue);
    variables["ZK_LOCALE"] = "TW";
    variables["ZK_VIDEO_QUALITY_PREFERENCE"] = 1;
    // The statements follow the object's key order, which is sorted by name, with no line breaks
    // between them. Strings are quoted and numbers are not.
    EXPECT_EQ(StreamPageScript::injection(variables, "detect();"),
              "var ZK_LOCALE=\"TW\";var ZK_VIDEO_QUALITY_PREFERENCE=1;detect();");
    // No variables and an empty script give an empty string, with no stray semicolon.
    EXPECT_EQ(StreamPageScript::injection(plat::Value(Json::objectValue), ""), "");
}
