/*
 * Checks how .strings text is parsed into a map and how a lookup picks a table by language and
 * name, returning the key itself when there is no entry. The lookup test builds a bundle with a
 * single language folder under the test home and points LUMORA_BUNDLE at it. That variable, the
 * bundle and the pinned language are shared by the whole process.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/StringsFile.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

plat::Data bytes(const std::string& text) {
    return plat::Data(text.begin(), text.end());
}

}  // namespace

TEST(Localized, StringsFileEntriesCommentsAndEscapes) {
    // The leading EF BB BF is a UTF-8 byte order mark, which must not stop the parse. The second
    // entry has no spaces around "=", and \U00e9 becomes the two bytes C3 A9.
    auto table =
        plat::StringsFile::parse(bytes("\xEF\xBB\xBF/* header */\n"
                                       "\"OK\" = \"\xe7\xa2\xba\xe5\xae\x9a\";\n"
                                       "// line comment\n"
                                       "\"Say \\\"hi\\\"\"=\"a\\nb\\t\\\\ \\U00e9\";\n"));
    ASSERT_TRUE(table);
    EXPECT_EQ(*table, (std::map<std::string, std::string>{{"OK", "\xe7\xa2\xba\xe5\xae\x9a"},
                                                          {"Say \"hi\"", "a\nb\t\\ \xc3\xa9"}}));
    // Missing semicolon, missing "=", open string, open comment, unquoted key, and a \U escape
    // with two digits where the good one has four.
    for (const char* bad :
         {"\"a\" = \"b\"", "\"a\" \"b\";", "\"a\" = \"b", "/* open", "x = \"b\";", "\"a\" = \"\\U12\";"}) {
        EXPECT_FALSE(plat::StringsFile::parse(bytes(bad))) << bad;
    }
}

// Texts are looked up in the table of the device's language and come back unchanged without one.
TEST(Localized, LooksUpTheLanguageTable) {
    TestHome home;
    auto root = home.path() / "bundle";
    std::filesystem::create_directories(root / "zh.lproj");
    ASSERT_TRUE(plat::files::writeFileAtomically(root / "zh.lproj" / "Localizable.strings",
                                                 std::string("\"Error\" = \"\xe9\x8c\xaf\xe8\xaa\xa4\";\n")));
    // Both tables hold the key "Error" with different texts, so the result shows which table was
    // read.
    ASSERT_TRUE(plat::files::writeFileAtomically(root / "zh.lproj" / "Client.strings",
                                                 std::string("\"Error\" = \"Fehler\";\n")));
    const char* previous = std::getenv("LUMORA_BUNDLE");
    // Copied because a later setenv may invalidate the pointer getenv returned.
    std::string saved = previous ? previous : "";
    setenv("LUMORA_BUNDLE", root.c_str(), 1);
    plat::Bundle::resetForTesting();

    plat::DeviceInfo::shared().pinLanguage("zh");
    EXPECT_EQ(plat::localized("Error"), "\xe9\x8c\xaf\xe8\xaa\xa4");
    EXPECT_EQ(plat::localized("Disconnected by device"), "Disconnected by device");
    EXPECT_EQ(plat::localized("Error", "Client"), "Fehler");  // a named table
    EXPECT_EQ(plat::localized("Error", "Missing"), "Error");
    // There is no fr.lproj, and the lookup does not borrow the zh text.
    plat::DeviceInfo::shared().pinLanguage("fr");
    EXPECT_EQ(plat::localized("Error"), "Error");

    setenv("LUMORA_BUNDLE", saved.c_str(), 1);
    plat::Bundle::resetForTesting();
}
