// Pack lookup: full names without the pack's prefix, matched exactly; whatever the pack does not
// hold comes from disk.

#include "game3d/io/CPackTar.h"
#include "game3d/io/tests/EngineFiles.h"

namespace Hollo3D::testing {
namespace {

using PackTar = EngineFiles;

std::unique_ptr<CIOmemory> archive(const std::string& bytes) {
    auto reader = std::make_unique<CIOmemory>();
    fill(*reader, bytes);
    return reader;
}

// Rewinds first, so the result does not depend on where loading left the position. The reader ends
// up at its end.
std::string loaded(CIOmemory& io) {
    std::string bytes(static_cast<size_t>(io.FileSize()), '\0');
    io.FileRewind();
    io.FileRead(bytes.data(), 1, bytes.size());
    return bytes;
}

TEST_F(PackTar, FindsFullNamesWithoutThePrefixExactly) {
    CPackTar pack(archive("AAAABBB"), "data");
    // The names are added out of order and one of them twice, so the lookup may rely neither on
    // sorted input nor on unique names. Offset 0 tells the first "ui/a.png" from the second, which
    // has offset 4.
    pack.AddEntry("ui/b.png", 4, 3);
    pack.AddEntry("ui/a.png", 0, 4);
    pack.AddEntry("ui/a.png", 4, 3);
    ASSERT_NE(pack.Find("data/ui/a.png"), nullptr);
    EXPECT_EQ(pack.Find("data/ui/a.png")->offset, 0u) << "the first entry of the name";
    // Backslashes count as slashes, so both spellings give the same entry; letter case, tested
    // next, does matter.
    EXPECT_EQ(pack.Find("data\\ui\\a.png"), pack.Find("data/ui/a.png"));
    EXPECT_EQ(pack.Find("data/ui/A.png"), nullptr);
    EXPECT_EQ(pack.Find(nullptr), nullptr);

    const tagHeaderFile* full = pack.Find("data/ui/a.png");
    CDirectory::GetCurrent() = "data/ui";
    EXPECT_EQ(pack.Find("a.png"), full) << "made full under the current directory";

    CPackTar closed(nullptr, "data");
    closed.AddEntry("ui/a.png", 0, 4);
    EXPECT_EQ(closed.Find("data/ui/a.png"), nullptr) << "no archive, no entries";
}

TEST_F(PackTar, LoadsMembersAndFallsBackToDisk) {
    // The current directory is also the pack's prefix. "a.txt" therefore becomes a full path that
    // the pack can strip back to its own entry name, while the same path exists on disk.
    CDirectory::GetCurrent() = folder().string();
    write("a.txt", "from disk");
    write("empty.txt", "disk, not the archive");
    write("other.txt", "other from disk");

    CPackTar pack(archive("AAAABBBCC"), folder().string().c_str());
    // Bytes 4 to 6 are "BBB". The result of 3 shows that the pack wins over the 9-byte file of the
    // same name.
    pack.AddEntry("a.txt", 4, 3);
    pack.AddEntry("empty.txt", 0, 0);
    pack.AddEntry("long.txt", 7, 100);
    // This entry starts beyond the 9 bytes of the archive and has no file on disk, so the load
    // answers 0 and leaves the reader closed.
    pack.AddEntry("far.txt", 50, 1);

    CIOmemory io;
    EXPECT_EQ(io.LoadFile("a.txt", &pack), 3);
    EXPECT_EQ(loaded(io), "BBB");
    EXPECT_EQ(io.LoadFile("other.txt", &pack), 15);
    EXPECT_EQ(loaded(io), "other from disk");
    // LoadFromReader takes size 0 as the whole reader, which here would give 9 bytes. The 21 bytes
    // are the length of the text on disk.
    EXPECT_EQ(io.LoadFile("empty.txt", &pack), 21) << "an empty member never reads the whole archive";
    EXPECT_EQ(io.LoadFile("long.txt", &pack), 2) << "a member past the archive's end reads what is there";
    EXPECT_EQ(loaded(io), "CC");
    EXPECT_EQ(io.LoadFile("far.txt", &pack), 0);
    EXPECT_FALSE(io.IsOpen());

    CPackTar empty(archive("AAAA"), "");
    EXPECT_EQ(io.LoadFile("a.txt", &empty), 9);
    EXPECT_EQ(loaded(io), "from disk");
    EXPECT_EQ(io.LoadFile("a.txt"), 9);
    EXPECT_EQ(io.LoadFile("missing.txt", &pack), 0);
}

}  // namespace
}  // namespace Hollo3D::testing
