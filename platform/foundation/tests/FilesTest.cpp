#include "platform/foundation/Files.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

// A file comes back byte for byte whatever its size, including files that report no length
// (/proc) and ones past the first buffer; what cannot be read as a file gives nothing.
TEST(Files, ReadsWholeFilesAndNothingElse) {
    TestHome home;
    std::string large;
    for (int i = 0; i < 300000; ++i) {
        large += char('a' + i * 7 % 26);
    }
    std::ofstream(home.path() / "large.bin", std::ios::binary) << large;
    std::ofstream(home.path() / "empty.bin", std::ios::binary);
    std::filesystem::create_directories(home.path() / "folder");

    auto read = [](const std::filesystem::path& path) -> std::string {
        auto bytes = plat::files::readFile(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
    };
    EXPECT_TRUE(read(home.path() / "large.bin") == large);
    EXPECT_EQ(read(home.path() / "empty.bin"), "");
    EXPECT_EQ(read(home.path() / "missing.bin"), "<none>");
    EXPECT_EQ(read(home.path() / "folder"), "<none>");
    const std::string status = read("/proc/self/status");
    EXPECT_NE(status.find("Name:"), std::string::npos);
    EXPECT_NE(status.find("VmRSS"), std::string::npos);
}
