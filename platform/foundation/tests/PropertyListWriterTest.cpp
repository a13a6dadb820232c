// The property-list writer: what it writes reads back equal, plistutil reads it as the same
// property list, and a failed file write leaves the earlier file.

#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

plat::Value writerSample() {
    plat::Value value(Json::objectValue);
    // The key carries &, <, > and quotes, which the XML form has to escape and restore in a key as
    // well as in a value.
    value["/a/b <&> \"c\".pdf"] = "0000000a1";
    value["count"] = 42;
    // Too large for 32 bits, so a reader or writer that narrows integers would change it.
    value["big"] = Json::Int64(-9000000000);
    value["ratio"] = 0.5;
    value["on"] = true;
    value["off"] = false;
    // Appending to a member that does not exist yet turns it from null into an array.
    value["list"].append("x");
    value["list"].append(plat::Value(Json::objectValue));
    value["empty"] = "";
    return value;
}

}  // namespace

TEST(PropertyListWriter, ReadsBackEqualAndPlistutilAgrees) {
    TestHome home;
    const auto dir = home.path() / "plists";
    std::filesystem::create_directories(dir);
    const auto value = writerSample();
    EXPECT_EQ(plat::PropertyList::read(plat::PropertyList::write(value)), value);

    const auto file = dir / "sample.plist";
    ASSERT_TRUE(plat::PropertyList::writeFile(value, file));
    EXPECT_EQ(plat::PropertyList::readFile(file), value);
    // plistutil turns it into its binary form and back: the same list again.
    const auto binary = dir / "sample.bplist";
    // Exit code 0 is asserted because the next step reads the file this one makes.
    ASSERT_EQ(support::runProcess({"plistutil", "-i", file.string(), "-o", binary.string(), "-f", "bin"}).exitCode, 0);
    const auto again = dir / "again.plist";
    ASSERT_EQ(support::runProcess({"plistutil", "-i", binary.string(), "-o", again.string(), "-f", "xml"}).exitCode, 0);
    EXPECT_EQ(plat::PropertyList::readFile(again), value);
}

TEST(PropertyListWriter, AFailedFileWriteKeepsTheEarlierFile) {
    TestHome home;
    const auto dir = home.path() / "plists";
    std::filesystem::create_directories(dir);
    const auto file = dir / "kept.plist";
    plat::Value first(Json::objectValue);
    first["k"] = "1";
    ASSERT_TRUE(plat::PropertyList::writeFile(first, file));
    // The hook replaces the rename for the whole process, so it must be set back to nullptr before
    // other code writes files. With it in place, the new content never takes the name of the old
    // file.
    plat::files::setRenameForTesting([](const char*, const char*) { return -1; });
    plat::Value second(Json::objectValue);
    second["k"] = "2";
    EXPECT_FALSE(plat::PropertyList::writeFile(second, file));
    plat::files::setRenameForTesting(nullptr);
    EXPECT_EQ(plat::PropertyList::readFile(file), first);
    // One entry means that only kept.plist is left: the failed write also cleared away its
    // temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}
