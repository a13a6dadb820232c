/*
 * Extends the lighting program with cascaded shadows. For each model it builds one matrix per
 * cascade, from model space to that cascade's band of the shadow map, and the depth at which each
 * cascade ends. The crops and splits are read from the light at every call, so they must be up to
 * date before ActiveMatrix.
 */
#include "game3d/render/CProgramShadowCSM.h"

#include "game3d/render/ProgramUniforms.h"
#include "game3d/scene/CLight.h"
#include "platform/gl/GLFunctions.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

namespace Hollo3D {

namespace {

// The depth-buffer value (0 at near, 1 at far) of a point that far in front of the camera.
float ShadowCSMDepthOf(const Matrix4& projection, float distance) {
    // The camera looks along negative z. With a usual GL perspective, near 1 and far 3, a distance
    // of 1.5 gives 0 after the division and 0.5 here.
    const Vector4 clip = projection * Vector4(0.0f, 0.0f, -distance, 1.0f);
    return clip.z / clip.w * 0.5f + 0.5f;
}

}  // namespace

void CProgramShadowCSM::InitParam() {
    CProgramLighting::InitParam();
    const plat::gl::GLFunctions& gl = plat::gl::api();
    m_nMatrixCSM = gl.glGetUniformLocation(m_nProgram, "MatrixCSM");
    m_nDepthCSM = gl.glGetUniformLocation(m_nProgram, "DepthCSM");
    m_nSamplerShadowmap = LookUpSampler(m_nProgram, "SamplerShadowmap", 1);
}

void CProgramShadowCSM::ActiveMatrix(const Matrix4& projection, const Matrix4& view, const Matrix4& model) {
    CProgramLighting::ActiveMatrix(projection, view, model);
    // The base call above has already checked that there is a light, so it must stay first.
    const CLight& light = *m_pLight;
    // Further crops are ignored, which keeps the loop within the fixed array.
    const int count = std::min(static_cast<int>(light.m_vCrops.size()), kMaxCascades);
    Matrix4 matrices[kMaxCascades];
    // Depth ends at 1, so 2 marks a cascade whose end is never reached.
    Vector4 depths(2.0f);
    const Matrix4 lightModel = light.m_mView * model;
    for (int i = 0; i < count; ++i) {
        const CropProjection& crop = light.m_vCrops[static_cast<size_t>(i)];
        const float start = crop.m_fOffset;
        const float extent = crop.m_fWidth;
        // Written column by column. It takes x and z from -1..1 to 0..1, and y to start..start +
        // extent: with start 0.25 and extent 0.25, y -1 lands on 0.25 and y 1 on 0.5.
        const Matrix4 band(0.5f, 0.0f, 0.0f, 0.0f,           //
                           0.0f, extent / 2.0f, 0.0f, 0.0f,  //
                           0.0f, 0.0f, 0.5f, 0.0f,           //
                           0.5f, start + extent / 2.0f, 0.5f, 1.0f);
        matrices[i] = band * crop.m_mProjection * lightModel;
        // A light whose split list is shorter than its crops leaves that cascade beyond every depth.
        const size_t split = static_cast<size_t>(i) + 1;
        // Cascade i ends at split i + 1; split 0 is not used here.
        if (split < light.m_vSplits.size()) {
            depths[i] = ShadowCSMDepthOf(projection, light.m_vSplits[split]);
        }
    }
    // Only the first count matrices have been filled in, so no more than those are sent, and none
    // when there are no crops.
    if (m_nMatrixCSM != -1 && count > 0) {
        plat::gl::api().glUniformMatrix4fv(m_nMatrixCSM, count, GL_FALSE, glm::value_ptr(matrices[0]));
    }
    SetUniform4(m_nDepthCSM, depths);
}

}  // namespace Hollo3D
