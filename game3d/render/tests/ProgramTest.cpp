// Programs on the recording GL: linking binds the six attributes and looks up the standard names;
// the matrices, eye, light, material, fog, shadow and water values reach their uniforms; a shader
// that fails ends the process with its log.

#include "game3d/core/CAppEngine.h"
#include "game3d/core/CMaterial.h"
#include "game3d/core/CTexture.h"
#include "game3d/render/CProgram.h"
#include "game3d/render/CProgramEye.h"
#include "game3d/render/CProgramLighting.h"
#include "game3d/render/CProgramShadowCSM.h"
#include "game3d/render/CProgramShadowmap.h"
#include "game3d/render/CProgramWater.h"
#include "game3d/scene/CEffectWater.h"
#include "game3d/scene/CLight.h"
#include "game3d/scene/CProjection.h"
#include "tests/support/graphics/RecordingGL.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace Hollo3D {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::Pointwise;

// Each test gets its own fixture and so its own recorder, which is why GL names can be written out
// as constants: the first program made takes shaders 0x1 and 0x2 and program 0x3.
class ProgramTest : public ::testing::Test {
protected:
    ~ProgramTest() override {
        // The destructor body runs while the member gl is still alive, so GL calls made by this
        // delete have a recorder to go to. Tests that never make the white texture delete null,
        // which does nothing.
        delete CAppEngine::m_pTexWhite;
        // The pointer is static and outlives the test, so it must not be left dangling for the
        // next one.
        CAppEngine::m_pTexWhite = nullptr;
    }

    // The uniforms every program made from now on reports, at these locations.
    void declare(const std::vector<std::pair<std::string, GLint>>& uniforms) {
        // Names are looked up in Create, so declare must run before it. The type is vec4 whatever
        // the shader would use, since the tests depend on the name and location alone.
        for (const auto& [name, location] : uniforms) {
            gl.addUniform(name, GL_FLOAT_VEC4, location);
        }
    }

    std::vector<float> values(GLint location) const { return gl.uniformValues(location); }

    // The uploaded matrix `index` of an array applied to a point.
    Vector4 apply(GLint location, int index, const Vector4& point) const {
        // Floats arrive column by column: float i of a matrix goes to column i / 4, row i % 4, so
        // i = 13 is the y translation. Matrix 1 of an array starts at float 16, and at() throws if
        // the upload was shorter than that.
        const std::vector<float> all = gl.uniformValues(location);
        Matrix4 matrix(1.0f);
        for (int i = 0; i < 16; ++i) {
            matrix[i / 4][i % 4] = all.at(static_cast<size_t>(16 * index + i));
        }
        return matrix * point;
    }

    // Declared in the fixture so it exists before a test body creates a program and outlives the
    // programs local to that body.
    support::RecordingGL gl;
};

::testing::Matcher<std::vector<float>> near(std::vector<float> expected) {
    // Pointwise also compares lengths, so near({0, 0, 10}) fails on a four-float upload as well as
    // on wrong numbers.
    return Pointwise(FloatNear(1e-5f), std::move(expected));
}

std::string bindTexture(uint32_t name) {
    // The longest result, with an eight-digit name, is 32 characters plus the terminator, so 40
    // bytes hold it. 0xDE1 is GL_TEXTURE_2D.
    char text[40];
    std::snprintf(text, sizeof text, "glBindTexture(0xDE1, 0x%X)", name);
    return text;
}

// The expected arrays below depend on this order: matrices at 0 to 2, sampler 3, viewport 4,
// vertex, colour, normal and texture coordinate at 5 to 8, bone uniforms at 9 to 11, bone
// attributes at 12 and 13.
std::array<int32_t, 14> locations(const CProgram& program) {
    return {program.m_nProjection,     program.m_nModelview,       program.m_nModelviewProjection,
            program.m_nSamplerDiffuse, program.m_nCameraViewport,  program.m_nVertex,
            program.m_nColor,          program.m_nNormal,          program.m_nTexCoord,
            program.m_nBoneCount,      program.m_nBoneMatrixArray, program.m_nBoneMatrixArrayIT,
            program.m_nBoneIndex,      program.m_nBoneWeight};
}

