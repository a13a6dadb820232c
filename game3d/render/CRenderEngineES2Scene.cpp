// The scene half of the ES2 engine: effect set-ups, the frame, its passes and the body drawing.

#include "game3d/core/CBodyModel.h"
#include "game3d/core/CGeom.h"
#include "game3d/core/CModelPOD.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/GLState.h"
#include "game3d/core/MathHelpers.h"
#include "game3d/render/CRenderEngineES2.h"
#include "game3d/render/ProgramUniforms.h"
#include "game3d/render/RenderFlags.h"
#include "game3d/scene/CScene.h"
#include "platform/gl/GLFunctions.h"
#include "platform/gl/RenderTargetFunctions.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace Hollo3D;

namespace {

// Each of these ends with a newline, so several can be joined in front of a shader text and still
// stand on lines of their own, ahead of the code that tests them.
constexpr const char* kSceneDefineFog = "#define ENABLE_FOG \n";
constexpr const char* kSceneDefineShadowMap = "#define ENABLE_SHADOW_MAP \n";
constexpr const char* kSceneDefineShadowCSM = "#define ENABLE_SHADOW_CSM \n";
constexpr const char* kSceneDefinePCF = "#define ENABLE_PCF \n";
constexpr const char* kSceneDefinePixelLighting = "#define ENABLE_PIXEL_LIGHTING \n";
constexpr const char* kSceneDefineCartoon = "#define ENABLE_CARTOON \n";
constexpr const char* kSceneDefineWaterSpecular = "#define ENABLE_WATER_SPECULAR \n";

// The low digit is matched against sceneMaterialClass: 1 takes opaque materials, 2 blended ones
// and 3 both. Bit 0x80 marks the reflection pass, whose blend factors RenderBodies leaves alone.
constexpr uint32_t kPassOpaque = 0x11;
constexpr uint32_t kPassTransparent = 0x12;
constexpr uint32_t kPassReflective = 0x83;
constexpr uint32_t kPassSimple = 0x23;
constexpr uint32_t kPassWire = 0x40;

// What the lighting programs are built from, with the define lines the option word asks for.
struct SSceneLightingSources {
    std::string vertex;
    std::string fragment;
};

// Reads RenderFlags as they are now, so the option bits must be set before the call. The skinning
// text is put ahead of the lighting vertex text to form one shader, and cartoon shading is an
// addition to pixel lighting: without that bit the cartoon bit changes nothing.
SSceneLightingSources sceneLightingSources() {
    SSceneLightingSources sources{CRenderEngineES2::LoadShaderCode("Skinning.es2.vert") +
                                      CRenderEngineES2::LoadShaderCode("TexturedLighting.es2.vert"),
                                  CRenderEngineES2::LoadShaderCode("TexturedLighting.es2.frag")};
    if ((RenderFlags & RENDER_PIXEL_LIGHTING) != 0) {
        sources.vertex = kSceneDefinePixelLighting + sources.vertex;
        sources.fragment = kSceneDefinePixelLighting + sources.fragment;
        if ((RenderFlags & RENDER_CARTOON) != 0) {
            sources.fragment = kSceneDefineCartoon + sources.fragment;
        }
    }
    return sources;
}

// 1 opaque, 2 transparent, 4 opaque with an opacity below 1 (drawn by no pass).
uint32_t sceneMaterialClass(const CMaterial& material, const Vector4& bodyColor) {
    const CTexture* texture = material.m_pTexture[0];
    if (material.m_vColor.w < 1.0f || bodyColor.w < 1.0f || (texture != nullptr && texture->m_bAlpha != 0)) {
        return 2;
    }
    return material.m_fOpacity < 1.0f ? 4 : 1;
}

void sceneSetFlag(uint32_t bit, bool on) {
    RenderFlags = on ? (RenderFlags | bit) : (RenderFlags & ~bit);
}

void sceneViewportScissor(const CCamera& camera) {
    SetViewportScissor(camera.m_nViewX, camera.m_nViewY, camera.m_nViewWidth, camera.m_nViewHeight);
}

// The body's current world matrix of a node: its own animated copy when it has one, else the model's.
Matrix4 sceneNodeMatrix(const CBodyModel& body, const CModelPOD& model, int node) {
    if (body.m_pAnimModel != nullptr && body.m_pNodeMatrices &&
        node < static_cast<int>(body.m_pAnimModel->m_vNodes.size())) {
        return body.m_pNodeMatrices[static_cast<size_t>(node)];
    }
    return model.GetWorldMatrix(node);
}

// The matrix a model keeps for a node: its first (or only) frame.
Matrix4 sceneStoredMatrix(const CModelPOD& model, int node) {
    if (node < 0 || node >= static_cast<int>(model.m_vNodes.size()) ||
        model.m_vNodes[static_cast<size_t>(node)].m_vWorld.empty()) {
        return Matrix4(1.0f);
    }
    return model.m_vNodes[static_cast<size_t>(node)].m_vWorld.front();
}

// GL reads a pointer argument as a byte offset while a buffer is bound, and as a client address
// when none is. With a buffer the data starts at offset 0, hence the null.
const void* sceneOffset(const void* client, GLuint buffer) {
    return buffer != 0 ? nullptr : client;
}

}  // namespace

