/*
 * Checks where the standard folders lie and that asking for one creates it. The first test walks a
 * table of folder functions under the test home; the second removes LUMORA_HOME to reach the
 * default taken from XDG_DATA_HOME.
 */
#include "platform/foundation/Paths.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Each folder sits at its place under the home and exists once asked for.
TEST(Paths, FoldersLiveUnderTheHomeAndAreMade) {
    TestHome home;
    struct Case {
        std::filesystem::path (*folder)();
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {plat::paths::documents, home.path() / "Documents"},
        {plat::paths::applicationSupport, home.path() / "Library" / "Application Support"},
        {plat::paths::caches, home.path() / "Library" / "Caches"},
        {plat::paths::temporary, home.path() / "tmp"},
        {plat::paths::preferences, home.path() / "Library" / "Preferences"},
    };
    for (const auto& c : cases) {
        // Looked at before the call, so the folder is known to come from it. Library already
        // exists by the third case, but its Caches folder does not.
        EXPECT_FALSE(std::filesystem::exists(c.expected)) << c.expected;
        EXPECT_EQ(c.folder(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << c.expected;
    }
}

// Without LUMORA_HOME the home is $XDG_DATA_HOME/lumora.
TEST(Paths, HomeDefaultsToXdgDataHome) {
    TestHome home;
    const char* previous = std::getenv("XDG_DATA_HOME");
    std::string saved = previous ? previous : "";
    unsetenv("LUMORA_HOME");
    setenv("XDG_DATA_HOME", (home.path() / "xdg").c_str(), 1);

    EXPECT_EQ(plat::paths::documents(), home.path() / "xdg" / "lumora" / "Documents");

    // A null pointer means the variable was unset, which differs from empty, so it is removed
    // again.
    if (previous) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}
