// The engine's programs on Mesa: each links with its attributes at the fixed locations and its
// uniforms within the ES 2 minimum; Rect, Simple, lighting and fog draw what they are for.

#include "game3d/core/CMaterial.h"
#include "game3d/core/TextureDescription.h"
#include "game3d/core/tests/EngineRig.h"
#include "game3d/render/ProgramUniforms.h"
#include "game3d/render/tests/EnginePrograms.h"
#include "game3d/scene/CLight.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace Hollo3D {
namespace {

// The link test fails on an attribute that is not listed here, so a new shader input needs an
// entry.
const std::map<std::string, GLint> kFixedLocations = {{"inVertex", 0},   {"inColor", 1},     {"inNormal", 2},
                                                      {"inTexCoord", 3}, {"inBoneIndex", 4}, {"inBoneWeight", 5}};

// One variable as GL reports it after linking; size counts array elements and is 1 for a plain
// variable.
struct Active {
    std::string name;
    GLenum type;
    GLint size;
};

// The count enum and the flag must agree: GL_ACTIVE_ATTRIBUTES with true, GL_ACTIVE_UNIFORMS with
// false. Only active variables are listed, so one that is declared but dropped by the linker does
// not appear.
std::vector<Active> activeVariables(GLuint program, GLenum count, bool attributes) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    GLint total = 0;
    gl.glGetProgramiv(program, count, &total);
    std::vector<Active> found;
    for (GLint i = 0; i < total; ++i) {
        // GL writes at most 127 characters and the closing zero; a longer name would be cut.
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        if (attributes) {
            gl.glGetActiveAttrib(program, GLuint(i), sizeof name, nullptr, &size, &type, name);
        } else {
            gl.glGetActiveUniform(program, GLuint(i), sizeof name, nullptr, &size, &type, name);
        }
        found.push_back({name, type, size});
    }
    return found;
}

// Uniform vectors a variable takes: a row per matrix column, none for samplers.
int uniformRows(const Active& uniform) {
    // An array of ten mat4 counts 4 * 10 = 40. A float, an int or a vec3 is counted as a whole row
    // each, which is why the default case returns just the size.
    switch (uniform.type) {
        case GL_FLOAT_MAT4:
            return 4 * uniform.size;
        case GL_FLOAT_MAT3:
            return 3 * uniform.size;
        case GL_FLOAT_MAT2:
            return 2 * uniform.size;
        case GL_SAMPLER_2D:
        case GL_SAMPLER_CUBE:
            return 0;
        default:
            return uniform.size;
    }
}

// Builds the programs one after another in a single context, then asks GL itself what each linked
// program contains and compares that with the locations the class has cached.
TEST(EngineProgramsGl, EveryProgramLinksWithItsAttributesAtTheFixedLocations) {
    testing::EngineRig rig;
    const plat::gl::GLFunctions& gl = plat::gl::api();
    for (const testing::EngineProgram& source : testing::EnginePrograms()) {
        SCOPED_TRACE(source.name);
        std::unique_ptr<CProgram> program = source.make();
        program->Create(source.vertex.c_str(), source.fragment.c_str());
        // Stops the test here, because the queries below mean nothing for program 0.
        ASSERT_NE(program->m_nProgram, 0u);
        // Reading the error also clears it, so a fault in Create is reported under this program's
        // name and not under a later one's.
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));

        const std::vector<Active> attributes = activeVariables(program->m_nProgram, GL_ACTIVE_ATTRIBUTES, true);
        EXPECT_FALSE(attributes.empty());
        for (const Active& attribute : attributes) {
            const auto fixed = kFixedLocations.find(attribute.name);
            // Must be an ASSERT: the next check dereferences the iterator, which an unknown name
            // leaves at end().
            ASSERT_NE(fixed, kFixedLocations.end()) << attribute.name;
            EXPECT_EQ(gl.glGetAttribLocation(program->m_nProgram, attribute.name.c_str()), fixed->second)
                << attribute.name;
        }
        EXPECT_NE(program->m_nVertex, -1);

        int rows = 0;
        GLint bones = 0;
        for (const Active& uniform : activeVariables(program->m_nProgram, GL_ACTIVE_UNIFORMS, false)) {
            rows += uniformRows(uniform);
            // GL reports an array under its first element, "BoneMatrixArray[0]", hence the bracket
            // in the prefix. rfind with position 0 matches only at the start of the name.
            if (uniform.name.rfind("BoneMatrixArray[", 0) == 0) {
                bones = uniform.size;
            }
        }
        // Both stages' uniforms together stay within the vertex stage's minimum.
        EXPECT_LE(rows, 128);
        // bones is still 0 if the array was not active, so a lit program that lost its skinning
        // fails here. The numbers 4 and 5 are those of inBoneIndex and inBoneWeight in
        // kFixedLocations.
        if (source.lighting) {
            EXPECT_EQ(bones, CProgram::kMaxBoneMatrices);
            EXPECT_NE(program->m_nBoneCount, -1);
            EXPECT_EQ(program->m_nBoneIndex, 4);
            EXPECT_EQ(program->m_nBoneWeight, 5);
        }
    }
}