// The bits are written before the sources are assembled because sceneLightingSources reads them
// back. Only the plain lighting program is rebuilt here; InitMirror and InitShadowPrograms read
// the same bits when they build theirs.
void CRenderEngineES2::SetLightingMode(bool pixelLighting, bool cartoon) {
    m_progLighting.Release();
    sceneSetFlag(RENDER_PIXEL_LIGHTING, pixelLighting);
    sceneSetFlag(RENDER_CARTOON, cartoon);
    const SSceneLightingSources sources = sceneLightingSources();
    m_progLighting.Create(sources.vertex.c_str(), sources.fragment.c_str());
    CheckGLError();
}

// Hands one light pointer to each program that computes lighting, so a pass can switch between
// them without setting the light again.
void CRenderEngineES2::SetLight(CLight* light) {
    for (CShaderLighting* program : std::initializer_list<CShaderLighting*>{
             &m_progLighting, &m_progFogLighting, &m_progShadowmap, &m_progShadowCSM, &m_progWater}) {
        program->SetLight(light);
    }
}

// Both targets get a colour texture, which can be sampled later, and a depth renderbuffer, which
// serves only the depth test while drawing into them. The fog program is the current lighting
// source with one more define in both stages, so it follows the lighting bits in force at this
// call.
void CRenderEngineES2::InitMirror(bool waterSpecular, int width, int height) {
    GenerateFBO(m_fboReflect, width, height, SFrameBuffer::FBO_COLOR_TEXTURE | SFrameBuffer::FBO_DEPTH_BUFFER);
    GenerateFBO(m_fboRefract, width, height, SFrameBuffer::FBO_COLOR_TEXTURE | SFrameBuffer::FBO_DEPTH_BUFFER);
    m_progMirror.Release();
    m_progMirror.Create(LoadShaderCode("Mirror.es2.vert").c_str(), LoadShaderCode("Mirror.es2.frag").c_str());
    InitWater(waterSpecular);
    const SSceneLightingSources sources = sceneLightingSources();
    m_progFogLighting.Release();
    m_progFogLighting.Create((kSceneDefineFog + sources.vertex).c_str(), (kSceneDefineFog + sources.fragment).c_str());
    CheckGLError();
}

void CRenderEngineES2::InitWater(bool specular) {
    m_progWater.Release();
    std::string fragment = LoadShaderCode("Water.es2.frag");
    // The define goes into the fragment stage only; the vertex text is the same with or without
    // it.
    if (specular) {
        fragment = kSceneDefineWaterSpecular + fragment;
    }
    m_progWater.Create(LoadShaderCode("Water.es2.vert").c_str(), fragment.c_str());
}

// The frame buffer has to be made first, because InitShadowPrograms returns at once while its id
// is 0. The PCF choice is taken from RenderFlags, so the last setting is kept.
void CRenderEngineES2::InitShadowMap(int width, int height) {
    GenerateFBO(m_fboShadow, width, height, SFrameBuffer::FBO_DEPTH_TEXTURE);
    InitShadowPrograms((RenderFlags & RENDER_PCF) != 0);
    CheckGLError();
}

