// The test scene's resource files are what scripts/make-test-scene.sh draws, byte for byte.

#include "platform/foundation/Bundle.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Hollo3D {
namespace {

// A file that does not open records a failure but does not stop the test, and comes back as an
// empty string. Binary mode keeps newline translation from changing the bytes.
std::string sceneFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TestSceneScript, RemakesTheCommittedFilesByteForByte) {
    TestHome home;
    const std::filesystem::path resources = plat::Bundle::main().bundlePath();
    const std::filesystem::path script = resources.parent_path() / "scripts" / "make-test-scene.sh";
    // The script draws into the test home, so the resources it is compared with are not
    // overwritten.
    const std::filesystem::path made = home.path() / "data_test";
    const support::ProcessResult run = support::runProcess({"bash", script.string(), made.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* name : {"land.pvr", "test/Grasshopper.png", "cubemap/Sorsele_256_565.pvr"}) {
        const std::string committed = sceneFileBytes(resources / "res_tavro" / "data_test" / name);
        // Two empty results would compare equal, so emptiness is checked first.
        EXPECT_FALSE(committed.empty()) << name;
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
        EXPECT_TRUE(sceneFileBytes(made / name) == committed) << name << " differs";
    }
}

}  // namespace
}  // namespace Hollo3D
