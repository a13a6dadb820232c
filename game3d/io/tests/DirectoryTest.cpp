// Path helpers and the engine's current directory.

#include "game3d/io/tests/EngineFiles.h"

namespace Hollo3D::testing {
namespace {

using Directory = EngineFiles;

// The last two cases use the paths from write: the file gives its folder and true, while the
// folder itself comes back uncut. In "/c.txt" the only separator is the first character, so
// nothing is cut. "a/b\c.txt" shows that both kinds of separator count.
TEST_F(Directory, GetDirectoryCutsAtTheLastSeparatorButTheFirst) {
    const std::string file = write("sub/c.txt", "x");
    const std::string folder = (this->folder() / "sub").string();
    struct Case {
        std::string path;
        std::string directory;
        bool exists;
    };
    const Case cases[] = {
        {"a/b/c.txt", "a/b", false}, {"/c.txt", "/c.txt", false}, {"a/b\\c.txt", "a/b", false},
        {"c.txt", "c.txt", false},   {file, folder, true},        {folder, folder, true},
    };
    for (const auto& c : cases) {
        // A leftover value shows that out is overwritten even when the call returns false.
        std::string out = "stale";
        EXPECT_EQ(CDirectory::GetDirectory(c.path.c_str(), out), c.exists) << c.path;
        EXPECT_EQ(out, c.directory) << c.path;
    }
}

// Anchored names ignore the current directory but still have their separators turned. ".y.png"
// starts with a dot but no separator follows, so it counts as relative. An empty current directory
// must not add a leading '/', which would make the name absolute.
TEST_F(Directory, FullnamesGoUnderTheCurrentDirectoryUnlessAnchored) {
    struct Case {
        const char* current;
        const char* name;
        bool forwardSlashes;
        std::string full;
    };
    const Case cases[] = {
        {"res/lay", "x/y.png", true, "res/lay/x/y.png"},
        {"res/lay", "x\\y.png", true, "res/lay/x/y.png"},
        {"res/lay", "x/y.png", false, "res\\lay\\x\\y.png"},
        {"res/lay", "/abs/y.png", true, "/abs/y.png"},
        {"res/lay", "\\abs\\y.png", true, "/abs/y.png"},
        {"res/lay", "./y.png", true, "./y.png"},
        {"res/lay", ".\\y.png", true, "./y.png"},
        {"res/lay", ".y.png", true, "res/lay/.y.png"},
        {"", "x/y.png", true, "x/y.png"},
        {"res", "", true, ""},
        {"res", nullptr, true, ""},
    };
    for (const auto& c : cases) {
        // Each case sets the shared directory itself, so the order of the cases does not matter.
        CDirectory::GetCurrent() = c.current;
        EXPECT_EQ(CDirectory::GetFullname(c.name, c.forwardSlashes), c.full) << (c.name ? c.name : "null");
    }
}

// Guards nest like a stack, each putting back what it found. The test does not create the named
// files, since the directory is cut from the text of the path.
TEST_F(Directory, AGuardRestoresTheCurrentDirectory) {
    CDirectory::GetCurrent() = "outer";
    {
        CDirectory guard("data/ui/menu.ui2");
        EXPECT_EQ(CDirectory::GetCurrent(), "data/ui");
        EXPECT_EQ(CDirectory::GetFullname("b.png"), "data/ui/b.png");
        {
            CDirectory inner("data/ui/deeper/x.ui2");
            // The inner path replaces the outer directory instead of being added under it.
            EXPECT_EQ(CDirectory::GetCurrent(), "data/ui/deeper");
        }
        EXPECT_EQ(CDirectory::GetCurrent(), "data/ui");
    }
    EXPECT_EQ(CDirectory::GetCurrent(), "outer");
}

TEST(DirectoryText, TrimsReplacesAndFindsExtensions) {
    struct Trim {
        std::string text;
        const char* prefix;
        bool trimmed;
        std::string rest;
    };
    const Trim trims[] = {
        {"data/ui/x.png", "data", true, "ui/x.png"},
        {"data\\ui", "data", true, "ui"},
        {"data", "data", true, ""},
        {"data/ui/x.png", "ui", false, "data/ui/x.png"},
        {"data/ui/x.png", nullptr, false, "data/ui/x.png"},
    };
    // Taken by value because TrimPrefixDir edits the text in place. The "ui" case fails because
    // that folder is not at the start.
    for (auto t : trims) {
        EXPECT_EQ(CDirectory::TrimPrefixDir(t.text, t.prefix), t.trimmed) << t.text;
        EXPECT_EQ(t.text, t.rest);
    }

    std::string path = "a/b/";
    EXPECT_TRUE(CDirectory::TrimPostfixDirSlash(path, '/'));
    // The first call removed the only trailing slash, so the second finds 'b' and changes nothing.
    EXPECT_FALSE(CDirectory::TrimPostfixDirSlash(path, '/'));
    EXPECT_EQ(path, "a/b");
    EXPECT_EQ(CDirectory::ReplaceChar(path, '/', '\\'), 1);
    // Replacing a character with itself counts as no replacement, although the text holds an 'a'.
    EXPECT_EQ(CDirectory::ReplaceChar(path, 'a', 'a'), 0);
    EXPECT_EQ(path, "a\\b");
    std::string mixed = "Data/UI.PNG";
    CDirectory::ToLower(mixed);
    EXPECT_EQ(mixed, "data/ui.png");
    // Only the part from the last dot counts, so ".v2" stays with the name.
    EXPECT_STREQ(CDirectory::GetExtension("menu.v2.ui2"), ".ui2");
    EXPECT_EQ(CDirectory::GetExtension("menu"), nullptr);
}

}  // namespace
}  // namespace Hollo3D::testing
