// The stdio reader refuses to read what is not a regular file, and its complaints reach the
// engine's log only when that log is open.

#include "game3d/io/tests/EngineFiles.h"

#include <sstream>

namespace Hollo3D::testing {
namespace {

using FileReader = EngineFiles;

// Reads the whole file in binary, so the log is compared byte for byte. A file that cannot be
// opened gives an empty string.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(FileReader, RefusesMissingFilesAndDirectoriesAndLogsWhy) {
    const std::string missing = (folder() / "missing.txt").string();
    const std::string file = write("there.txt", "12345");
    CIOfile io;
    EXPECT_FALSE(io.FileOpen(missing.c_str(), "rb"));
    EXPECT_FALSE(CIOfile::GetLog().Printf("dropped")) << "the log is never opened";

    const std::string log = (folder() / "log.txt").string();
    ASSERT_TRUE(CIOfile::GetLog().FileOpen(log.c_str(), "w"));
    EXPECT_FALSE(io.FileOpen(missing.c_str(), "r"));
    // The directory and, below, the empty name are refused without a log line: the text expected
    // at the end has only the warning for the missing file and the error for the output path.
    EXPECT_FALSE(io.FileOpen(folder().c_str(), "r"));
    EXPECT_FALSE(io.FileOpen((folder() / "no/such/out.txt").c_str(), "w"));
    EXPECT_FALSE(io.FileOpen("", "r"));
    // One message is cut at 259 characters: 300 go in, 259 are found in the file.
    EXPECT_TRUE(CIOfile::GetLog().Printf("%s", std::string(300, 'z').c_str()));
    CIOfile::ResetLogForTesting();
    EXPECT_EQ(contents(log), "Warning: \"" + missing + "\" file not found.\n" + "Error: \"" +
                                 (folder() / "no/such/out.txt").string() + "\" file is unable to be opened!\n" +
                                 std::string(259, 'z'));

    ASSERT_TRUE(io.FileOpen(file.c_str(), "rb"));
    EXPECT_EQ(io.FileSize(), 5);
    EXPECT_EQ(io.FileGetC(), '1');
    // One byte has been read by now, so the size must be that of the whole file, not the 4 bytes
    // left.
    EXPECT_EQ(io.FileSize(), 5);
    EXPECT_EQ(io.FileTell(), 1) << "measuring keeps the position";
    EXPECT_EQ(io.FileClose(), 0);
    // A second close reports -1, and a closed reader has size 0 instead of failing.
    EXPECT_EQ(io.FileClose(), -1);
    EXPECT_EQ(io.FileSize(), 0);
}

}  // namespace
}  // namespace Hollo3D::testing