TEST_F(ProgramTest, AProgramWithoutStandardNamesLinksWithEveryLocationAbsent) {
    CProgram program;
    program.Create("void main() { gl_Position = vec4(0.0); }", "void main() { gl_FragColor = vec4(1.0); }");

    EXPECT_NE(program.m_nProgram, 0u);
    // GL reports -1 for a name the linked program lacks, and the attribute fields follow the same
    // rule even though their slots were bound beforehand.
    std::array<int32_t, 14> absent;
    absent.fill(-1);
    EXPECT_EQ(locations(program), absent);
    // The attributes are bound before the link.
    std::vector<std::string> binds;
    // Stopping at the link is what checks the order: glBindAttribLocation takes effect at the next
    // link, so a bind made later would be missing from the list and fail the match.
    for (const std::string& call : gl.calls()) {
        if (call.rfind("glLinkProgram(", 0) == 0) {
            break;
        }
        if (call.rfind("glBindAttribLocation(", 0) == 0) {
            binds.push_back(call);
        }
    }
    EXPECT_THAT(
        binds,
        ElementsAre("glBindAttribLocation(0x3, 0x0, \"inVertex\")", "glBindAttribLocation(0x3, 0x1, \"inColor\")",
                    "glBindAttribLocation(0x3, 0x2, \"inNormal\")", "glBindAttribLocation(0x3, 0x3, \"inTexCoord\")",
                    "glBindAttribLocation(0x3, 0x4, \"inBoneIndex\")",
                    "glBindAttribLocation(0x3, 0x5, \"inBoneWeight\")"));
    EXPECT_EQ(gl.countCalls("glUniform"), 0u) << "no sampler to set";
}

TEST_F(ProgramTest, ASecondCreateAfterReleaseTakesTheNewProgramsLocations) {
    // An array uniform is declared under the name of its first element, with the [0].
    declare({{"Projection", 7}, {"SamplerDiffuse", 3}, {"BoneMatrixArray[0]", 9}});
    // The recorder's own locations 12 and 13 must not show up in the result: a present attribute
    // is stored with the slot it was bound to, so inVertex gives 0 and inBoneWeight gives 5.
    gl.addAttribute("inVertex", GL_FLOAT_VEC4, 12);
    gl.addAttribute("inBoneWeight", GL_FLOAT_VEC4, 13);
    CProgram program;
    program.Create("first vertex", "first fragment");
    EXPECT_EQ(locations(program), (std::array<int32_t, 14>{7, -1, -1, 3, -1, 0, -1, -1, -1, -1, 9, -1, -1, 5}));
    // Create points the diffuse sampler at texture unit 0, once, because this time the name was
    // found.
    EXPECT_EQ(gl.callsStartingWith("glUniform1i("), std::vector<std::string>{"glUniform1i(3, 0)"});

    // Dropping the calls made by Create lets the next check compare the whole list, so an extra
    // call in Release would fail it too.
    gl.clearCalls();
    program.Release();
    EXPECT_EQ(gl.calls(),
              (std::vector<std::string>{"glDetachShader(0x3, 0x1)", "glDeleteShader(0x1)", "glDetachShader(0x3, 0x2)",
                                        "glDeleteShader(0x2)", "glDeleteProgram(0x3)"}));
    EXPECT_EQ(program.m_nProgram, 0u);
    EXPECT_EQ(program.m_nProjection, 7) << "locations stay until the next Create";

    // The first program's names are forgotten here. Projection, SamplerDiffuse and BoneMatrixArray
    // must then fall from 7, 3 and 9 back to -1, which shows that Create rewrites old locations
    // instead of keeping them.
    gl.clearVariables();
    declare({{"ModelviewProjection", 2}, {"CameraViewport", 4}, {"BoneCount", 8}, {"BoneMatrixArrayIT", 6}});
    gl.addAttribute("inColor", GL_FLOAT_VEC4, 10);
    gl.addAttribute("inNormal", GL_FLOAT_VEC3, 11);
    gl.addAttribute("inTexCoord", GL_FLOAT_VEC2, 14);
    gl.addAttribute("inBoneIndex", GL_FLOAT_VEC4, 15);
    program.Create("second vertex", "second fragment");
    // The recorder does not hand out released names again: the second pair of shaders takes 4 and
    // 5, the program 6.
    EXPECT_EQ(program.m_nProgram, 6u);
    EXPECT_EQ(locations(program), (std::array<int32_t, 14>{-1, -1, 2, -1, 4, -1, 1, 2, 3, 8, -1, 6, 4, -1}));
    program.Release();
    EXPECT_EQ(gl.countCalls("glDeleteProgram("), 2u);
}