void CRenderEngineES2::InitShadowPrograms(bool pcf) {
    // Without a shadow frame buffer nothing changes, not even the RENDER_PCF bit.
    if (m_fboShadow.m_nFrameBuffer == 0) {
        return;
    }
    m_progShadowmap.Release();
    m_progShadowCSM.Release();
    sceneSetFlag(RENDER_PCF, pcf);
    const SSceneLightingSources sources = sceneLightingSources();
    // A std::string rather than a bare pointer, because the sums below start with it and two char
    // pointers cannot be added. When PCF is off it is empty and adds nothing.
    const std::string pcfLine = pcf ? kSceneDefinePCF : "";
    m_progShadowmap.Create((kSceneDefineShadowMap + sources.vertex).c_str(),
                           (pcfLine + kSceneDefineShadowMap + sources.fragment).c_str());
    m_progShadowCSM.Create((kSceneDefineShadowCSM + sources.vertex).c_str(),
                           (pcfLine + kSceneDefineShadowCSM + sources.fragment).c_str());
}

// Makes the program both GL's current one and m_pProgCurr, through which RenderBodies, DrawGeom
// and DrawModelMesh find their uniforms and attributes. Begin comes after glUseProgram because
// uniform calls act on the program in use.
void CRenderEngineES2::UseProgram(CProgram& program) {
    m_pProgCurr = &program;
    plat::gl::api().glUseProgram(program.m_nProgram);
    program.Begin();
}

// Replaces only the pass bits and leaves the option bits in the same word as they were.
// RenderBodies reads the pass from there, so this must come before it.
void CRenderEngineES2::SetPass(uint32_t pass) {
    RenderFlags = (RenderFlags & ~RENDER_PASS_MASK) | pass;
}

// Compares against the whole mask, so all bits of FBO_MULTISAMPLE must be set. DeleteFBO clears
// the flags, after which the scene goes straight to *m_pFBO.
SFrameBuffer& CRenderEngineES2::SceneTarget() {
    return (m_fboMSAA.m_nFlags & SFrameBuffer::FBO_MULTISAMPLE) == SFrameBuffer::FBO_MULTISAMPLE ? m_fboMSAA : *m_pFBO;
}

// Draws one frame in a fixed order: water effect, clear, skybox, scene passes, debug shapes, then
// the multisample resolve. The target is bound after the water effect, so whatever that step left
// bound does not matter.
void CRenderEngineES2::RenderSceneFrame(CScene* scene) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    RenderWaterEffect(scene);
    SFrameBuffer& target = SceneTarget();
    const CCamera& camera = scene->m_camera;
    BindFBO(target);
    sceneViewportScissor(camera);
    // Depth is cleared in either case. Colour is left alone when there is a skybox, which is drawn
    // next and before the bodies.
    gl.glClear(scene->m_bClear != 0 && scene->m_pSkyBox == nullptr ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT
                                                                   : GL_DEPTH_BUFFER_BIT);
    if (scene->m_pSkyBox != nullptr) {
        DrawSkybox(scene->m_pSkyBox, &scene->m_camera);
    }
    RenderScene(scene);
    if ((RenderFlags & (RENDER_DEBUG_BODIES | RENDER_DEBUG_CAMERA | RENDER_DEBUG_LIGHT | RENDER_DEBUG_SCENE)) != 0) {
        // Target and viewport are set again, so the debug drawing does not depend on what the
        // scene passes left bound.
        BindFBO(target);
        sceneViewportScissor(camera);
        DrawSceneDebug(scene);
    }
    EndDraw();
    // Resolves the samples into *m_pFBO. Source and destination rectangles are the same, as a
    // multisample blit needs, and only colour is copied, so the target's depth is not filled from
    // the scene.
    if (&target == &m_fboMSAA) {
        const auto width = static_cast<GLint>(m_fboMSAA.m_nWidth);
        const auto height = static_cast<GLint>(m_fboMSAA.m_nHeight);
        m_rt.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_pFBO->m_nFrameBuffer);
        m_rt.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fboMSAA.m_nFrameBuffer);
        m_rt.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // GL_FRAMEBUFFER sets both the draw and the read binding, so later drawing and
        // glReadPixels use the resolved image.
        m_rt.glBindFramebuffer(GL_FRAMEBUFFER, m_pFBO->m_nFrameBuffer);
    }
}

