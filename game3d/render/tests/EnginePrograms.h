/*
 * Gives the tests a table of complete shader sources, each paired with a factory for its program
 * object. EnginePrograms() reads the files, puts the define lines in front and fills the rows; a
 * program is built only when a caller runs a row's make and passes the texts to Create. The lit
 * rows share one vertex and one fragment text and differ by their defines and class, while the
 * plain rows name their own files. A file that cannot be opened throws, so a caller does not get a
 * partial table.
 */
#pragma once
// The engine's programs as the render engine builds them: the shader files under the bundle's
// "res_tavro/shader/", the define lines put in front (each one in front of those before it), and
// the program class each is made into.

#include "game3d/render/CProgram.h"
#include "game3d/render/CProgramEye.h"
#include "game3d/render/CProgramLighting.h"
#include "game3d/render/CProgramShadowCSM.h"
#include "game3d/render/CProgramShadowmap.h"
#include "game3d/render/CProgramWater.h"
#include "platform/foundation/Bundle.h"

#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Hollo3D::testing {

// One row of the table. The texts already contain their defines, and make returns a new object on
// each call, so one row can serve several programs.
struct EngineProgram {
    std::string name;
    std::string vertex;
    std::string fragment;
    std::function<std::unique_ptr<CProgram>()> make;
    bool lighting;  // skinning and lighting uniforms
};

// Reads the bytes as stored. Throwing here names the missing path; an empty text would only show
// up later, as a shader that fails to build.
inline std::string ShaderFile(const std::string& name) {
    const auto path = plat::Bundle::main().bundlePath() / "res_tavro" / "shader" / name;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("no shader file " + path.string());
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// "#define NAME \n" lines in front of the text, the last named foremost.
inline std::string WithDefines(std::initializer_list<const char*> names, std::string text) {
    // For {"ENABLE_SHADOW_MAP", "ENABLE_PCF"} the result starts with the ENABLE_PCF line, then the
    // ENABLE_SHADOW_MAP line, then the text. An empty list returns the text unchanged.
    for (const char* name : names) {
        text = std::string("#define ") + name + " \n" + text;
    }
    return text;
}

// T must derive from CProgram and need no constructor arguments; the pointer to T converts to the
// base pointer on return.
template <typename T>
std::function<std::unique_ptr<CProgram>()> MakeProgram() {
    return [] { return std::make_unique<T>(); };
}

inline std::vector<EngineProgram> EnginePrograms() {
    // The two vertex files become one shader, so a define put in front reaches both.
    const std::string lightingVertex = ShaderFile("Skinning.es2.vert") + ShaderFile("TexturedLighting.es2.vert");
    const std::string lightingFragment = ShaderFile("TexturedLighting.es2.frag");
    // WithDefines takes its text by value, so each row starts from the bare shared text and not
    // from one that already carries another row's defines.
    auto lit = [&](std::string name, std::initializer_list<const char*> vertexDefines,
                   std::initializer_list<const char*> fragmentDefines,
                   std::function<std::unique_ptr<CProgram>()> make) {
        return EngineProgram{std::move(name), WithDefines(vertexDefines, lightingVertex),
                             WithDefines(fragmentDefines, lightingFragment), std::move(make), true};
    };
    // The false at the end tells the link test to expect no bone uniforms or bone attributes.
    auto plain = [](std::string name, std::string vertex, std::string fragment,
                    std::function<std::unique_ptr<CProgram>()> make) {
        return EngineProgram{std::move(name), std::move(vertex), std::move(fragment), std::move(make), false};
    };
    // In the lit rows the fragment list repeats each vertex define and adds ENABLE_CARTOON or
    // ENABLE_PCF where wanted. Keep the two lists in step: a varying the fragment stage reads must
    // be declared by the vertex stage, or the link fails. The braced list copies its rows into the
    // vector, so EngineProgram has to stay copyable.
    return {
        plain("Simple", ShaderFile("Simple.es2.vert"), ShaderFile("Simple.es2.frag"), MakeProgram<CProgram>()),
        plain("Rect", ShaderFile("Rect.es2.vert"), ShaderFile("Rect.es2.frag"), MakeProgram<CProgram>()),
        plain("Skybox", ShaderFile("Skybox.es2.vert"), ShaderFile("Skybox.es2.frag"), MakeProgram<CProgram>()),
        plain("ReflectSkybox", WithDefines({"ENABLE_REFLECT_SKYBOX"}, ShaderFile("Skybox.es2.vert")),
              ShaderFile("Skybox.es2.frag"), MakeProgram<CProgramEye>()),
        plain("Mirror", ShaderFile("Mirror.es2.vert"), ShaderFile("Mirror.es2.frag"), MakeProgram<CProgram>()),
        plain("Water", ShaderFile("Water.es2.vert"), ShaderFile("Water.es2.frag"), MakeProgram<CProgramWater>()),
        plain("WaterSpecular", ShaderFile("Water.es2.vert"),
              WithDefines({"ENABLE_WATER_SPECULAR"}, ShaderFile("Water.es2.frag")), MakeProgram<CProgramWater>()),
        lit("Lighting", {}, {}, MakeProgram<CProgramLighting>()),
        lit("PixelLighting", {"ENABLE_PIXEL_LIGHTING"}, {"ENABLE_PIXEL_LIGHTING"}, MakeProgram<CProgramLighting>()),
        lit("Cartoon", {"ENABLE_PIXEL_LIGHTING"}, {"ENABLE_PIXEL_LIGHTING", "ENABLE_CARTOON"},
            MakeProgram<CProgramLighting>()),
        lit("Fog", {"ENABLE_FOG"}, {"ENABLE_FOG"}, MakeProgram<CProgramLighting>()),
        lit("ShadowMap", {"ENABLE_SHADOW_MAP"}, {"ENABLE_SHADOW_MAP"}, MakeProgram<CProgramShadowmap>()),
        lit("ShadowMapPCF", {"ENABLE_SHADOW_MAP"}, {"ENABLE_SHADOW_MAP", "ENABLE_PCF"},
            MakeProgram<CProgramShadowmap>()),
        lit("Cascades", {"ENABLE_SHADOW_CSM"}, {"ENABLE_SHADOW_CSM"}, MakeProgram<CProgramShadowCSM>()),
        lit("CascadesPCF", {"ENABLE_SHADOW_CSM"}, {"ENABLE_SHADOW_CSM", "ENABLE_PCF"},
            MakeProgram<CProgramShadowCSM>()),
        // Shadows built while cartoon lighting is on.
        lit("CartoonShadowMapPCF", {"ENABLE_PIXEL_LIGHTING", "ENABLE_SHADOW_MAP"},
            {"ENABLE_PIXEL_LIGHTING", "ENABLE_CARTOON", "ENABLE_SHADOW_MAP", "ENABLE_PCF"},
            MakeProgram<CProgramShadowmap>()),
        lit("CartoonCascadesPCF", {"ENABLE_PIXEL_LIGHTING", "ENABLE_SHADOW_CSM"},
            {"ENABLE_PIXEL_LIGHTING", "ENABLE_CARTOON", "ENABLE_SHADOW_CSM", "ENABLE_PCF"},
            MakeProgram<CProgramShadowCSM>()),
    };
}

}  // namespace Hollo3D::testing
