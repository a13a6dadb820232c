// Zip entries read through minizip: the exact bytes unzip prints, case-sensitive names, and
// nothing at all when the stored or deflated data fails its checksum.

#include "engine/platform/tests/ResourceFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace lumo2d::testing {
namespace {

using FileUtilsZip = ResourceFolder;

// Binary mode keeps the archive byte for byte, which matters because the tests below patch it and
// write it back.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives an entry's bytes as a string, or "<null>" when the reader returns no buffer, so a refused
// entry cannot be mistaken for an empty one. The size starts at -1 so that the check for 0 proves
// the call sets it on failure too.
std::string entry(FileUtils* files, const std::string& zip, const std::string& name) {
    ssize_t size = -1;
    unsigned char* bytes = files->getFileDataFromZip(zip, name, &size);
    if (bytes == nullptr) {
        EXPECT_EQ(size, 0);
        return "<null>";
    }
    // The length comes from the size and not from a terminator, so zero bytes in an entry would be
    // kept.
    std::string text(reinterpret_cast<char*>(bytes), static_cast<size_t>(size));
    // The caller owns the buffer and has to release it with free(), after the copy.
    std::free(bytes);
    return text;
}

TEST_F(FileUtilsZip, ReadsEntriesAsUnzipDoes) {
    std::filesystem::create_directories(scratch() / "Dir");
    std::string body;
    for (int i = 0; i < 2000; ++i) {
        // Scatters the numbers so that neighbouring lines differ: i = 1 gives 919 and i = 2 gives
        // 15838 % 1000 = 838.
        body += "line " + std::to_string(i * 7919 % 1000) + "\n";
    }
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before zip starts.
    std::ofstream(scratch() / "Dir" / "File.txt") << body;
    std::string zip = (scratch() / "a.zip").string();
    // The folder is passed as $0 and not pasted into the command, so its characters need no
    // escaping. Changing into it first makes the entry names relative, as in "Dir/File.txt".
    auto made = support::runProcess({"sh", "-c", "cd \"$0\" && zip -q -r a.zip Dir", scratch().string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;

    EXPECT_EQ(entry(files, zip, "Dir/File.txt"), run({"unzip", "-p", zip, "Dir/File.txt"}).out);
    EXPECT_EQ(entry(files, zip, "dir/file.txt"), "<null>");
    EXPECT_EQ(entry(files, zip, "Dir/Other.txt"), "<null>");
    EXPECT_EQ(entry(files, "", "Dir/File.txt"), "<null>");
    EXPECT_EQ(entry(files, (scratch() / "missing.zip").string(), "Dir/File.txt"), "<null>");
}

TEST_F(FileUtilsZip, AStoredEntryWithAFlippedByteGivesNull) {
    std::filesystem::create_directories(scratch());
    const std::string content = "stored without compression, checked by its CRC";
    std::ofstream(scratch() / "plain.txt") << content;
    std::string zip = (scratch() / "stored.zip").string();
    // -0 stores without compressing, so the text stands in the archive as it is and can be found
    // below.
    auto made = support::runProcess({"sh", "-c", "cd \"$0\" && zip -q -0 stored.zip plain.txt", scratch().string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(entry(files, zip, "plain.txt"), content);

    std::string archive = readAll(zip);
    auto at = archive.find(content);
    ASSERT_NE(at, std::string::npos);
    // Turns the "r" of "stored" into "s". The length is unchanged, so every offset in the archive
    // still holds and only the checksum disagrees.
    archive[at + 3] ^= 0x01;
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << archive;
    EXPECT_EQ(entry(files, zip, "plain.txt"), "<null>");
}

// A deflated entry is inflated whole and still checked against the CRC the archive records.
TEST_F(FileUtilsZip, ADeflatedEntryWhoseChecksumDiffersGivesNull) {
    std::filesystem::create_directories(scratch());
    std::ofstream(scratch() / "deflated.txt") << std::string(5000, 'a') + "end";
    std::string zip = (scratch() / "deflated.zip").string();
    auto made =
        support::runProcess({"sh", "-c", "cd \"$0\" && zip -q -9 deflated.zip deflated.txt", scratch().string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // The untouched archive has to read first; otherwise the null at the end could have another
    // cause.
    EXPECT_EQ(entry(files, zip, "deflated.txt"), std::string(5000, 'a') + "end");

    std::string archive = readAll(zip);
    // The checksum is recorded twice, 14 bytes into the local header and 16 into the central one.
    // Both copies get the same flipped bit so that they still agree with each other, and only the
    // inflated data can show the difference.
    for (const char* header : {"PK\x03\x04", "PK\x01\x02"}) {  // local and central headers
        auto at = archive.find(header);
        ASSERT_NE(at, std::string::npos);
        archive[at + (header[2] == 3 ? 14 : 16)] ^= 0x01;  // first byte of the CRC
    }
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << archive;
    EXPECT_EQ(entry(files, zip, "deflated.txt"), "<null>");
}

}  // namespace
}  // namespace lumo2d::testing