// The passes build on each other's depth: opaque bodies come first, then blended ones, then
// reflections added to what is already visible, then water, planar shadows and simple bodies. The
// scene target should already be bound, as RenderSceneFrame does.
void CRenderEngineES2::RenderScene(CScene* scene) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    CCamera& camera = scene->m_camera;
    gl.glDisable(GL_BLEND);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glEnable(GL_CULL_FACE);
    gl.glDepthFunc(GL_LESS);

    const bool shadowMapped = m_fboShadow.m_nFrameBuffer != 0 && scene->m_light.m_bShadow;
    if (shadowMapped) {
        RenderShadowMapped(scene, SceneTarget());
        // The blended pass below is shared by both branches and draws with this program, so it is
        // made current again after the shadow drawing.
        UseProgram(m_progLighting);
    } else {
        sceneViewportScissor(camera);
        UseProgram(m_progLighting);
        gl.glDisable(GL_BLEND);
        SetPass(kPassOpaque);
        RenderBodies(scene->m_vBodies, camera.m_mProjection, camera.m_mView);
    }

    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // LEQUAL lets a blended surface lying at exactly the stored depth be drawn; LESS would reject
    // it. RenderBodies keeps the order of m_vBodies, so blended bodies are mixed in that order.
    gl.glDepthFunc(GL_LEQUAL);
    SetPass(kPassTransparent);
    RenderBodies(scene->m_vBodies, camera.m_mProjection, camera.m_mView);

    if (scene->m_pSkyBox != nullptr && scene->m_pSkyBox->m_bCubeMap != 0 &&
        scene->CountBodies(CFlag::FLAG_REFLECTIVE) > 0) {
        // GL_EQUAL limits the reflection to pixels where this same surface already holds the
        // depth, which works because the body is drawn again with the same matrices. GL_ONE,
        // GL_ONE then adds the reflection to the shaded colour instead of replacing it.
        gl.glDepthFunc(GL_EQUAL);
        gl.glEnable(GL_BLEND);
        gl.glBlendFunc(GL_ONE, GL_ONE);
        UseProgram(m_progReflectSkybox);
        gl.glBindTexture(GL_TEXTURE_CUBE_MAP, scene->m_pSkyBox->m_nTexture);
        SetPass(kPassReflective);
        RenderBodies(scene->m_vBodies, camera.m_mProjection, camera.m_mView);
        gl.glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        gl.glDepthFunc(GL_LESS);
        gl.glDisable(GL_BLEND);
    }

    DrawWaterSurface(scene);
    // Planar shadows stand in for the shadow map, so a frame never uses both.
    if (!shadowMapped) {
        DrawPlanarShadows(scene);
    }

    if (scene->CountBodies(CFlag::FLAG_SIMPLE) > 0) {
        UseProgram(m_progSimple);
        gl.glDepthFunc(GL_LEQUAL);
        // No factors are set here: pass 0x23 contains bit 0x02, so RenderBodies sets each
        // material's own and replaces the additive ones the reflection pass may have left.
        gl.glEnable(GL_BLEND);
        SetPass(kPassSimple);
        RenderBodies(scene->m_vBodies, camera.m_mProjection, camera.m_mView);
    }
}

