// The ES2 render engine on Mesa: its start-up, frame-buffer records, read-back and the 2D path,
// probed by pixel.

#include "game3d/core/CTexture.h"
#include "game3d/core/TextureDescription.h"
#include "game3d/core/tests/EngineRig.h"
#include "game3d/render/CRenderEngineES2.h"
#include "game3d/render/RenderFlags.h"
#include "game3d/ui/CShape.h"
#include "game3d/ui/CWinUI.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <EGL/egl.h>

#include <array>
#include <cstring>
#include <memory>
#include <utility>

namespace Hollo3D {
namespace {

template <typename F>
F glEntry(const char* name) {
    // The cast checks nothing, so F has to match the signature of the named entry point.
    return reinterpret_cast<F>(eglGetProcAddress(name));
}

bool isFramebuffer(GLuint name) {
    // GL answers true for a name that has been bound and not deleted, and false for 0, which makes
    // this a test for what a release leaves behind. The entry point is looked up on the first call
    // and kept.
    static const auto is = glEntry<PFNGLISFRAMEBUFFERPROC>("glIsFramebuffer");
    return is(name) == GL_TRUE;
}
bool isRenderbuffer(GLuint name) {
    static const auto is = glEntry<PFNGLISRENDERBUFFERPROC>("glIsRenderbuffer");
    return is(name) == GL_TRUE;
}
bool isTexture(GLuint name) {
    static const auto is = glEntry<PFNGLISTEXTUREPROC>("glIsTexture");
    return is(name) == GL_TRUE;
}

GLint boundFramebuffer() {
    // No frame buffer has the name -1, so a query that wrote nothing could not pass for binding 0.
    GLint bound = -1;
    plat::gl::api().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

class RenderEngineGl : public ::testing::Test {
protected:
    CRenderEngineES2& engine() { return rig.engine(); }
    // The frame-buffer entry points come from the view's own GL context, while the general ones
    // come from plat::gl::api().
    const plat::gl::RenderTargetFunctions& rt() { return rig.view().eaglView()->renderer()->context()->renderTarget(); }

    GLint renderbufferParameter(GLuint buffer, GLenum name) {
        GLint value = 0;
        // The query reads the bound renderbuffer, so this has to bind it first, and it stays bound
        // afterwards.
        rt().glBindRenderbuffer(GL_RENDERBUFFER, buffer);
        rt().glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
        return value;
    }

    // Built afresh for each test, so the start-up state checked below has not been touched by
    // another test.
    testing::EngineRig rig{64, 64};
};

TEST_F(RenderEngineGl, InitSetsTheDefaultsBuildsTheGeometriesAndLinksTheBasePrograms) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    // Mesa reports 16: the engine keeps its 2.0.
    ASSERT_NE(std::strstr(GLExtensions, "GL_EXT_texture_filter_anisotropic"), nullptr);
    EXPECT_FLOAT_EQ(CTexture::s_fMaxAnisotropy, 2.0f);

    GLfloat clear[4] = {};
    gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_NEAR(clear[0], 0.2f, 1e-6);
    EXPECT_NEAR(clear[3], 1.0f, 1e-6);
    EXPECT_TRUE(gl.glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(gl.glIsEnabled(GL_CULL_FACE));
    GLint value = 0;
    gl.glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CCW);
    gl.glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_BACK);
    gl.glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    // With GL's default of 4, rows are padded: five 3-byte pixels take 15 bytes but would be read
    // as 16. An alignment of 1 takes tightly packed rows of any width.
    EXPECT_EQ(value, 1);

