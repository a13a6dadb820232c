#include "platform/foundation/DirectoryEnumerator.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A tree with what the walk treats apart: hidden entries, packages, links and nested folders.
fs::path makeWalkTree(const fs::path& root) {
    for (const char* folder : {"sub/deep", ".secret", "Deck.key", "Old.Bundle", "plain.d"}) {
        fs::create_directories(root / folder);
    }
    for (const char* file : {"top.pdf", "sub/mid.txt", "sub/deep/a.pdf", ".hidden.pdf", ".secret/b.pdf",
                             "Deck.key/index.pdf", "Old.Bundle/x", "plain.d/c"}) {
        std::ofstream(root / file) << file;
    }
    fs::create_symlink(root / "top.pdf", root / "link.pdf");
    fs::create_symlink(root / "sub", root / "linkdir");
    return root;
}

std::vector<std::string> walk(const fs::path& root, unsigned options,
                              plat::DirectoryEnumerator::ErrorHandler handler = nullptr) {
    plat::DirectoryEnumerator enumerator(root, options, std::move(handler));
    std::vector<std::string> entries;
    while (auto entry = enumerator.nextObject()) {
        entries.push_back(entry->lexically_relative(root).string());
    }
    return entries;
}

std::vector<std::string> sorted(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    return items;
}

size_t indexOf(const std::vector<std::string>& items, const std::string& item) {
    return static_cast<size_t>(std::find(items.begin(), items.end(), item) - items.begin());
}

constexpr unsigned kSkipHiddenAndPackages =
    plat::DirectoryEnumerationSkipsHiddenFiles | plat::DirectoryEnumerationSkipsPackageDescendants;

}  // namespace

// Hidden files and folders are left out (and not entered), packages are listed but not entered
// whatever the case of their extension, links are listed and never followed, and a folder comes
// before what it holds.
TEST(DirectoryEnumerator, SkipsHiddenEntriesAndPackageContentsAndNeverFollowsLinks) {
    TestHome home;
    const auto root = makeWalkTree(home.path() / "tree");

    const auto entries = walk(root, kSkipHiddenAndPackages);
    EXPECT_EQ(sorted(entries), sorted({"top.pdf", "sub", "sub/mid.txt", "sub/deep", "sub/deep/a.pdf", "Deck.key",
                                       "Old.Bundle", "plain.d", "plain.d/c", "link.pdf", "linkdir"}));
    EXPECT_LT(indexOf(entries, "sub"), indexOf(entries, "sub/deep"));
    EXPECT_LT(indexOf(entries, "sub/deep"), indexOf(entries, "sub/deep/a.pdf"));

    const auto everything = walk(root, 0);
    EXPECT_EQ(everything.size(), entries.size() + 5);  // .hidden.pdf, .secret and its file, two package files
    for (const char* entry : {".hidden.pdf", ".secret/b.pdf", "Deck.key/index.pdf", "Old.Bundle/x"}) {
        EXPECT_NE(indexOf(everything, entry), everything.size()) << entry;
    }
}

TEST(DirectoryEnumerator, RegularFilesArePlainFilesOnly) {
    TestHome home;
    const auto root = makeWalkTree(home.path() / "tree");
    struct Case {
        const char* entry;
        std::optional<bool> regular;
    };
    for (const Case& c : {Case{"top.pdf", true}, Case{"sub", false}, Case{"Deck.key", false}, Case{"link.pdf", false},
                          Case{"linkdir", false}, Case{"gone.pdf", std::nullopt}}) {
        EXPECT_EQ(plat::isRegularFile(root / c.entry), c.regular) << c.entry;
    }
    EXPECT_TRUE(plat::DirectoryEnumerator::isPackageName("Slides.KEY"));
    EXPECT_FALSE(plat::DirectoryEnumerator::isPackageName(".key"));
    EXPECT_FALSE(plat::DirectoryEnumerator::isPackageName("keynote"));
}

// A folder that goes away between being listed and being entered is handed to the error handler;
// the walk goes on past it when the handler says so, and stops when it does not.
TEST(DirectoryEnumerator, AnUnreadableEntryGoesToTheErrorHandler) {
    TestHome home;
    const auto root = home.path() / "tree";
    for (const char* folder : {"a", "b", "c"}) {
        fs::create_directories(root / folder);
        std::ofstream(root / folder / "file") << folder;
    }
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn);
        std::vector<std::pair<fs::path, int>> errors;
        plat::DirectoryEnumerator enumerator(root, kSkipHiddenAndPackages,
                                             [&](const fs::path& path, std::error_code e) {
                                                 errors.emplace_back(path, e.value());
                                                 return goOn;
                                             });
        std::vector<fs::path> entries;
        fs::path removed;
        while (auto entry = enumerator.nextObject()) {
            entries.push_back(*entry);
            if (removed.empty() && entry->filename() != "file") {
                removed = *entry;
                fs::remove_all(removed);
            }
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].first, removed);
        EXPECT_EQ(errors[0].second, ENOENT);
        EXPECT_EQ(entries.size(), goOn ? 5u : 1u);  // the other two folders and their files
        fs::create_directories(removed);
        std::ofstream(removed / "file") << "again";
    }

    std::vector<fs::path> errors;
    EXPECT_TRUE(walk(home.path() / "missing", kSkipHiddenAndPackages, [&](const fs::path& path, std::error_code) {
                    errors.push_back(path);
                    return true;
                }).empty());
    EXPECT_EQ(errors, std::vector<fs::path>{home.path() / "missing"});
}