// Draws the bodies that fit the current pass with the current program and returns the number of
// draws, one per geom or mesh node. UseProgram and SetPass must have been called first.
int CRenderEngineES2::RenderBodies(const std::vector<CBodyModel*>& bodies, const Matrix4& projection,
                                   const Matrix4& view) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    // The planes are rebuilt from this call's own matrices, so drawing through another camera does
    // not keep the previous camera's frustum.
    ExtractFrustumPlanes(ViewFrustum, projection * view);
    const uint32_t pass = RenderFlags & RENDER_PASS_MASK;
    const bool reflective = (pass & 0x80) != 0;
    // The reflection pass 0x83 also has bit 0x02 set, so it is excluded by name; otherwise the
    // material's factors would overwrite its additive blending.
    const bool blended = (pass & 0x02) != 0 && !reflective;
    int draws = 0;
    // More than a test: on success it also sends the material to the current program and, in a
    // blended pass, sets its blend factors. It must therefore run right before the draw it decides
    // on.
    auto drawable = [&](const CMaterial& material, const Vector4& color) {
        if ((sceneMaterialClass(material, color) & pass) == 0) {
            return false;
        }
        if (blended) {
            gl.glBlendFunc(material.m_nBlendSrc, material.m_nBlendDst);
        }
        m_pProgCurr->SetMaterial(material, color);
        return true;
    };
    for (CBodyModel* body : bodies) {
        if ((body->m_nFlag & RenderFlags) == 0 || !body->IsVisible()) {
            continue;
        }
        // In the reflection pass the reflectivity takes the place of the body colour. This can
        // change the material class, but that pass accepts both 1 and 2.
        const Vector4 color = reflective ? Vector4(body->m_fReflectivity) : body->m_vColor;
        const Matrix4& model = *body;
        // dynamic_cast yields null for a null pointer, so a body without a model fails both casts
        // and draws nothing.
        if (auto* geom = dynamic_cast<CGeom*>(body->m_pModel)) {
            if (drawable(geom->m_Material, color)) {
                m_pProgCurr->ActiveMatrix(projection, view, model);
                DrawGeom(geom);
                ++draws;
            }
        } else if (auto* pod = dynamic_cast<CModelPOD*>(body->m_pModel); pod != nullptr && (pass & kPassWire) == 0) {
            for (size_t node = 0; node < pod->m_vNodes.size(); ++node) {
                const SModelNode& modelNode = pod->m_vNodes[node];
                // Nodes that carry no valid mesh are skipped, so the node index and the mesh index
                // must not be confused: DrawModelMesh takes the node.
                if (modelNode.m_nMesh < 0 || static_cast<size_t>(modelNode.m_nMesh) >= pod->m_vMeshes.size()) {
                    continue;
                }
                const bool ownMaterial =
                    modelNode.m_nMaterial >= 0 && static_cast<size_t>(modelNode.m_nMaterial) < pod->m_vMaterials.size();
                const CMaterial& material = ownMaterial ? *pod->m_vMaterials[modelNode.m_nMaterial] : g_defaultMaterial;
                if (!drawable(material, color)) {
                    continue;
                }
                const CModelMesh& mesh = pod->m_vMeshes[modelNode.m_nMesh];
                const int index = static_cast<int>(node);
                // A rigid mesh is placed by its node's matrix. A skinned one gets the body matrix
                // alone, since DrawModelMesh uploads bone matrices that already contain the node
                // transforms.
                m_pProgCurr->ActiveMatrix(projection, view,
                                          mesh.IsSkinned() ? model : model * sceneNodeMatrix(*body, *pod, index));
                DrawModelMesh(body, index);
                ++draws;
            }
        }
    }
    return draws;
}