// Draws into a small view and reads single pixels back. Each test gets its own fixture, with the
// view bound and cleared to opaque black by the constructor. The usual order is build(), which
// puts the program in use, then uniforms and constant attributes, then draw(), then pixel().
class ProgramPixelsGl : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    ProgramPixelsGl() {
        // The frame buffer's name is asked of the renderer, not assumed to be 0.
        const lumo2d::LMES2Renderer* renderer = rig.view().eaglView()->renderer();
        renderer->context()->renderTarget().glBindFramebuffer(GL_FRAMEBUFFER, renderer->defaultFrameBuffer());
        gl.glViewport(0, 0, kSize, kSize);
        // Squares are drawn over one another at the same depth without a clear between them; with
        // the depth test on, GL_LESS would reject the second one. Culling, blending and scissoring
        // could also change the expected colours.
        for (GLenum capability : {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_SCISSOR_TEST}) {
            gl.glDisable(capability);
        }
        gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }

    // Builds the table row of exactly this name and leaves the program in use, as the uniform
    // uploads that follow need. The caller owns the result; an unknown name records a failure and
    // gives null.
    std::unique_ptr<CProgram> build(const std::string& name) {
        for (const testing::EngineProgram& source : testing::EnginePrograms()) {
            if (source.name == name) {
                std::unique_ptr<CProgram> program = source.make();
                program->Create(source.vertex.c_str(), source.fragment.c_str());
                gl.glUseProgram(program->m_nProgram);
                return program;
            }
        }
        ADD_FAILURE() << "no program " << name;
        return nullptr;
    }

    // Vertex data for one draw. The positions set the vertex count, so any other array that is
    // filled must cover as many vertices: 3 floats of normal, 2 of texture coordinate, 4 bytes of
    // colour. An empty one leaves its attribute at the constant value.
    struct Arrays {
        std::vector<float> positions;  // 3 floats a vertex
        std::vector<float> normals;
        std::vector<float> texCoords;
        std::vector<uint8_t> colors;
    };

    // Draws the arrays the program has, from client memory.
    void draw(const CProgram& program, GLenum mode, const Arrays& arrays) {
        struct Array {
            int32_t location;
            GLint size;
            GLenum type;
            const void* data;
        };
        // An empty vector's data() need not be null, so emptiness is turned into null here for the
        // loop to test. Positions are required and get no such check.
        const Array all[] = {
            {program.m_nVertex, 3, GL_FLOAT, arrays.positions.data()},
            {program.m_nNormal, 3, GL_FLOAT, arrays.normals.empty() ? nullptr : arrays.normals.data()},
            {program.m_nTexCoord, 2, GL_FLOAT, arrays.texCoords.empty() ? nullptr : arrays.texCoords.data()},
            {program.m_nColor, 4, GL_UNSIGNED_BYTE, arrays.colors.empty() ? nullptr : arrays.colors.data()}};
        // With a buffer bound, GL would take the pointers below as offsets into it.
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        for (const Array& array : all) {
            if (array.location != -1 && array.data != nullptr) {
                gl.glEnableVertexAttribArray(GLuint(array.location));
                // Bytes are normalised, so 255 reaches the shader as 1.0. Stride 0 means the
                // elements are tightly packed.
                gl.glVertexAttribPointer(GLuint(array.location), array.size, array.type,
                                         array.type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE, 0, array.data);
            }
        }
        // Three floats make a vertex: the 12 floats of square() draw 4 vertices.
        gl.glDrawArrays(mode, 0, GLsizei(arrays.positions.size() / 3));
        // An array left enabled would feed the next draw: the second draw of the Simple test
        // passes no colours and has to fall back to the constant one.
        for (const Array& array : all) {
            if (array.location != -1) {
                gl.glDisableVertexAttribArray(GLuint(array.location));
            }
        }
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
    }

    // A square facing +z over the whole clip square, at depth z.
    static Arrays square(float z) {
        // Corners run counter-clockwise from the bottom left, the order a GL_TRIANGLE_FAN needs to
        // fill the square.
        return {{-1, -1, z, 1, -1, z, 1, 1, z, -1, 1, z},
                {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
                {0, 0, 1, 0, 1, 1, 0, 1},
                {}};
    }

    // Compares red, green and blue, each within the tolerance; alpha is not looked at. The bytes
    // are promoted to int before subtracting, so a difference may be negative.
    static ::testing::AssertionResult near(std::array<uint8_t, 4> actual, std::array<int, 3> expected, int tolerance) {
        for (int i = 0; i < 3; ++i) {
            if (std::abs(actual[size_t(i)] - expected[size_t(i)]) > tolerance) {
                return ::testing::AssertionFailure()
                       << "(" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2]) << "), expected ("
                       << expected[0] << ", " << expected[1] << ", " << expected[2] << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

    std::array<uint8_t, 4> pixel(int x, int y) { return rig.view().pixel(x, y); }

    // 2 x 2, clamped: red, green in the first row; blue, white in the second.
    static std::unique_ptr<CTexture> checker() {
        TextureDescription image;
        image.Create(2, 2, 4);
        // Four bytes a texel, in upload order; GL puts the first row at texture coordinate t = 0.
        const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        std::copy(std::begin(texels), std::end(texels), image.m_pPixels);
        auto texture = std::make_unique<CTexture>();
        texture->CreateFromDescription(image, false, true);
        return texture;
    }

    // Members are initialised in this order and before the constructor body runs, so the rig is up
    // before the GL table is fetched and before the body uses either.
    testing::EngineRig rig{kSize, kSize};
    const plat::gl::GLFunctions& gl = plat::gl::api();
};

// A matrix pair, a constant colour and a 2 x 2 texture are enough to check placement, orientation
// and tinting at once.
TEST_F(ProgramPixelsGl, RectDrawsItsTextureTimesTheColour) {
    std::unique_ptr<CProgram> rect = build("Rect");
    const std::unique_ptr<CTexture> texture = checker();

    // One unit is one pixel, with the origin at the bottom left.
    SetUniformMatrix(rect->m_nProjection, glm::ortho(0.0f, float(kSize), 0.0f, float(kSize), -1.0f, 1.0f));
    // The fan below runs from 0 to 2, so a scale of 32 stretches it over all 64 pixels.
    SetUniformMatrix(rect->m_nModelview, glm::scale(Matrix4(1.0f), Vector3(kSize / 2.0f, kSize / 2.0f, 1.0f)));
    // The draw passes no colour array, so each vertex takes this value.
    SetConstantAttribute(rect->m_nColor, Vector4(1.0f, 0.5f, 0.5f, 1.0f));
    gl.glBindTexture(GL_TEXTURE_2D, texture->m_nTexture);
    draw(*rect, GL_TRIANGLE_FAN, {{0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0}, {}, {0, 0, 1, 0, 1, 1, 0, 1}, {}});

    // The first texel row lies at the bottom (y up from the bottom).
    EXPECT_TRUE(near(pixel(2, 2), {255, 0, 0}, 1));
    // Pixel 61 samples at 61.5 / 64 = 0.96, beyond the last texel centre at 0.75, so clamping
    // yields one pure texel even under linear filtering. Green times the colour is 255 * 0.5 =
    // 127.5, which the tolerance of 1 lets round either way.
    EXPECT_TRUE(near(pixel(61, 2), {0, 128, 0}, 1));
    EXPECT_TRUE(near(pixel(2, 61), {0, 0, 128}, 1));
    EXPECT_TRUE(near(pixel(61, 61), {255, 128, 128}, 1));
}

TEST_F(ProgramPixelsGl, SimpleDrawsPerVertexOrConstantColours) {
    std::unique_ptr<CProgram> simple = build("Simple");
    // Identity matrices make the positions below clip coordinates, from -1 to 1 across the view.
    simple->ActiveMatrix(Matrix4(1.0f), Matrix4(1.0f), Matrix4(1.0f));
    CMaterial material;
    material.m_vColor = Vector4(0.0f, 1.0f, 0.0f, 1.0f);
    simple->SetMaterial(material, Vector4(1.0f));

    // Bottom half: a red triangle pair on the left, a blue one on the right, colours per vertex.
    Arrays halves;
    // Two triangles per pass: left = -1 covers x from -1 to 0, pixels 0 to 31, and left = 0 covers
    // pixels 32 to 63. y stays between -1 and 0, which leaves the top half for the second draw.
    for (float left : {-1.0f, 0.0f}) {
        const float corners[] = {left, -1, 0, left + 1, -1, 0, left + 1, 0, 0, left, -1, 0, left + 1, 0, 0, left, 0, 0};
        halves.positions.insert(halves.positions.end(), std::begin(corners), std::end(corners));
        for (int i = 0; i < 6; ++i) {
            // All six vertices of a half share one colour, so interpolation cannot alter it and
            // the checks can ask for an exact match.
            const std::array<uint8_t, 4> color =
                left < 0 ? std::array<uint8_t, 4>{255, 0, 0, 255} : std::array<uint8_t, 4>{0, 0, 255, 255};
            halves.colors.insert(halves.colors.end(), color.begin(), color.end());
        }
    }
    draw(*simple, GL_TRIANGLES, halves);
    // Top half: the material's constant colour.
    draw(*simple, GL_TRIANGLE_FAN, {{-1, 0, 0, 1, 0, 0, 1, 1, 0, -1, 1, 0}, {}, {}, {}});

    EXPECT_TRUE(near(pixel(10, 10), {255, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(54, 10), {0, 0, 255}, 0));
    // Row 54 is in the top half, which only the draw without a colour array has touched.
    EXPECT_TRUE(near(pixel(32, 54), {0, 255, 0}, 0));
}

TEST_F(ProgramPixelsGl, MirrorReadsItsTextureWhereTheFragmentStandsInTheCameraViewport) {
    std::unique_ptr<CProgram> mirror = build("Mirror");
    const std::unique_ptr<CTexture> reflection = checker();
    gl.glBindTexture(GL_TEXTURE_2D, reflection->m_nTexture);
    // With the identity the square fills the whole view, not just the camera's half.
    mirror->SetModelviewProjection(Matrix4(1.0f));
    SetConstantAttribute(mirror->m_nColor, Vector4(1.0f, 1.0f, 0.5f, 1.0f));

    // The camera sees the right half of the view: the texture spans that half.
    gl.glUniform4f(mirror->m_nCameraViewport, 32.0f, 0.0f, 32.0f, 64.0f);
    draw(*mirror, GL_TRIANGLE_FAN, square(0.0f));

    // The texture coordinate is the pixel's place within the viewport set above: x 33.5 gives
    // (33.5 - 32) / 32 = 0.05, the first texel, and x 62.5 gives 0.95, the second. Vertically 1.5
    // / 64 = 0.02 picks the first row. The constant colour halves blue, so white comes out as
    // (255, 255, 128). The left half lies outside the texture's span and is not checked.
    EXPECT_TRUE(near(pixel(33, 1), {255, 0, 0}, 1));
    EXPECT_TRUE(near(pixel(62, 1), {0, 255, 0}, 1));
    EXPECT_TRUE(near(pixel(33, 62), {0, 0, 128}, 1));
    EXPECT_TRUE(near(pixel(62, 62), {255, 255, 128}, 1));
}

// Light: ambient 0.2, diffuse 0.6; material colour (1, 0.5, 0.25), no specular.
class LitSquareGl : public ProgramPixelsGl {
protected:
    LitSquareGl() {
        light.m_vAmbient = Vector4(0.2f, 0.2f, 0.2f, 1.0f);
        light.m_vDiffuse = Vector4(0.6f, 0.6f, 0.6f, 1.0f);
        material.m_vColor = Vector4(1.0f, 0.5f, 0.25f, 1.0f);
        // Black specular keeps highlights out of the expected sums.
        material.m_vSpecular = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    }

    // The program must be the one in use, as build() leaves it, because these steps upload to it.
    // The modelview side is the identity, so the square's normal stays +z and its z is also its
    // world depth.
    void drawSquare(CProgramLighting& program, const Matrix4& projection, float z) {
        program.SetLight(&light);
        // The square has no bone arrays, so its vertices must be taken as they stand.
        gl.glUniform1i(program.m_nBoneCount, 0);
        program.SetMaterial(material, Vector4(1.0f));
        program.ActiveMatrix(projection, Matrix4(1.0f), Matrix4(1.0f));
        draw(program, GL_TRIANGLE_FAN, square(z));
    }

    CLight light;
    CMaterial material;
};

TEST_F(LitSquareGl, ASquareFacingTheLightShowsAmbientPlusDiffuseAndHalfTheDiffuseAtSixtyDegrees) {
    struct Row {
        const char* program;
        Vector4 light;
        std::array<int, 3> expected;
    };
    // Together with z = 0.5 this makes a unit vector, as 0.75 + 0.25 = 1. Its cosine with the
    // square's +z normal is 0.5, which is 60 degrees.
    const float sin60 = 0.8660254f;
    // Facing the light: 0.2 + 0.6 = 0.8, times 255 is 204, and the material's 0.5 and 0.25 give
    // 102 and 51. At 60 degrees: 0.2 + 0.6 * 0.5 = 0.5, which gives 127.5, 63.75 and 31.9. The
    // fourth light component is 0, so the light is a direction, not a point.
    const Row rows[] = {
        {"Lighting", {0.0f, 0.0f, 1.0f, 0.0f}, {204, 102, 51}},
        {"Lighting", {sin60, 0.0f, 0.5f, 0.0f}, {128, 64, 32}},
        {"PixelLighting", {0.0f, 0.0f, 1.0f, 0.0f}, {204, 102, 51}},
        {"PixelLighting", {0.0f, -sin60, 0.5f, 0.0f}, {128, 64, 32}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.program) + " light z " + std::to_string(row.light.z));
        // A new program for each row, so no uniform carries over from the row before.
        std::unique_ptr<CProgram> program = build(row.program);
        light.m_vLightPosition = row.light;
        drawSquare(static_cast<CProgramLighting&>(*program), Matrix4(1.0f), 0.0f);
        EXPECT_TRUE(near(pixel(32, 32), row.expected, 2));
        // A directional light gives a flat square one value all over, so a point near the corner
        // must match the centre.
        EXPECT_TRUE(near(pixel(3, 60), row.expected, 2));
    }
}

TEST_F(LitSquareGl, FogFadesToItsColourOverItsDepthBelowThePlane) {
    std::unique_ptr<CProgram> built = build("Fog");
    auto& fog = static_cast<CProgramLighting&>(*built);
    light.m_vLightPosition = Vector4(0.0f, 0.0f, 1.0f, 0.0f);
    // The plane z = 0 with its normal along +z: a point's height above the water is simply its z.
    const Vector4 water(0.0f, 0.0f, 1.0f, 0.0f);
    // The program holds the address, not a copy, so water has to live until the last draw.
    fog.m_pFogPlane = &water;
    // Uniform values stay with the program, so setting the colour and depth once serves all the
    // rows.
    SetUniform3(fog.m_nFogColor, Vector3(0.0f, 0.0f, 1.0f));
    SetUniform1(fog.m_nFogDepth, 2.0f);
    // Depths up to 10 either side stay inside the clip volume.
    const Matrix4 projection = glm::scale(Matrix4(1.0f), Vector3(1.0f, 1.0f, 0.1f));
    struct Row {
        float z;
        std::array<int, 3> expected;
    };
    // The fog share is the depth below the plane over 2, held between 0 and 1. At z = -1 it is
    // 0.5: half of (204, 102, 51) plus half of (0, 0, 255) is (102, 51, 153). At z = -3 it would
    // be 1.5 and is held at 1, so the colour no longer changes.
    const Row rows[] = {
        {0.5f, {204, 102, 51}},   // above the water
        {-1.0f, {102, 51, 153}},  // half way down: half lit, half fog
        {-2.0f, {0, 0, 255}},     // at the fog depth
        {-3.0f, {0, 0, 255}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.z);
        // No clear is needed between rows, since each square covers the whole view and replaces
        // the last one.
        drawSquare(fog, projection, row.z);
        EXPECT_TRUE(near(pixel(32, 32), row.expected, 2));
    }
}

// Draws the same square twice with the same bone data and changes only the bone count, so any
// difference between the two comes from that uniform.
TEST_F(LitSquareGl, SkinningMovesVerticesByTheirBonesAndBoneCountZeroLeavesThem) {
    std::unique_ptr<CProgram> built = build("Lighting");
    auto& program = static_cast<CProgramLighting&>(*built);
    light.m_vLightPosition = Vector4(0.0f, 0.0f, 1.0f, 0.0f);
    program.SetLight(&light);
    program.SetMaterial(material, Vector4(1.0f));
    program.ActiveMatrix(Matrix4(1.0f), Matrix4(1.0f), Matrix4(1.0f));
    // Bone 1 squeezes the square into the left half; bone 0 would move it out of sight.
    const Matrix4 bones[2] = {
        glm::translate(Matrix4(1.0f), Vector3(5.0f, 0.0f, 0.0f)),
        glm::scale(glm::translate(Matrix4(1.0f), Vector3(-0.5f, 0.0f, 0.0f)), Vector3(0.5f, 1.0f, 1.0f))};
    // Both matrices go up in one call, read as 32 floats in a row from the first element of
    // bones[0].
    gl.glUniformMatrix4fv(program.m_nBoneMatrixArray, 2, GL_FALSE, &bones[0][0][0]);
    // Constant attributes stand in for bone arrays: each vertex names bone 1 in its first slot,
    // with full weight.
    gl.glVertexAttrib4f(CProgram::ATTRIB_BONEINDEX, 1.0f, 0.0f, 0.0f, 0.0f);
    gl.glVertexAttrib4f(CProgram::ATTRIB_BONEWEIGHT, 1.0f, 0.0f, 0.0f, 0.0f);

    // The count is the number of bones per vertex, not of matrices: 1 is enough here although the
    // vertex uses the matrix with index 1.
    gl.glUniform1i(program.m_nBoneCount, 1);
    draw(program, GL_TRIANGLE_FAN, square(0.0f));
    // Bone 1 maps x to 0.5 * x - 0.5, so -1 to 1 becomes -1 to 0, pixels 0 to 31: pixel 10 is lit
    // and pixel 54 stays at the clear colour. Bone 0 would put x between 4 and 6, past the clip
    // edge, and leave pixel 10 black.
    EXPECT_TRUE(near(pixel(10, 32), {204, 102, 51}, 2));
    EXPECT_TRUE(near(pixel(54, 32), {0, 0, 0}, 0));

    // Back to black, so that what is read next comes from the second draw alone.
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glUniform1i(program.m_nBoneCount, 0);
    draw(program, GL_TRIANGLE_FAN, square(0.0f));
    // The matrices and bone attributes are still set, yet the right half is now covered: a count
    // of 0 makes the shader ignore them.
    EXPECT_TRUE(near(pixel(54, 32), {204, 102, 51}, 2));
}

}  // namespace
}  // namespace Hollo3D
