// Every built-in source, behind the preamble GL gets, passes the reference GLSL ES 1.00 compiler
// (glslangValidator reads a shader without #version as version 100).

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Shaders.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

// One row per built-in shader. The name becomes the stem of the temporary file and labels a
// failure, while the vertex flag picks both the precision preamble and the file extension.
struct Source {
    const char* name;
    const char* text;
    bool vertex;
};

TEST(ShaderSources, PassTheReferenceCompiler) {
    const std::vector<Source> sources = {
        {"positionTextureColorVert", positionTextureColorVert, true},
        {"positionTextureColorNoMVPVert", positionTextureColorNoMVPVert, true},
        {"positionColorVert", positionColorVert, true},
        {"positionTextureVert", positionTextureVert, true},
        {"positionUColorVert", positionUColorVert, true},
        {"positionColorLengthTextureVert", positionColorLengthTextureVert, true},
        {"position3DTextureVert", position3DTextureVert, true},
        {"skinPositionTextureVert", skinPositionTextureVert, true},
        {"positionTextureColorFrag", positionTextureColorFrag, false},
        {"positionTextureColorAlphaTestFrag", positionTextureColorAlphaTestFrag, false},
        {"positionColorFrag", positionColorFrag, false},
        {"positionTextureFrag", positionTextureFrag, false},
        {"positionTextureUColorFrag", positionTextureUColorFrag, false},
        {"positionTextureA8ColorFrag", positionTextureA8ColorFrag, false},
        {"positionColorLengthTextureFrag", positionColorLengthTextureFrag, false},
        {"labelDistanceFieldNormalFrag", labelDistanceFieldNormalFrag, false},
        {"labelDistanceFieldGlowFrag", labelDistanceFieldGlowFrag, false},
        {"labelNormalFrag", labelNormalFrag, false},
        {"labelOutlineFrag", labelOutlineFrag, false},
        {"position3DColorFrag", position3DColorFrag, false},
        {"position3DColorTextureFrag", position3DColorTextureFrag, false},
    };
    // The process id in the folder name keeps two test runs on one machine from overwriting or
    // deleting each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lumo2d-shaders-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);

    for (const Source& source : sources) {
        // glslangValidator picks the shader stage from the extension, so a vertex source must end
        // in .vert and a fragment source in .frag.
        const std::filesystem::path file = folder / (std::string(source.name) + (source.vertex ? ".vert" : ".frag"));
        // Precision goes first, then the shared uniforms, then the source, because GLSL needs a
        // declaration ahead of its use. The unnamed stream is destroyed at the end of this
        // statement, which flushes and closes the file before the validator opens it.
        std::ofstream(file) << (source.vertex ? GLProgram::VERTEX_PRECISION : GLProgram::FRAGMENT_PRECISION)
                            << GLProgram::SHADER_UNIFORMS << source.text;
        support::ProcessResult result = support::runProcess({"glslangValidator", file.string()});
        // EXPECT lets the loop go on after a failure, so one run reports each broken shader with
        // the compiler's own output, and the folder is still removed below.
        EXPECT_EQ(result.exitCode, 0) << source.name << "\n" << result.out << result.err;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lumo2d