void CRenderEngineES2::DrawGeom(CGeom* geom) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    CProgram& program = *m_pProgCurr;
    const bool wire = (RenderFlags & kPassWire) != 0;
    // Uniforms keep their value between draws, so a count left by a skinned mesh is set back to 0.
    // A location of -1 means the program has no such uniform.
    if (program.m_nBoneCount != -1) {
        gl.glUniform1i(program.m_nBoneCount, 0);
    }
    std::vector<GLuint> enabled;
    // The buffer is bound first because glVertexAttribPointer records the binding of that moment.
    // The location is not checked here: optional attributes are tested by the caller, and position
    // is required of each program.
    auto attribute = [&](int32_t location, GLuint buffer, const void* client, GLint size, GLenum type,
                         GLboolean normalised, GLsizei stride) {
        const auto index = static_cast<GLuint>(location);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
        gl.glEnableVertexAttribArray(index);
        gl.glVertexAttribPointer(index, size, type, normalised, stride, sceneOffset(client, buffer));
        enabled.push_back(index);
    };
    attribute(program.m_nVertex, geom->m_nBufPosition, geom->m_pPosition.get(), 3, GL_FLOAT, GL_FALSE, 12);
    if ((geom->m_nAttributes & CGeom::kColor) != 0 && program.m_nColor != -1) {
        // Four bytes per vertex, normalised, so 255 reaches the shader as 1.0.
        attribute(program.m_nColor, geom->m_nBufColor, geom->m_pColor.get(), 4, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    }
    if (!wire && (geom->m_nAttributes & CGeom::kTexCoord) != 0 && program.m_nTexCoord != -1) {
        attribute(program.m_nTexCoord, geom->m_nBufTexCoord, geom->m_pTexCoord.get(), 2, GL_FLOAT, GL_FALSE, 8);
    }
    if (!wire && (geom->m_nAttributes & CGeom::kNormal) != 0 && program.m_nNormal != -1) {
        attribute(program.m_nNormal, geom->m_nBufNormal, geom->m_pNormal.get(), 3, GL_FLOAT, GL_FALSE, 12);
    }
    gl.glLineWidth(geom->m_fLineWidth);
    const auto& lists = wire ? geom->m_vLines : geom->m_vTriangles;
    if (lists.empty()) {
        // A primitive of 0 would be GL_POINTS to GL; here it stands for a line strip.
        const GLenum mode = geom->m_nPrimitive == 0 ? GL_LINE_STRIP : geom->m_nPrimitive;
        gl.glDrawArrays(mode, 0, static_cast<GLsizei>(geom->m_nVertices));
    } else {
        for (const auto& list : lists) {
            gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, list->m_nIBO);
            gl.glDrawElements(list->m_nMode, static_cast<GLsizei>(list->m_nCount), GL_UNSIGNED_SHORT,
                              sceneOffset(list->m_pIndices.get(), list->m_nIBO));
        }
    }
    // An array left enabled would be read by the next draw too, perhaps past the end of a shorter
    // mesh.
    for (GLuint index : enabled) {
        gl.glDisableVertexAttribArray(index);
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    CheckGLError();
}

// Must run before the bodies: it neither tests nor writes depth, so whatever is drawn later covers
// it. Culling is off because the box is seen from inside.
void CRenderEngineES2::DrawSkybox(CTexture* cubeTexture, CCamera* camera) {
    if (cubeTexture == nullptr || cubeTexture->m_bCubeMap == 0) {
        return;
    }
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glDepthMask(GL_FALSE);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_CULL_FACE);
    gl.glDisable(GL_BLEND);
    UseProgram(m_progSkybox);
    Matrix4 view = camera->m_mView;
    // Dropping the translation column keeps the box centred on the eye, so the sky turns with the
    // camera but never comes closer.
    view[3] = Vector4(0.0f, 0.0f, 0.0f, view[3].w);
    // A quarter turn about x: the cube's faces stand z-up.
    Matrix4 model(1.0f);
    model[1] = Vector4(0.0f, 0.0f, -1.0f, 0.0f);
    model[2] = Vector4(0.0f, 1.0f, 0.0f, 0.0f);
    // The far plane clips even with the depth test off, so the size follows it. The box is built 2
    // units wide, so with a far distance of 1000 its edge becomes 2 * 300 = 600.
    const float scale = 0.3f * camera->m_fFar;
    model = model * Matrix4(Vector4(scale, 0.0f, 0.0f, 0.0f), Vector4(0.0f, scale, 0.0f, 0.0f),
                            Vector4(0.0f, 0.0f, scale, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    m_progSkybox.ActiveMatrix(camera->m_mProjection, view, model);
    const CGeom& box = *m_pGeomBoxRGB;
    const auto vertex = static_cast<GLuint>(m_progSkybox.m_nVertex);
    gl.glBindBuffer(GL_ARRAY_BUFFER, box.m_nBufPosition);
    gl.glEnableVertexAttribArray(vertex);
    gl.glVertexAttribPointer(vertex, 3, GL_FLOAT, GL_FALSE, 12, sceneOffset(box.m_pPosition.get(), box.m_nBufPosition));
    // Only positions are fed from the box; a constant white replaces its vertex colours, which
    // would otherwise tint the sky.
    SetConstantAttribute(m_progSkybox.m_nColor, Vector4(1.0f));
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, cubeTexture->m_nTexture);
    const CSurface& triangles = *box.m_vTriangles.front();
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, triangles.m_nIBO);
    gl.glDrawElements(triangles.m_nMode, static_cast<GLsizei>(triangles.m_nCount), GL_UNSIGNED_SHORT,
                      sceneOffset(triangles.m_pIndices.get(), triangles.m_nIBO));
    gl.glDisableVertexAttribArray(vertex);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glEnable(GL_CULL_FACE);
    // Has to be switched back on: with the mask off, later bodies would write no depth and even
    // glClear would leave the depth buffer untouched.
    gl.glDepthMask(GL_TRUE);
    CheckGLError();
}

