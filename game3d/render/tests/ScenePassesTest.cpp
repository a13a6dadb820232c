// The ES2 engine's scene passes on the recording GL: which bodies make GL calls, what wire mode
// leaves out, the debug grids, model meshes by bone batch and strip, and the multisample resolve.

#include "game3d/core/CBodyModel.h"
#include "game3d/core/CGeom.h"
#include "game3d/core/CModelPOD.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/GeomBuilders.h"
#include "game3d/core/SFrameBuffer.h"
#include "game3d/io/CDirectory.h"
#include "game3d/render/CRenderEngineES2.h"
#include "game3d/render/RenderFlags.h"
#include "game3d/scene/CLight.h"
#include "game3d/scene/CScene.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/graphics/RecordingGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Hollo3D {
namespace {

// Runs the engine's scene passes against a recording GL and checks which draws, uniforms and binds
// come out. Models go through keep(), bodies through addBody(), and render() puts a pass into the
// global RenderFlags before handing the borrowed body list to the engine, which returns how many
// bodies it drew. The constructor declares shader inputs and extensions before it creates the
// engine, then clears the log so tests see only their own calls. The destructor frees bodies,
// models and engine in that order and restores the globals the tests change.
class ScenePassesFake : public ::testing::Test {
protected:
    ScenePassesFake() {
        CDirectory::GetCurrent() = (plat::Bundle::main().bundlePath() / "res_tavro").string();
        gl.setString(GL_EXTENSIONS, "GL_OES_depth24");
        // The array order fixes the locations. Normals are at 2 and texture coordinates at 3,
        // which the wire mode test looks for by number.
        const char* attributes[] = {"inVertex", "inColor", "inNormal", "inTexCoord", "inBoneIndex", "inBoneWeight"};
        for (GLint location = 0; location < 6; ++location) {
            gl.addAttribute(attributes[location], GL_FLOAT_VEC4, location);
        }
        // Locations 20 and 21 are chosen here, and the skinning test finds the bone uniforms in
        // the log by them.
        gl.addUniform("BoneCount", GL_INT, 20);
        gl.addUniform("BoneMatrixArray[0]", GL_FLOAT_MAT4, 21, CProgram::kMaxBoneMatrices);
        engine.reset(CreateRenderEngineES2(renderTarget));
        engine->SetLight(&light);
        camera.SetViewport(0, 0, 320, 240);
        camera.SetNearFar(1.0f, 100.0f);
        camera.m_vPosition = Vector3(-10.0f, 0.0f, 0.0f);
        camera.m_vTarget = Vector3(0.0f);
        camera.RefreshView();
        gl.clearCalls();
    }
    ~ScenePassesFake() override {
        bodies.clear();
        owned.clear();
        models.clear();
        // The engine was given a pointer to the light, a member declared after it and so destroyed
        // before it. Resetting here ends the engine while the light still exists.
        engine.reset();
        RenderFlags = kDefaultRenderFlags;
        MultisampleCount = 0;
        CTexture::s_fMaxAnisotropy = 2.0f;
        CDirectory::ResetCurrentForTesting();
    }

    // Takes ownership of the raw pointer and returns it with its own type, so a test can go on
    // changing fields of the derived class.
    template <typename T>
    T* keep(T* model) {
        models.emplace_back(model);
        return model;
    }

    CBodyModel* addBody(CCache* model, const Vector3& at) {
        // Ownership sits in one list and the engine's input in another, so a test can replace the
        // input without freeing a body.
        owned.push_back(std::make_unique<CBodyModel>(model));
        CBodyModel* body = owned.back().get();
        body->m_vPosition = at;
        body->RefreshMatrix();
        bodies.push_back(body);
        return body;
    }

    int render(uint32_t pass) {
        // Only the pass bits are replaced, so other render flags stay as the test left them.
        RenderFlags = (RenderFlags & ~RENDER_PASS_MASK) | pass;
        return engine->RenderBodies(bodies, camera.m_mProjection, camera.m_mView);
    }

