// Every program the render engine builds, in each of its define combinations, passes the GLSL ES
// reference compiler: both stages compile as GLSL ES 1.00 (the files carry no #version) and link.

#include "game3d/render/tests/EnginePrograms.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Hollo3D {
namespace {

TEST(ShaderFiles, EveryEngineProgramPassesTheReferenceCompiler) {
    TestHome home;
    for (const testing::EngineProgram& program : testing::EnginePrograms()) {
        SCOPED_TRACE(program.name);
        const auto vertex = home.path() / (program.name + ".vert");
        const auto fragment = home.path() / (program.name + ".frag");
        std::ofstream(vertex, std::ios::binary) << program.vertex;
        std::ofstream(fragment, std::ios::binary) << program.fragment;
        EXPECT_EQ(program.vertex.find("#version"), std::string::npos);
        const support::ProcessResult checked =
            support::runProcess({"glslangValidator", "-l", vertex.string(), fragment.string()});
        EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
    }
}

}  // namespace
}  // namespace Hollo3D