// Draws the mesh of one node with m_pProgCurr, whose matrices and material the caller has already
// set. An index out of range, or a body whose model is of another type, draws nothing.
void CRenderEngineES2::DrawModelMesh(CBodyModel* body, int meshNode) {
    auto* model = dynamic_cast<CModelPOD*>(body->m_pModel);
    if (model == nullptr || meshNode < 0 || meshNode >= static_cast<int>(model->m_vNodes.size())) {
        return;
    }
    const int meshIndex = model->m_vNodes[static_cast<size_t>(meshNode)].m_nMesh;
    if (meshIndex < 0 || meshIndex >= static_cast<int>(model->m_vMeshes.size())) {
        return;
    }
    CModelMesh& mesh = model->m_vMeshes[static_cast<size_t>(meshIndex)];
    const plat::gl::GLFunctions& gl = plat::gl::api();
    CProgram& program = *m_pProgCurr;
    const bool indexed = mesh.m_nBufIndex != 0 || !mesh.m_vIndex.empty();
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.m_nBufIndex);
    std::vector<GLuint> enabled;
    auto attribute = [&](int32_t location, GLuint buffer, const void* client, GLint size, GLenum type,
                         GLboolean normalised, GLsizei stride) {
        const auto index = static_cast<GLuint>(location);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
        gl.glEnableVertexAttribArray(index);
        gl.glVertexAttribPointer(index, size, type, normalised, stride, sceneOffset(client, buffer));
        enabled.push_back(index);
    };
    attribute(program.m_nVertex, mesh.m_nBufVertex, mesh.m_vPosition.data(), 3, GL_FLOAT, GL_FALSE, 12);
    if (mesh.HasNormals() && program.m_nNormal != -1) {
        attribute(program.m_nNormal, mesh.m_nBufNormal, mesh.m_vNormal.data(), 3, GL_FLOAT, GL_FALSE, 12);
    }
    if (!mesh.m_vTexCoord.empty() && program.m_nTexCoord != -1) {
        // Buffer 0 makes GL read these from client memory, even when positions and normals come
        // from buffers.
        attribute(program.m_nTexCoord, 0, mesh.m_vTexCoord.data(), 2, GL_FLOAT, GL_FALSE, 8);
    }
    // If the program lacks one of the bone inputs, or the mesh has no batches, it is drawn as a
    // rigid mesh instead.
    const bool skinned = mesh.IsSkinned() && program.m_nBoneCount != -1 && program.m_nBoneIndex != -1 &&
                         program.m_nBoneWeight != -1 && !mesh.m_vBatchBones.empty();
    if (!skinned) {
        if (program.m_nBoneCount != -1) {
            gl.glUniform1i(program.m_nBoneCount, 0);
        }
        DrawMeshPrimitives(&mesh, indexed);
    } else {
        const auto bones = static_cast<GLint>(mesh.m_nBonesPerVertex);
        gl.glUniform1i(program.m_nBoneCount, bones);
        // Indices are passed unnormalised, so byte 7 arrives as 7.0, while weights are normalised,
        // so 255 arrives as 1.0. Each vertex has one byte per bone, hence the stride equals the
        // bone count.
        attribute(program.m_nBoneIndex, 0, mesh.m_vBoneIndex.data(), bones, GL_UNSIGNED_BYTE, GL_FALSE, bones);
        attribute(program.m_nBoneWeight, 0, mesh.m_vBoneWeight.data(), bones, GL_UNSIGNED_BYTE, GL_TRUE, bones);
        const Matrix4 drawnNode = sceneStoredMatrix(*model, meshNode);
        const uint16_t* indices = mesh.m_nBufIndex != 0 ? nullptr : mesh.m_vIndex.data();
        // Each batch uploads its matrices from slot 0, so a vertex's bone index counts within its
        // batch's node list, not within the model's nodes.
        for (size_t batch = 0; batch < mesh.m_vBatchBones.size(); ++batch) {
            const std::vector<int32_t>& nodes = mesh.m_vBatchBones[batch];
            // A batch holds at most what the shader's matrix array takes.
            const size_t count = std::min(nodes.size(), static_cast<size_t>(CProgram::kMaxBoneMatrices));
            std::vector<Matrix4> matrices(count);
            for (size_t j = 0; j < count; ++j) {
                matrices[j] =
                    sceneNodeMatrix(*body, *model, nodes[j]) * sceneStoredMatrix(*model, nodes[j]) * drawnNode;
            }
            if (count > 0) {
                gl.glUniformMatrix4fv(program.m_nBoneMatrixArray, static_cast<GLsizei>(count), GL_FALSE,
                                      &matrices[0][0][0]);
            }
            const uint32_t start = batch < mesh.m_vBatchStart.size() ? mesh.m_vBatchStart[batch] : 0;
            // Batch starts count faces, and the last batch runs to m_nFaces. With starts 0 and 40
            // and 100 faces, batch 1 covers faces 40 to 100: first is 120, the count is 180 and
            // the byte offset in a 16-bit index buffer is 240.
            const uint32_t end = batch + 1 < mesh.m_vBatchStart.size() ? mesh.m_vBatchStart[batch + 1] : mesh.m_nFaces;
            if (end <= start) {
                continue;
            }
            const auto first = static_cast<size_t>(start) * 3;
            if (indexed) {
                gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - start) * 3), GL_UNSIGNED_SHORT,
                                  mesh.m_nBufIndex != 0 ? reinterpret_cast<const void*>(first * sizeof(uint16_t))
                                                        : static_cast<const void*>(indices + first));
            } else {
                gl.glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>((end - start) * 3));
            }
        }
    }
    for (GLuint index : enabled) {
        gl.glDisableVertexAttribArray(index);
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    CheckGLError();
}