    for (const CGeom* geom :
         {engine().m_pGeomAxis, engine().m_pGeomBoxRGB, engine().m_pGeomScreen, engine().m_pGeomFarGrid}) {
        EXPECT_NE(geom, nullptr);
    }
    const CRenderEngineES2& built = engine();
    // The casts bring the derived program classes to one pointer type, which the braced list
    // needs.
    for (const CProgram* program : {&built.m_progSimple, &built.m_progRect, &built.m_progSkybox,
                                    static_cast<const CProgram*>(&built.m_progReflectSkybox),
                                    static_cast<const CProgram*>(&built.m_progLighting)}) {
        EXPECT_NE(program->m_nProgram, 0u);
    }
    for (const CProgram* program :
         {&built.m_progMirror, static_cast<const CProgram*>(&built.m_progWater),
          static_cast<const CProgram*>(&built.m_progFogLighting), static_cast<const CProgram*>(&built.m_progShadowmap),
          static_cast<const CProgram*>(&built.m_progShadowCSM)}) {
        // Name 0 means Create has not run: start-up leaves these programs unlinked.
        EXPECT_EQ(program->m_nProgram, 0u);
    }
    EXPECT_EQ(engine().m_pProgCurr, &engine().m_progSimple);
    // Errors stay recorded until they are read, so this covers start-up as well as the queries
    // above.
    EXPECT_EQ(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderEngineGl, ATvTargetGetsAColourTextureAndA16BitDepthBufferAndTheEarlierBindingStays) {
    const GLint before = boundFramebuffer();
    SFrameBuffer tv;
    engine().GenerateFBO(tv, 1280, 720, SFrameBuffer::FBO_DEPTH_BUFFER | SFrameBuffer::FBO_COLOR_TEXTURE);

    // Attaching buffers needs the new frame buffer bound, so GenerateFBO has to put the caller's
    // binding back.
    EXPECT_EQ(boundFramebuffer(), before);
    ASSERT_NE(tv.m_pTexColor, nullptr);
    EXPECT_EQ(tv.m_pTexColor->m_nWidth, 1280u);
    EXPECT_EQ(tv.m_nColorBuffer, 0u);
    EXPECT_EQ(renderbufferParameter(tv.m_nDepthBuffer, GL_RENDERBUFFER_INTERNAL_FORMAT), GL_DEPTH_COMPONENT16);
    // Completeness is asked of the bound frame buffer, so the target is bound for the check.
    rt().glBindFramebuffer(GL_FRAMEBUFFER, tv.m_nFrameBuffer);
    EXPECT_EQ(rt().glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // Put back before the delete, because deleting the bound frame buffer would drop the binding
    // to 0.
    rt().glBindFramebuffer(GL_FRAMEBUFFER, GLuint(before));
    engine().DeleteFBO(tv);
}

TEST_F(RenderEngineGl, ARecordMadeAgainReusesItsColourBufferAndLeavesNothingBehind) {
    SFrameBuffer record;
    engine().GenerateFBO(record, 32, 16, 0x003);
    const GLuint color = record.m_nColorBuffer;
    const GLuint frame = record.m_nFrameBuffer;
    const GLuint depth = record.m_nDepthBuffer;

    // Same size, one more flag bit: the colour buffer still fits and is kept, while the frame and
    // depth buffers are replaced, the latter by one with 8 stencil bits.
    engine().GenerateFBO(record, 32, 16, 0x007);
    EXPECT_EQ(record.m_nColorBuffer, color);
    EXPECT_TRUE(isRenderbuffer(color));
    EXPECT_FALSE(isFramebuffer(frame));
    EXPECT_FALSE(isRenderbuffer(depth));
    EXPECT_EQ(renderbufferParameter(record.m_nDepthBuffer, GL_RENDERBUFFER_STENCIL_SIZE), 8);

    // A texture record made again drops its old texture too.
    SFrameBuffer textured;
    engine().GenerateFBO(textured, 8, 8, 0x010 | 0x020);
    const GLuint colorTexture = textured.m_pTexColor->m_nTexture;
    const GLuint depthTexture = textured.m_pTexDepth->m_nTexture;
    engine().GenerateFBO(textured, 8, 8, 0x010 | 0x002);
    // GL may hand a freed name out again, so the old name is allowed to exist if it is now the new
    // colour texture.
    EXPECT_FALSE(isTexture(colorTexture) && colorTexture != textured.m_pTexColor->m_nTexture);
    EXPECT_FALSE(isTexture(depthTexture));
    EXPECT_EQ(textured.m_pTexDepth, nullptr);

    // Copied first, because DeleteFBO clears the names in the record.
    const GLuint names[] = {record.m_nFrameBuffer, record.m_nColorBuffer, record.m_nDepthBuffer};
    engine().DeleteFBO(record);
    // The combined value is 0 only if each of these fields is 0.
    EXPECT_EQ(record.m_nWidth | record.m_nHeight | record.m_nFlags | record.m_nFrameBuffer | record.m_nColorBuffer |
                  record.m_nDepthBuffer,
              0u);
    EXPECT_FALSE(isFramebuffer(names[0]));
    EXPECT_FALSE(isRenderbuffer(names[1]));
    EXPECT_FALSE(isRenderbuffer(names[2]));
    engine().DeleteFBO(textured);
    EXPECT_EQ(textured.m_pTexColor, nullptr);
}

TEST_F(RenderEngineGl, ReleaseKeepingEffectsLeavesTheEffectRecords) {
    engine().GenerateFBO(engine().m_fboReflect, 16, 16, 0x012);
    engine().GenerateFBO(engine().m_fboShadow, 16, 16, 0x020);
    engine().CreateScreenFBO(16, 16);
    EXPECT_EQ(engine().m_fboOS.m_nFlags, 0x007u);

    engine().ReleaseFBOs(true);
    // The argument true spares the effect records but not the screen's; the call with false below
    // releases those too.
    EXPECT_EQ(engine().m_fboOS.m_nFrameBuffer, 0u);
    EXPECT_NE(engine().m_fboReflect.m_pTexColor, nullptr);
    EXPECT_NE(engine().m_fboShadow.m_pTexDepth, nullptr);
    engine().ReleaseFBOs(false);
    EXPECT_EQ(engine().m_fboReflect.m_pTexColor, nullptr);
    EXPECT_EQ(engine().m_fboShadow.m_nFrameBuffer, 0u);
}

TEST_F(RenderEngineGl, ReadPixelsCutsTheRectangleToTheRecord) {
    SFrameBuffer tv;
    engine().GenerateFBO(tv, 1280, 720, 0x012);
    // Both lines are needed: m_pFBO gives the record whose size limits the rectangle, and the
    // binding decides which pixels are read.
    engine().m_pFBO = &tv;
    engine().BindFBO(tv);
    plat::gl::api().glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    plat::gl::api().glClear(GL_COLOR_BUFFER_BIT);

    TextureDescription image;
    // The negative x is moved to 0, and a width and height of 0 ask for all that is left of the
    // record.
    ASSERT_TRUE(engine().ReadPixels(image, -5, 0, 0, 0));
    EXPECT_EQ(image.m_nWidth, 1280);
    EXPECT_EQ(image.m_nHeight, 720);
    EXPECT_EQ(image.m_nFormat, 4u);
    EXPECT_EQ(image.m_pPixels[1], 255);
    // The green byte of the last pixel, at (921600 - 1) * 4 + 1 = 3686397, shows that the copy
    // reaches the end.
    EXPECT_EQ(image.m_pPixels[(1280 * 720 - 1) * 4 + 1], 255);

    // From x = 1270 just 1280 - 1270 = 10 columns are left, and from y = 700 just 20 rows.
    ASSERT_TRUE(engine().ReadPixels(image, 1270, 700, 100, 100));
    EXPECT_EQ(image.m_nWidth, 10);
    EXPECT_EQ(image.m_nHeight, 20);

    const uint8_t* pixels = image.m_pPixels;
    // A start at the right or top edge leaves nothing to read. The call then fails and leaves the
    // previous image as it was, buffer included.
    for (const std::array<int, 4>& empty : {std::array<int, 4>{1280, 0, 0, 0}, std::array<int, 4>{0, 720, 4, 4}}) {
        EXPECT_FALSE(engine().ReadPixels(image, empty[0], empty[1], empty[2], empty[3]));
        EXPECT_EQ(image.m_pPixels, pixels);
        EXPECT_EQ(image.m_nWidth, 10);
    }
    // The record is a local, so the engine must stop pointing at it before it goes.
    engine().m_pFBO = &engine().m_fboOS;
    engine().DeleteFBO(tv);
}

// A 64 x 64 target drawn through the 2D path and read back top row first.
class Draw2DGl : public RenderEngineGl {
protected:
    static constexpr int kSize = 64;

    void SetUp() override {
        engine().GenerateFBO(target, kSize, kSize, 0x010);
        engine().m_pFBO = &target;
        // Bottom is given as 64 and top as 0, so y grows downwards and one unit is one pixel. The
        // engine must already point at the target, since Begin2D sets up drawing for that record.
        engine().Begin2D(glm::ortho(0.0f, float(kSize), float(kSize), 0.0f, -1.0f, 1.0f));
        plat::gl::api().glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        plat::gl::api().glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        // Ends the drawing begun in SetUp before the engine is pointed away from the target and
        // the target is deleted.
        engine().EndDraw();
        engine().m_pFBO = &engine().m_fboOS;
        engine().DeleteFBO(target);
    }

    // (x, y) from the top left.
    std::array<int, 3> pixel(int x, int y) {
        TextureDescription image;
        // GL counts rows from the bottom, so y = 4 from the top is row 64 - 1 - 4 = 59.
        EXPECT_TRUE(engine().ReadPixels(image, x, kSize - 1 - y, 1, 1));
        return {image.m_pPixels[0], image.m_pPixels[1], image.m_pPixels[2]};
    }

    // 2 x 2: a red top row, a blue bottom row, stored in the order the flag asks for.
    static std::unique_ptr<CTexture> redTopped(bool flip) {
        TextureDescription image;
        image.Create(2, 2, 4);
        const uint8_t red[4] = {255, 0, 0, 255};
        const uint8_t blue[4] = {0, 0, 255, 255};
        for (int row = 0; row < 2; ++row) {
            // Without the flag red goes into row 0, with it into row 1. If the drawing honours
            // m_bFlip, both textures look the same on screen.
            const uint8_t* texel = (row == 0) != flip ? red : blue;
            for (int column = 0; column < 2; ++column) {
                std::memcpy(image.m_pPixels + (row * 2 + column) * 4, texel, 4);
            }
        }
        auto texture = std::make_unique<CTexture>();
        texture->CreateFromDescription(image, false, true);
        texture->m_bFlip = flip ? 1 : 0;
        return texture;
    }

    SFrameBuffer target;
};

TEST_F(Draw2DGl, Begin2DTurnsDepthAndCullingOffAndScissorsTheRecord) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    EXPECT_FALSE(gl.glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(gl.glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(gl.glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4] = {};
    gl.glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[2], kSize);
    EXPECT_EQ(box[3], kSize);
}

TEST_F(Draw2DGl, ATextureShowsUprightWithOrWithoutTheFlipFlagTimesItsColour) {
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip);
        const std::unique_ptr<CTexture> texture = redTopped(flip);
        // A factor of 32 spreads the two texels of each side over 64 pixels. The probes at y = 4
        // and y = 60 keep well away from the seam at 32.
        const Matrix4 scale = glm::scale(Matrix4(1.0f), Vector3(kSize / 2.0f, kSize / 2.0f, 1.0f));
        engine().DrawTexture2D(texture.get(), scale, Vector4(1.0f, 1.0f, 1.0f, 1.0f), nullptr);
        EXPECT_EQ(pixel(4, 4), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(pixel(4, 60), (std::array<int, 3>{0, 0, 255}));

        engine().DrawTexture2D(texture.get(), scale, Vector4(0.5f, 1.0f, 1.0f, 1.0f), nullptr);
        // Half of 255 is 127.5, which may be rounded either way.
        EXPECT_NEAR(pixel(4, 4)[0], 128, 1);
    }
}

TEST_F(Draw2DGl, AShapeDrawsItsOwnFanAndAnEmptyTextureDrawsNothing) {
    CTexture::CreateWhite();
    // The four corners of a plain rectangle, since the radius below is 0. It covers y = 0 to 8, so
    // the probe at 4 is inside and the one at 12 outside.
    CShape strip(4, GL_TRIANGLE_FAN);
    strip.BuildRoundRect(0.0f, 0.0f, float(kSize), 8.0f, 0.0f);
    engine().DrawTexture2D(CAppEngine::m_pTexWhite, Matrix4(1.0f), Vector4(0.0f, 1.0f, 0.0f, 1.0f), &strip);
    EXPECT_EQ(pixel(30, 4), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(pixel(30, 12), (std::array<int, 3>{0, 0, 0}));

    // A texture that was never created has nothing to show, so the pixel keeps the black from
    // SetUp.
    CTexture empty;
    engine().DrawTexture2D(&empty, Matrix4(1.0f), Vector4(1.0f, 1.0f, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(pixel(30, 30), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(Draw2DGl, ALineJoinsItsPoints) {
    CTexture::CreateWhite();
    engine().BeginLines(glm::ortho(0.0f, float(kSize), float(kSize), 0.0f, -1.0f, 1.0f), Matrix4(1.0f));
    // The height 20.5 is the centre of pixel row 20, so the line does not fall on the border
    // between two rows. The colour reads as opaque red from either end of the number.
    engine().DrawLine(Vector3(0.0f, 20.5f, 0.0f), Vector3(float(kSize), 20.5f, 0.0f), 0xFF0000FF, 0xFF0000FF);
    EXPECT_EQ(pixel(10, 20), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(50, 20), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(30, 30), (std::array<int, 3>{0, 0, 0}));
}

// The window pass on a 400 x 300 screen record of its own.
class WindowPassGl : public RenderEngineGl {
protected:
    void SetUp() override {
        engine().GenerateFBO(screen, 400, 300, 0x010);
        engine().m_pFBO = &screen;
        // The window pass takes the screen size from these statics, so they are set to match the
        // record and go back to 0 in TearDown.
        CAppEngine::m_nCurrWidth = 400;
        CAppEngine::m_nCurrHeight = 300;
        // An open window is on the stack that RenderWindows draws, which is what makes the
        // counters move.
        window.Open(false, false, false);
        engine().BindFBO(screen);
        plat::gl::api().glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        plat::gl::api().glClear(GL_COLOR_BUFFER_BIT);
        // A 64 x 32 reflection, all red.
        engine().GenerateFBO(engine().m_fboReflect, 64, 32, 0x010);
        // This leaves the reflection bound, so RenderWindows has to bind the screen record itself
        // for the thumbnail to end up there.
        engine().BindFBO(engine().m_fboReflect);
        plat::gl::api().glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        plat::gl::api().glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        // The flags are global, so bits set by one test would otherwise reach the next.
        RenderFlags = kDefaultRenderFlags;
        CAppEngine::m_nCurrWidth = CAppEngine::m_nCurrHeight = 0;
        window.Close(0, false);
        engine().m_pFBO = &engine().m_fboOS;
        engine().DeleteFBO(screen);
    }

    // (x, y) from the top left: whether it shows red.
    bool red(int x, int y) {
        // Read-back reads what is bound.
        engine().BindFBO(screen);
        TextureDescription image;
        EXPECT_TRUE(engine().ReadPixels(image, x, 300 - 1 - y, 1, 1));
        return image.m_pPixels[0] == 255;
    }

    // Counts its draws: [0] normal, [1] debug.
    class CountingWindow : public CWinUI {
    public:
        // Neither override draws anything, so the window cannot disturb the pixels that red looks
        // at.
        void Draw() override { ++draws[0]; }
        void DrawDebug() override { ++draws[1]; }
        int draws[2] = {};
    };

    // Members of this class are destroyed before the rig in the base class, so the record is
    // released in TearDown while the engine is still there.
    SFrameBuffer screen;
    CountingWindow window;
};

TEST_F(WindowPassGl, TheDefaultFlagsDrawTheStackOnceAndNoOverlay) {
    engine().RenderWindows();
    EXPECT_EQ(window.draws[0], 1);
    EXPECT_EQ(window.draws[1], 0);
    // The point lies within the area the thumbnail would cover, so black there means no overlay
    // was drawn.
    EXPECT_FALSE(red(20, 280));
}

TEST_F(WindowPassGl, TheReflectionThumbnailStands256WideTenPixelsAboveTheBottom) {
    // The width is fixed and the height follows the record: 256 * 32 / 64 = 128. The bottom edge
    // is at 300 - 10 = 290 and the top at 290 - 128 = 162.
    RenderFlags |= RENDER_SHOW_REFLECTION;
    engine().RenderWindows();
    EXPECT_EQ(window.draws[1], 0);
    // 256 x 128 from (10, 162) to (266, 290).
    for (const auto& [x, y] : {std::pair{11, 289}, std::pair{264, 163}}) {
        // Two opposite corners, just inside, fix the place and the size together.
        EXPECT_TRUE(red(x, y)) << x << ", " << y;
    }
    for (const auto& [x, y] : {std::pair{8, 200}, std::pair{268, 200}, std::pair{100, 292}, std::pair{100, 160}}) {
        // One probe past each side, two pixels out, catches a thumbnail that is too large or
        // shifted.
        EXPECT_FALSE(red(x, y)) << x << ", " << y;
    }
}

TEST_F(WindowPassGl, TheWindowDebugBitDrawsTheStackAgainInDebugMode) {
    RenderFlags |= RENDER_DEBUG_WINDOWS;
    engine().RenderWindows();
    // The debug pass comes on top of the normal one and does not replace it, so both counters
    // reach 1.
    EXPECT_EQ(window.draws[0], 1);
    EXPECT_EQ(window.draws[1], 1);
}

}  // namespace
}  // namespace Hollo3D