TEST_F(ProgramTest, AShaderThatFailsPrintsItsLogAndEndsTheProcessWithStatusOne) {
    // In this style the child process runs the test binary again up to the death statement instead
    // of carrying on from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using Fail = void (support::RecordingGL::*)(const std::string&);
    // Pointers to members let one body cover both a failing compile and a failing link.
    const std::pair<Fail, const char*> rows[] = {
        {&support::RecordingGL::failCompiles, "0:7: error: undeclared identifier Normal"},
        {&support::RecordingGL::failLinks, "error: varying vView used but not written"},
    };
    // The failure is switched on inside the child, so the recorder in this process stays as it
    // was. The log is matched as a regular expression, so keep characters with a special meaning
    // out of these texts.
    for (const auto& [fail, log] : rows) {
        SCOPED_TRACE(log);
        // The log goes to standard output; the death test reads standard error.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                (gl.*fail)(log);
                CProgram program;
                program.Create("vertex", "fragment");
            },
            ::testing::ExitedWithCode(1), log);
    }
}

TEST_F(ProgramTest, TheEyeProgramPassesTheCameraPositionInModelSpace) {
    declare({{"Projection", 1}, {"Modelview", 2}, {"ModelviewProjection", 3}, {"EyePosition", 4}});
    CProgramEye program;
    program.Create("vertex", "fragment");
    const Matrix4 projection = glm::perspective(1.0f, 1.5f, 1.0f, 100.0f);
    // The camera stands at (0, 0, 10) looking at the origin. With an identity model matrix, model
    // space is world space, so that position must come back unchanged.
    const Matrix4 view = glm::lookAt(Vector3(0.0f, 0.0f, 10.0f), Vector3(0.0f), Vector3(0.0f, 1.0f, 0.0f));

    program.ActiveMatrix(projection, view, Matrix4(1.0f));
    EXPECT_THAT(values(4), near({0.0f, 0.0f, 10.0f}));
    EXPECT_TRUE(values(1).empty()) << "the eye program leaves the projection alone";

    // Seen from a body moved by (1, 2, 3) and turned a quarter about z, the camera stands elsewhere.
    const Matrix4 model =
        glm::rotate(glm::translate(Matrix4(1.0f), Vector3(1.0f, 2.0f, 3.0f)), 1.5707963f, Vector3(0.0f, 0.0f, 1.0f));
    // The camera relative to the body is (0, 0, 10) - (1, 2, 3) = (-1, -2, 7). Undoing the quarter
    // turn takes (x, y) to (y, -x), which gives (-2, 1, 7).
    program.ActiveMatrix(projection, view, model);
    EXPECT_THAT(values(4), near({-2.0f, 1.0f, 7.0f}));
    EXPECT_EQ(gl.uniformValues(3).size(), 16u);
}

