// The README's Settings section names every key the program reads.

#include "platform/foundation/SettingKeys.h"
#include "tests/support/BuildData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

// The text from "## Settings" to the next heading of that level.
std::string settingsSection(const std::string& readme) {
    // The newlines on both sides make the heading fill its line, so "### Settings" or "## Settings
    // file" does not match.
    const auto start = readme.find("\n## Settings\n");
    if (start == std::string::npos) {
        return {};
    }
    // Searching from start would find this same heading again, hence the + 1. Deeper headings such
    // as "### " stay inside the section, since a space must follow the second #.
    const auto end = readme.find("\n## ", start + 1);
    return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

TEST(SettingKeys, TheReadmeNamesEveryKeyTheProgramReads) {
    const char* bundle = std::getenv("LUMORA_BUNDLE");
    ASSERT_TRUE(bundle);
    const auto readme = support::readFileBytes(std::filesystem::path(bundle).parent_path() / "README.md");
    const auto section = settingsSection(readme);
    ASSERT_FALSE(section.empty()) << "no Settings section in README.md";

    std::set<std::string_view> seen;
    for (const auto& key : plat::SettingKeys::all) {
        // insert reports false in second when the name is already in the set.
        EXPECT_TRUE(seen.insert(key.name()).second) << "listed twice: " << key.name();
        // The backticks keep a key from passing merely because its name is part of a longer one.
        EXPECT_NE(section.find("`" + std::string(key.name()) + "`"), std::string::npos)
            << "README.md's Settings section does not name `" << key.name() << "`";
    }
}