    support::RecordingGL gl;
    plat::gl::RenderTargetFunctions renderTarget = support::RecordingGL::renderTarget();
    std::unique_ptr<CRenderEngineES2> engine;
    CLight light;
    CCamera camera;
    std::vector<std::unique_ptr<CCache>> models;
    std::vector<std::unique_ptr<CBodyModel>> owned;  // go before the models they hold
    std::vector<CBodyModel*> bodies;
};

TEST_F(ScenePassesFake, OnlyBodiesOfThePassTheViewSeesAndTheirClassMakeCalls) {
    CGeom* box = keep(CreateBox(0xFFFFFFFF, 1.0f, 1.0f, 1.0f));
    CGeom* fading = keep(CreateBox(0xFFFFFFFF, 1.0f, 1.0f, 1.0f));
    fading->m_Material.m_fOpacity = 0.5f;
    CGeom* flat = keep(CreateBox(0xFFFFFFFF, 1.0f, 1.0f, 1.0f));
    // A radius of zero leaves nothing to test against the view, and the body is expected to be
    // skipped although it stands in front of the camera.
    flat->m_fRadius = 0.0f;

    CBodyModel* seen = addBody(box, Vector3(0.0f));
    addBody(box, Vector3(-30.0f, 0.0f, 0.0f));  // behind the camera
    addBody(fading, Vector3(0.0f, 1.0f, 0.0f));
    addBody(flat, Vector3(0.0f, -1.0f, 0.0f));
    CBodyModel* glass = addBody(box, Vector3(0.0f, 0.0f, 1.0f));
    glass->m_vColor.w = 0.5f;

    struct Row {
        uint32_t pass;
        int draws;
    };
    // Opaque: the seen box only (not the one behind, the flat one or the one with opacity 0.5).
    // Transparent: the glass. The reflective pass only bodies flagged reflective, of both classes.
    for (const Row& row : {Row{0x11, 1}, Row{0x12, 1}, Row{0x83, 0}}) {
        gl.clearCalls();
        EXPECT_EQ(render(row.pass), row.draws) << std::hex << row.pass;
        // The seen box and the glass share one geometry, so its number of triangle lists gives the
        // draw calls per body in either pass.
        EXPECT_EQ(gl.countCalls("glDrawElements("), size_t(row.draws) * box->m_vTriangles.size()) << row.pass;
    }
    // One opaque and one transparent body are flagged, so a result of 2 shows that the reflective
    // pass does not sort by transparency.
    seen->m_nFlag |= CFlag::FLAG_REFLECTIVE;
    glass->m_nFlag |= CFlag::FLAG_REFLECTIVE;
    EXPECT_EQ(render(0x83), 2);

    // The frustum the bodies were tested against stays for the visibility test.
    bodies = {owned[1].get()};
    gl.clearCalls();
    EXPECT_EQ(render(0x11), 0);
    EXPECT_TRUE(gl.calls().empty()) << gl.calls().front();
    EXPECT_FALSE(owned[1]->IsVisible());
}

// A texture that carries alpha makes its body transparent, whatever the colours say.
TEST_F(ScenePassesFake, ABodyWhoseTextureCarriesAlphaIsDrawnWithTheTransparentOnes) {
    CGeom* decorated = keep(CreateBox(0xFFFFFFFF, 1.0f, 1.0f, 1.0f));
    CTexture decal;
    decal.AttachTo(decorated->m_Material.m_pTexture[0]);
    addBody(decorated, Vector3(0.0f));
    for (const uint8_t alpha : {uint8_t(1), uint8_t(0)}) {
        // The flag changes between renders of the same body, so the class has to be worked out
        // anew on each pass and not remembered.
        decal.m_bAlpha = alpha;
        EXPECT_EQ(render(0x11), alpha != 0 ? 0 : 1) << int(alpha);
        EXPECT_EQ(render(0x12), alpha != 0 ? 1 : 0) << int(alpha);
    }
    // The decal is a local and dies before the geometry held in models, so the link is undone from
    // both sides first.
    decal.DetachCache();
    decorated->m_Material.m_pTexture[0] = nullptr;
}

TEST_F(ScenePassesFake, WireModeDrawsTheLineListsWithoutNormalsOrTextureCoordinates) {
    CGeom* box = keep(CreateBox(0xFFFFFFFF, 1.0f, 1.0f, 1.0f));
    ASSERT_FALSE(box->m_vLines.empty());
    box->m_vLines.front()->m_nMode = GL_LINES;
    addBody(box, Vector3(0.0f));
    // A program has to be current before bodies are drawn. Selecting it ahead of clearCalls()
    // keeps its calls out of the counts.
    engine->BeginSimple();
    gl.clearCalls();
    ASSERT_EQ(render(0x71), 1);
    EXPECT_EQ(gl.countCalls("glDrawElements(0x1,"), box->m_vLines.size());
    EXPECT_EQ(gl.countCalls("glDrawElements(0x4,"), 0u);
    EXPECT_EQ(gl.countCalls("glEnableVertexAttribArray(0x2)"), 0u);
    EXPECT_EQ(gl.countCalls("glEnableVertexAttribArray(0x3)"), 0u);

    // The solid pass on the same body is the control: it shows that the two arrays are there and
    // that wire mode was what left them out.
    gl.clearCalls();
    ASSERT_EQ(render(0x11), 1);
    EXPECT_EQ(gl.countCalls("glEnableVertexAttribArray(0x2)"), 1u);
    EXPECT_EQ(gl.countCalls("glEnableVertexAttribArray(0x3)"), 1u);
}

TEST_F(ScenePassesFake, ThreeSplitsGiveOneExtraGridInHalfBlue) {
    CCamera debug;
    debug.SetNearFar(1.0f, 30.0f);
    // The values 1 and 30 equal the near and far distances, which already have grids, so 5 is the
    // only one that needs another.
    debug.m_vSplits = {1.0f, 5.0f, 30.0f};
    engine->BeginSimple();
    auto grids = [&](bool splits) {
        gl.clearCalls();
        engine->DrawCameraDebug(&debug, camera.m_mProjection, camera.m_mView, splits);
        // Location 1 is inColor. Each shape sets one constant colour, so these calls list the
        // shapes in drawing order.
        return gl.callsStartingWith("glVertexAttrib4f(0x1,");
    };
    const std::vector<std::string> plain = grids(false);
    ASSERT_EQ(plain.size(), 4u);  // axes, box, far grid, near grid
    EXPECT_EQ(plain[3], "glVertexAttrib4f(0x1, 1, 0, 0, 1)");
    const std::vector<std::string> split = grids(true);
    ASSERT_EQ(split.size(), 5u);
    EXPECT_EQ(split[4], "glVertexAttrib4f(0x1, 0, 0, 0.5, 1)");
    EXPECT_FLOAT_EQ(debug.m_fFar, 30.0f) << "the camera keeps its depth range";
}

// A model of one node and mesh, in client memory.
std::unique_ptr<CModelPOD> oneMeshModel(CModelMesh mesh) {
    auto model = std::make_unique<CModelPOD>();
    // A body of radius 0 is skipped by the passes, so the model needs a positive one to be drawn.
    model->m_fRadius = 1.0f;
    model->m_vMeshes.push_back(std::move(mesh));
    SModelNode node;
    node.m_nMesh = 0;
    node.m_vWorld = {Matrix4(1.0f)};
    model->m_vNodes.push_back(node);
    return model;
}

TEST_F(ScenePassesFake, ASkinnedMeshDrawsOneTriangleRangePerBoneBatchWithItsMatrices) {
    CModelMesh mesh;
    mesh.m_vPosition.assign(12 * 3, 0.0f);
    mesh.m_vNormal.assign(12 * 3, 0.0f);
    mesh.m_vIndex.assign(12, 0);
    mesh.m_nFaces = 4;
    mesh.m_nBonesPerVertex = 2;
    mesh.m_vBoneIndex.assign(12 * 2, 0);
    mesh.m_vBoneWeight.assign(12 * 2, 255);
    // The bones are node indices. The mesh's own node is 0, and the two nodes pushed below become
    // 1 and 2.
    mesh.m_vBatchBones = {{1, 2}, {2}};
    // Batches start at faces, not indices. The first covers faces 0 to 2, or 9 indices, and the
    // second runs to the end of the 4 faces, leaving 1 face, or 3 indices.
    mesh.m_vBatchStart = {0, 3};
    CModelPOD* model = keep(oneMeshModel(std::move(mesh)).release());
    for (float x : {1.0f, 2.0f}) {
        SModelNode bone;
        Matrix4 place(1.0f);
        place[3] = Vector4(x, 0.0f, 0.0f, 1.0f);
        bone.m_vWorld = {place};
        model->m_vNodes.push_back(bone);
    }
    addBody(model, Vector3(0.0f));
    engine->m_progLighting.SetLight(&light);
    plat::gl::api().glUseProgram(engine->m_progLighting.m_nProgram);
    // The program is made current in GL and in the engine's own pointer, because the uniforms go
    // through the one and the engine picks its path by the other.
    engine->m_pProgCurr = &engine->m_progLighting;
    gl.clearCalls();

    ASSERT_EQ(render(0x11), 1);
    const std::vector<std::string> draws = gl.callsStartingWith("glDrawElements(");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_TRUE(draws[0].starts_with("glDrawElements(0x4, 9, 0x1403")) << draws[0];
    EXPECT_TRUE(draws[1].starts_with("glDrawElements(0x4, 3, 0x1403")) << draws[1];
    const std::vector<std::string> palettes = gl.callsStartingWith("glUniformMatrix4fv(21,");
    ASSERT_EQ(palettes.size(), 2u);
    EXPECT_TRUE(palettes[0].starts_with("glUniformMatrix4fv(21, 2,")) << palettes[0];
    EXPECT_TRUE(palettes[1].starts_with("glUniformMatrix4fv(21, 1,")) << palettes[1];
    // The last batch: bone node 2 twice over (current x stored), moved 4 along x.
    const std::vector<float> last = gl.uniformValues(21);
    ASSERT_GE(last.size(), 16u);
    // Matrices are stored by column, so element 12 is the x translation.
    EXPECT_FLOAT_EQ(last[12], 4.0f);
    EXPECT_EQ(gl.countCalls("glUniform1i(20, 2)"), 1u);
}

TEST_F(ScenePassesFake, StripsDrawIndexedOrInVertexOrderFromARunningStart) {
    CModelMesh mesh;
    // Lengths count triangles, and a strip of n triangles takes n + 2 vertices. That makes 4 and
    // 3, the 7 indices below, with the second strip starting at 4.
    mesh.m_vStripLength = {2, 1};
    mesh.m_vIndex.assign(7, 0);
    gl.clearCalls();
    engine->DrawMeshPrimitives(&mesh, true);
    engine->DrawMeshPrimitives(&mesh, false);
    const std::vector<std::string> indexed = gl.callsStartingWith("glDrawElements(");
    ASSERT_EQ(indexed.size(), 2u);
    // In client memory the last argument is an address that varies from run to run, so only the
    // start of the call is compared.
    EXPECT_TRUE(indexed[0].starts_with("glDrawElements(0x5, 4, 0x1403")) << indexed[0];
    EXPECT_TRUE(indexed[1].starts_with("glDrawElements(0x5, 3, 0x1403")) << indexed[1];
    EXPECT_EQ(gl.callsStartingWith("glDrawArrays("),
              (std::vector<std::string>{"glDrawArrays(0x5, 0, 4)", "glDrawArrays(0x5, 4, 3)"}));

    // A buffer object takes byte offsets.
    mesh.m_nBufIndex = 9;
    gl.clearCalls();
    engine->DrawMeshPrimitives(&mesh, true);
    EXPECT_EQ(gl.callsStartingWith("glDrawElements("),
              (std::vector<std::string>{"glDrawElements(0x5, 4, 0x1403, 0)", "glDrawElements(0x5, 3, 0x1403, 8)"}));
}

TEST_F(ScenePassesFake, AMultisampledFrameEndsWithTheBlitIntoTheTarget) {
    // The sample count has to be set before the screen buffers are created, since they are built
    // to match it.
    MultisampleCount = 4;
    engine->CreateScreenFBO(320, 240);
    CScene scene;
    scene.m_camera.SetViewport(0, 0, 320, 240);
    gl.clearCalls();
    engine->RenderSceneFrame(&scene);
    const std::vector<std::string>& calls = gl.calls();
    const auto blit = std::find_if(calls.begin(), calls.end(),
                                   [](const std::string& call) { return call.starts_with("glBlitFramebuffer("); });
    ASSERT_NE(blit, calls.end());
    EXPECT_EQ(*blit, "glBlitFramebuffer(0, 0, 320, 240, 0, 0, 320, 240, 0x4000, 0x2600)");
    char drawTarget[48];
    std::snprintf(drawTarget, sizeof drawTarget, "glBindFramebuffer(0x8CA9, 0x%X)", engine->m_fboOS.m_nFrameBuffer);
    // The draw target is bound two calls before the blit, which leaves room for exactly one call
    // between them.
    EXPECT_EQ(*(blit - 2), drawTarget);
    EXPECT_EQ(gl.countCalls("glBlitFramebuffer("), 1u);

    MultisampleCount = 0;
    // The multisampled buffers are released before the plain ones are made, so the second frame
    // has nothing to resolve.
    engine->ReleaseFBOs(true);
    engine->CreateScreenFBO(320, 240);
    gl.clearCalls();
    engine->RenderSceneFrame(&scene);
    EXPECT_EQ(gl.countCalls("glBlitFramebuffer("), 0u);
}

}  // namespace
}  // namespace Hollo3D