TEST_F(ProgramTest, TheEyeProgramsMaterialIsTheColourAlone) {
    declare({{"SamplerDiffuse", 0}});
    gl.addAttribute("inColor", GL_FLOAT_VEC4, 1);
    CProgramEye program;
    program.Create("vertex", "fragment");
    CMaterial material;
    // The material has a colour of its own so that multiplying it in would show: red would be
    // 0.125 instead of 0.25. The exact call list also rules out a texture bind.
    material.m_vColor = Vector4(0.5f, 0.5f, 0.5f, 0.5f);

    gl.clearCalls();
    program.SetMaterial(material, Vector4(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(gl.calls(), std::vector<std::string>{"glVertexAttrib4f(0x1, 0.25, 0.5, 0.75, 1)"});
}

TEST_F(ProgramTest, TheLightReachesTheLightingProgramAsAUnitDirectionInModelSpace) {
    declare({{"LightPosition", 5}});
    CProgramLighting program;
    program.Create("vertex", "fragment");
    CLight light;
    // With w = 0 this is a direction, so moving the body cannot change it.
    light.m_vLightPosition = Vector4(0.0f, 0.0f, 1.0f, 0.0f);
    program.SetLight(&light);

    program.ActiveMatrix(Matrix4(1.0f), Matrix4(1.0f), Matrix4(1.0f));
    EXPECT_THAT(values(5), near({0.0f, 0.0f, 1.0f}));

    // A body turned a quarter about x sees the light along its y; moving it changes nothing.
    const Matrix4 turned =
        glm::rotate(glm::translate(Matrix4(1.0f), Vector3(4.0f, 5.0f, 6.0f)), 1.5707963f, Vector3(1.0f, 0.0f, 0.0f));
    // The turn takes y to z, so its inverse takes the light's z direction to y.
    program.ActiveMatrix(Matrix4(1.0f), Matrix4(1.0f), turned);
    EXPECT_THAT(values(5), near({0.0f, 1.0f, 0.0f}));

    // The program keeps a pointer to the light and reads it in ActiveMatrix, so this change needs
    // no second SetLight. The length is 5, and (0, 3, 4) / 5 gives (0, 0.6, 0.8).
    light.m_vLightPosition = Vector4(0.0f, 3.0f, 4.0f, 0.0f);
    program.ActiveMatrix(Matrix4(1.0f), Matrix4(1.0f), Matrix4(1.0f));
    EXPECT_THAT(values(5), near({0.0f, 0.6f, 0.8f}));
}

TEST_F(ProgramTest, TheLightingMaterialIsLitByTheLight) {
    declare({{"SamplerDiffuse", 0}, {"ColorAmbient", 1}, {"ColorDiffuse", 2}, {"ColorSpecular", 3}, {"Shininess", 4}});
    gl.addAttribute("inColor", GL_FLOAT_VEC4, 1);
    CProgramLighting program;
    program.Create("vertex", "fragment");
    EXPECT_EQ(values(4), std::vector<float>{0.0f}) << "shininess starts at 0";
    CLight light;
    light.m_vAmbient = Vector4(0.2f, 0.4f, 0.5f, 1.0f);
    light.m_vDiffuse = Vector4(0.5f, 0.6f, 0.8f, 0.5f);
    program.SetLight(&light);
    CMaterial material;
    material.m_vColor = Vector4(1.0f, 0.5f, 0.25f, 0.8f);
    material.m_vSpecular = Vector4(0.5f, 1.0f, 0.0f, 1.0f);
    material.m_fShininess = 12.0f;
    const Vector4 color(0.5f, 1.0f, 1.0f, 0.5f);
    // Made before clearCalls so that its own GL calls stay out of the bind list checked below.
    CTexture::CreateWhite();

    gl.clearCalls();
    program.SetMaterial(material, color);
    // Ambient is light ambient times material colour times the passed colour; for red, 0.2 * 1 *
    // 0.5 = 0.1.
    EXPECT_THAT(values(1), near({0.1f, 0.2f, 0.125f}));
    // Diffuse is the same product with alpha included: 0.5 * 0.8 * 0.5 = 0.2.
    EXPECT_THAT(values(2), near({0.25f, 0.3f, 0.2f, 0.2f}));
    // Specular uses the light's diffuse, the material's specular and the passed colour, but not
    // the material's colour: green is 0.6 * 1 * 1 = 0.6, where the material's 0.5 would have made
    // it 0.3.
    EXPECT_THAT(values(3), near({0.125f, 0.6f, 0.0f}));
    EXPECT_EQ(values(4), std::vector<float>{12.0f});
    EXPECT_EQ(gl.callsStartingWith("glVertexAttrib4f("),
              std::vector<std::string>{"glVertexAttrib4f(0x1, 0.5, 0.5, 0.25, 0.4)"});
    const std::string white = bindTexture(CAppEngine::m_pTexWhite->m_nTexture);
    EXPECT_EQ(gl.callsStartingWith("glBindTexture("), std::vector<std::string>{white}) << "no texture: the white one";

    CTexture texture;
    texture.m_nTexture = 0x2A;
    material.m_pTexture[0] = &texture;
    gl.clearCalls();
    program.SetMaterial(material, color);
    EXPECT_EQ(gl.callsStartingWith("glBindTexture("), std::vector<std::string>{"glBindTexture(0xDE1, 0x2A)"});
    // The texture is declared after the material and is destroyed first, so the pointer is taken
    // out beforehand. The name 0x2A was made up and is set to 0 so that it does not reach the
    // destructor.
    material.m_pTexture[0] = nullptr;
    texture.m_nTexture = 0;
}

TEST_F(ProgramTest, TheFogPlaneIsTurnedAroundAndMovedIntoModelSpace) {
    declare({{"FogPlane", 6}});
    CProgramLighting program;
    program.Create("vertex", "fragment");
    CLight light;
    program.SetLight(&light);
    program.ActiveMatrix(Matrix4(1.0f), Matrix4(1.0f), Matrix4(1.0f));
    EXPECT_TRUE(values(6).empty()) << "no plane set";

    const Vector4 water(0.0f, 0.0f, 1.0f, -2.0f);  // z = 2, facing up
    // The program holds the plane by pointer, so the plane must live as long as it is drawn with.
    program.m_pFogPlane = &water;
    program.ActiveMatrix(Matrix4(1.0f), Matrix4(1.0f), Matrix4(1.0f));
    EXPECT_THAT(values(6), near({0.0f, 0.0f, -1.0f, 2.0f}));
    // A body raised by 1 has the surface at its z = 1.
    program.ActiveMatrix(Matrix4(1.0f), Matrix4(1.0f), glm::translate(Matrix4(1.0f), Vector3(0.0f, 0.0f, 1.0f)));
    // In the body's space the surface is at 2 - 1 = 1, so the turned plane reads -z + 1 = 0.
    EXPECT_THAT(values(6), near({0.0f, 0.0f, -1.0f, 1.0f}));
}

TEST_F(ProgramTest, TheShadowMapMatrixTakesTheLightsClipSpaceToTextureSpace) {
    declare({{"MatrixShadowmap", 3}, {"SamplerShadowmap", 4}});
    CProgramShadowmap program;
    program.Create("vertex", "fragment");
    EXPECT_EQ(values(4), std::vector<float>{1.0f}) << "the shadow map is on unit 1";
    CLight light;
    light.m_mView = glm::translate(Matrix4(1.0f), Vector3(0.0f, 0.0f, -5.0f));
    // Scaling y by 0.5 takes 2 to clip 1, and the step to texture space halves that and adds 0.5,
    // giving 1. The matrix has no perspective, so w stays 1 and no division is needed.
    light.m_mProjection = glm::scale(Matrix4(1.0f), Vector3(0.5f, 0.5f, 0.1f));
    program.SetLight(&light);

    program.ActiveMatrix(Matrix4(1.0f), Matrix4(1.0f), glm::translate(Matrix4(1.0f), Vector3(2.0f, 0.0f, 0.0f)));
    // (-2, 2, 5) in the body is (0, 2, 0) in the light's view: clip (0, 1, 0), texture (0.5, 1, 0.5).
    const Vector4 place = apply(3, 0, Vector4(-2.0f, 2.0f, 5.0f, 1.0f));
    EXPECT_THAT((std::vector<float>{place.x, place.y, place.z, place.w}), near({0.5f, 1.0f, 0.5f, 1.0f}));
}

TEST_F(ProgramTest, CascadesGetABandOfTheMapAndTheDepthWhereEachEnds) {
    declare({{"MatrixCSM[0]", 2}, {"DepthCSM", 3}, {"SamplerShadowmap", 4}});
    CProgramShadowCSM program;
    program.Create("vertex", "fragment");
    CProjection camera;
    camera.SetNearFar(1.0f, 100.0f);
    CLight light;
    light.m_mView = Matrix4(1.0f);
    // Three split distances bound two cascades, so there is one crop fewer than there are splits.
    // Each crop carries its matrix, then the offset and width of its band as fractions of the map.
    light.m_vSplits = {1.0f, 10.0f, 100.0f};
    light.m_vCrops = {{Matrix4(1.0f), 0.0f, 0.5f}, {Matrix4(1.0f), 0.5f, 0.25f}};
    program.SetLight(&light);

    program.ActiveMatrix(camera.m_mProjection, Matrix4(1.0f), Matrix4(1.0f));
    // The first split is where the first cascade begins and is not sent. The two slots without a
    // cascade hold 2, past the 0 to 1 range of window depth.
    EXPECT_THAT(values(3), near({camera.DepthOf(10.0f), camera.DepthOf(100.0f), 2.0f, 2.0f}));
    EXPECT_EQ(gl.callsStartingWith("glUniformMatrix4fv(2,"),
              std::vector<std::string>{"glUniformMatrix4fv(2, 2, 0, ptr)"});
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const CropProjection& crop = light.m_vCrops[static_cast<size_t>(i)];
        // Opposite corners of the clip cube must land on opposite corners of the band: cascade 1
        // runs from y = 0.5 to 0.5 + 0.25 = 0.75, while x and z cover 0 to 1.
        const Vector4 bottom = apply(2, i, Vector4(-1.0f, -1.0f, -1.0f, 1.0f));
        const Vector4 top = apply(2, i, Vector4(1.0f, 1.0f, 1.0f, 1.0f));
        EXPECT_THAT((std::vector<float>{bottom.x, bottom.y, bottom.z}), near({0.0f, crop.m_fOffset, 0.0f}));
        EXPECT_THAT((std::vector<float>{top.x, top.y, top.z}), near({1.0f, crop.m_fOffset + crop.m_fWidth, 1.0f}));
    }

    // Six cascades: the first four.
    light.m_vSplits = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 100.0f};
    // Seven splits go with six crops. The uniforms have room for four, so the ends at 32 and 100
    // are dropped.
    light.m_vCrops.assign(6, {Matrix4(1.0f), 0.0f, 0.125f});
    gl.clearCalls();
    program.ActiveMatrix(camera.m_mProjection, Matrix4(1.0f), Matrix4(1.0f));
    EXPECT_EQ(gl.callsStartingWith("glUniformMatrix4fv(2,"),
              std::vector<std::string>{"glUniformMatrix4fv(2, 4, 0, ptr)"});
    EXPECT_THAT(values(3),
                near({camera.DepthOf(2.0f), camera.DepthOf(4.0f), camera.DepthOf(8.0f), camera.DepthOf(16.0f)}));
}

