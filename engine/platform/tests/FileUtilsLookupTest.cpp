// Short names resolve through the lookup dictionary, the search paths and the resolution folders
// inside the bundle; hits are cached, misses resolve to themselves.

#include "engine/platform/tests/ResourceFolder.h"
#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

namespace lumo2d::testing {
namespace {

using FileUtilsLookup = ResourceFolder;
using Paths = std::vector<std::string>;

// Resolves short file names against a temporary resource folder and reads files through the
// result. A name passes through the lookup dictionary, then each search path combined with each
// resolution folder, and the first existing file is cached. Tests create and delete files between
// lookups to tell a cached answer from a fresh one. A name that is not found comes back unchanged,
// so existence has to be asked separately.
TEST_F(FileUtilsLookup, TriesEverySearchPathWithEveryResolutionInOrderAndCachesTheHit) {
    files->setSearchPaths({"", "res"});
    files->setSearchResolutionsOrder({"hd", ""});
    // Search paths form the outer loop and resolutions the inner one. The resolution folder goes
    // directly before the file name, so "a/b.png" with "hd" becomes "a/hd/b.png".
    const Paths order = {"a/hd/b.png", "a/b.png", "res/a/hd/b.png", "res/a/b.png"};
    for (const auto& name : order) {
        write(name);
    }
    // Remove the candidates one by one from the front: the next one answers.
    for (const auto& name : order) {
        // The previous round left a cached path to a file that has since been removed; without the
        // purge it would be returned again.
        files->purgeCachedEntries();
        EXPECT_EQ(files->fullPathForFilename("a/b.png"), (resources() / name).string());
        EXPECT_TRUE(files->isFileExist("a/b.png"));
        std::filesystem::remove(resources() / name);
        EXPECT_EQ(files->fullPathForFilename("a/b.png"), (resources() / name).string()) << "answered from the cache";
    }
    files->purgeCachedEntries();
    EXPECT_EQ(files->fullPathForFilename("a/b.png"), "a/b.png");
    EXPECT_FALSE(files->isFileExist("a/b.png"));
}

TEST_F(FileUtilsLookup, MissesAreNotCachedAndAbsoluteNamesAskTheDisk) {
    // Asked before the file exists. A remembered miss would make the second lookup return the bare
    // name again.
    EXPECT_EQ(files->fullPathForFilename("late.png"), "late.png");
    std::string late = write("late.png");
    EXPECT_EQ(files->fullPathForFilename("late.png"), late);

    std::string absolute = write("abs.txt");
    EXPECT_EQ(files->fullPathForFilename(absolute), absolute);
    EXPECT_TRUE(files->isFileExist(absolute));
    std::filesystem::remove(absolute);
    EXPECT_FALSE(files->isFileExist(absolute));

    EXPECT_EQ(files->fullPathForFilename(""), "");
    EXPECT_FALSE(files->isAbsolutePath(""));
    EXPECT_TRUE(files->isAbsolutePath("/x"));
}

TEST_F(FileUtilsLookup, RelativeNamesResolveOnlyInsideTheBundle) {
    std::filesystem::create_directories(scratch());
    std::ofstream(scratch() / "outside.png") << "x";
    auto previous = std::filesystem::current_path();
    // The file asked for lies in this folder, so a lookup that fell back to the working directory
    // would find it.
    std::filesystem::current_path(scratch());  // never searched
    // Two ways a dictionary could lead out of the bundle: an absolute target and one that climbs
    // with "..".
    files->setFilenameLookupDictionary({{"renamed.png", Value((scratch() / "outside.png").string())},
                                        {"climbing.png", Value("../scratch/outside.png")}});
    for (const std::string name : {"outside.png", "../scratch/outside.png", "renamed.png", "climbing.png"}) {
        EXPECT_FALSE(files->isFileExist(name)) << name;
        EXPECT_TRUE(files->getDataFromFile(name).isNull()) << name;
    }
    // The working directory belongs to the whole process, so it is put back for the code that
    // follows.
    std::filesystem::current_path(previous);

    // An absolute search path keeps its own names inside it.
    std::filesystem::create_directories(scratch() / "inner");
    files->setSearchPaths({(scratch() / "inner").string()});
    // The file does exist one level above the search path, so the answer comes from the
    // confinement and not from a missing file.
    EXPECT_FALSE(files->isFileExist("../outside.png"));
    std::ofstream(scratch() / "inner" / "in.png") << "x";
    EXPECT_EQ(files->fullPathForFilename("in.png"), (scratch() / "inner" / "in.png").string());
}

TEST_F(FileUtilsLookup, SearchListsGetTrailingSlashesAndTheDefaults) {
    files->setSearchPaths({"res"});
    // The empty default entry is appended only when the list lacks one; a list that already has it
    // keeps it in place, as with {"", "hd"} below. The flag true on adding puts an entry in front.
    EXPECT_EQ(files->getSearchPaths(), (Paths{"res/", ""}));
    files->addSearchPath("/abs", true);
    EXPECT_EQ(files->getSearchPaths(), (Paths{"/abs/", "res/", ""}));

    files->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(files->getSearchResolutionsOrder(), (Paths{"hd/", ""}));
    files->setSearchResolutionsOrder({"", "hd"});
    EXPECT_EQ(files->getSearchResolutionsOrder(), (Paths{"", "hd/"}));
    files->addSearchResolutionsOrder("sd", true);
    EXPECT_EQ(files->getSearchResolutionsOrder(), (Paths{"sd/", "", "hd/"}));
}

TEST_F(FileUtilsLookup, LookupDictionaryOfVersionOneRenames) {
    std::string fresh = write("new.png");
    auto dictionary = [](int version) {
        return "<plist><dict><key>metadata</key><dict><key>version</key><integer>" + std::to_string(version) +
               "</integer></dict><key>filenames</key><dict><key>old.png</key><string>new.png</string></dict>"
               "</dict></plist>";
    };
    // Version 2 is tried first, while no renaming is loaded yet; after version 1 the old name
    // would resolve either way.
    write("v2.plist", dictionary(2));
    files->loadFilenameLookupDictionaryFromFile("v2.plist");
    EXPECT_EQ(files->fullPathForFilename("old.png"), "old.png");

    write("v1.plist", dictionary(1));
    files->loadFilenameLookupDictionaryFromFile("v1.plist");
    EXPECT_EQ(files->fullPathForFilename("old.png"), fresh);
}

TEST_F(FileUtilsLookup, WholeFileReads) {
    EXPECT_EQ(files->getStringFromFile("missing.txt"), "");
    EXPECT_TRUE(files->getDataFromFile("").isNull());
    write("empty.txt", "");
    // An empty file and a missing one give the same null data.
    EXPECT_TRUE(files->getDataFromFile("empty.txt").isNull());

    // The explicit length keeps the zero byte in the text. Reading as a string stops there and
    // gives "ab", while reading as data keeps all five bytes.
    write("text.txt", std::string("ab\0cd", 5));
    EXPECT_EQ(files->getStringFromFile("text.txt"), "ab");
    Data data = files->getDataFromFile("text.txt");
    ASSERT_EQ(data.getSize(), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), 5), std::string("ab\0cd", 5));