// Relies on the attributes and the index buffer that DrawModelMesh has bound. Without strip
// lengths the mesh is a plain triangle list of three entries per face.
void CRenderEngineES2::DrawMeshPrimitives(CModelMesh* mesh, bool indexed) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    const uint16_t* indices = mesh->m_nBufIndex != 0 ? nullptr : mesh->m_vIndex.data();
    auto elements = [&](GLenum mode, uint32_t start, uint32_t count) {
        const void* at = indices != nullptr ? static_cast<const void*>(indices + start)
                                            : reinterpret_cast<const void*>(static_cast<uintptr_t>(start) * 2);
        gl.glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, at);
    };
    if (mesh->m_vStripLength.empty()) {
        const uint32_t count = mesh->m_nFaces * 3;
        if (indexed) {
            elements(GL_TRIANGLES, 0, count);
        } else {
            gl.glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
        }
        return;
    }
    uint32_t start = 0;
    for (uint32_t length : mesh->m_vStripLength) {
        if (indexed) {
            // A strip of n triangles uses n + 2 entries. Lengths 3 and 5 give 5 entries from 0,
            // then 7 entries from 5, and the next strip would start at 12.
            elements(GL_TRIANGLE_STRIP, start, length + 2);
        } else {
            gl.glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(start), static_cast<GLsizei>(length + 2));
        }
        start += length + 2;
    }
}