TEST_F(ProgramTest, TheWaterProgramTakesItsTexturesWavesAndTangentSpace) {
    declare({{"LightPosition", 1},
             {"BumpTranslateScale0", 2},
             {"BumpTranslateScale1", 3},
             {"WaveDistortion", 4},
             {"AxisTangent", 5},
             {"AxisBinormal", 6},
             {"AxisNormal", 7},
             {"NormalTex", 8},
             {"RefractionTex", 9}});
    CProgramWater program;
    program.Create("vertex", "fragment");
    EXPECT_EQ(values(8), std::vector<float>{1.0f});
    EXPECT_EQ(values(9), std::vector<float>{2.0f});

    CEffectWater water;
    CTexture waves;
    waves.m_nTexture = 0x51;
    water.m_pNormalTexture = &waves;
    CTexture::CreateWhite();
    gl.clearCalls();
    // With null for the first texture, unit 2 falls back to the white one.
    program.SetWaterTextures(nullptr, water);
    const std::string white = bindTexture(CAppEngine::m_pTexWhite->m_nTexture);
    std::vector<std::string> units;
    for (const std::string& call : gl.calls()) {
        if (call.rfind("glActiveTexture(", 0) == 0 || call.rfind("glBindTexture(", 0) == 0) {
            units.push_back(call);
        }
    }
    // The units follow from GL_TEXTURE0 = 0x84C0. Unit 0 is made active again at the end so that a
    // later diffuse bind does not replace a water texture.
    EXPECT_THAT(units, ElementsAre("glActiveTexture(0x84C1)", "glBindTexture(0xDE1, 0x51)", "glActiveTexture(0x84C2)",
                                   white, "glActiveTexture(0x84C0)"));
    // The first two numbers are the wave offset, still 0 before any Update, and the last two are
    // the scale.
    EXPECT_THAT(values(2), near({0.0f, 0.0f, 0.0012f, 0.0012f}));
    EXPECT_THAT(values(3), near({0.0f, 0.0f, 0.0005f, 0.0005f}));
    EXPECT_EQ(values(4), std::vector<float>{50.0f});
    water.m_pNormalTexture = nullptr;
    waves.m_nTexture = 0;

    CLight light;
    light.m_vLightPosition = Vector4(0.0f, 0.6f, 0.8f, 0.0f);
    program.SetLight(&light);
    // The light is set first because this call also uploads it, as its dot products with the three
    // axes: (0, 0.6, 0.8) gives 0 along the tangent, 0.8 along the binormal and -0.6 along the
    // normal.
    program.SetTangentSpace(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, -1.0f, 0.0f));
    EXPECT_THAT(values(1), near({0.0f, 0.8f, -0.6f}));
    EXPECT_THAT(values(5), near({1.0f, 0.0f, 0.0f}));
    EXPECT_THAT(values(6), near({0.0f, 0.0f, 1.0f}));
    EXPECT_THAT(values(7), near({0.0f, -1.0f, 0.0f}));
}