    ssize_t size = -1;
    unsigned char* bytes = files->getFileData("text.txt", "rb", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 5);
    // The buffer belongs to the caller, who releases it with free.
    std::free(bytes);

    // A folder opens but has no size to read.
    EXPECT_EQ(files->getFileData(resources().string(), "rb", &size), nullptr);
    // The failed read sets the size to 0, replacing the 5 left from the read before.
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(files->getDataFromFile(resources().string()).isNull());
}

TEST_F(FileUtilsLookup, RelativeFilesStayInTheirFolderTree) {
    std::string map = (resources() / "maps" / "level.tmx").string();
    EXPECT_EQ(files->fullPathFromRelativeFile("tiles.png", map), (resources() / "maps" / "tiles.png").string());
    // The ".." is joined on as it stands, not collapsed; only the depth is checked. From "maps"
    // one step up still lies in the resources, and two steps, as below, give an empty result.
    EXPECT_EQ(files->fullPathFromRelativeFile("../images/tiles.png", map),
              (resources() / "maps" / "../images/tiles.png").string());
    EXPECT_EQ(files->fullPathFromRelativeFile("../../secret", map), "");
    // This file sits directly in the writable folder, so a single step up already leaves it.
    EXPECT_EQ(files->fullPathFromRelativeFile("../x", files->getWritablePath() + "save.plist"), "");
    // For a relative base the depth is counted from its own start: "maps/../x" ends at level 0 and
    // passes, while "../../x" goes below it.
    EXPECT_EQ(files->fullPathFromRelativeFile("../x", "maps/level.tmx"), "maps/../x");
    EXPECT_EQ(files->fullPathFromRelativeFile("../../x", "maps/level.tmx"), "");
    EXPECT_EQ(files->getWritablePath(), plat::paths::documents().string() + "/");
}

}  // namespace
}  // namespace lumo2d::testing