TEST_F(ProgramTest, DrawingALightingProgramWithoutALightIsAProgrammingError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CProgramLighting program;
    program.Create("vertex", "fragment");
    // The death happens in a child process, so the same program can serve the second check. The
    // brackets are escaped because the text is a regular expression.
    EXPECT_DEATH(program.ActiveMatrix(Matrix4(1.0f), Matrix4(1.0f), Matrix4(1.0f)),
                 "Assertion failed: \\(m_pLight\\), function ActiveMatrix");
    CMaterial material;
    EXPECT_DEATH(program.SetMaterial(material, Vector4(1.0f)),
                 "Assertion failed: \\(m_pLight\\), function SetMaterial");
}

TEST(EffectWater, WaveOffsetsScrollAndStayInsideOne) {
    CEffectWater water;
    // A hundred steps carry the offsets far enough to test the wrap as well as the scrolling.
    for (int i = 0; i < 100; ++i) {
        water.Update(1.0f);
    }
    EXPECT_NEAR(water.m_vBumpTranslateScale[0].x, 0.6f, 1e-4f);
    EXPECT_NEAR(water.m_vBumpTranslateScale[0].y, -0.4f, 1e-4f);
    EXPECT_NEAR(water.m_vBumpTranslateScale[1].x, 0.5f, 1e-4f);
    // An offset that scrolls downwards wraps too, within a range that takes in 0 but not -1.
    EXPECT_GT(water.m_vBumpTranslateScale[1].y, -1.0f);
    EXPECT_LE(water.m_vBumpTranslateScale[1].y, 0.0f);
    // Update leaves the scale alone, so an exact comparison is right here, unlike for the summed
    // offsets.
    EXPECT_EQ(water.m_vBumpTranslateScale[0].z, 0.0012f) << "scales stay";
}

}  // namespace
}  // namespace Hollo3D
