#pragma once
// Lit, textured bodies: ambient, diffuse and specular light from the one light of the scene, in
// model space, and, when built with fog, a fade to the fog colour under the fog plane. Drawing
// with no light set is a programming error.

#include "game3d/render/CProgramEye.h"
#include "game3d/render/CShaderFog.h"
#include "game3d/render/CShaderLighting.h"

namespace Hollo3D {

class CProgramLighting : public CProgramEye, public CShaderLighting, public CShaderFog {
public:
    // The eye program's matrices, then the light's position in model space (as a unit direction)
    // and the fog plane in model space, when there is one.
    void ActiveMatrix(const Matrix4& projection, const Matrix4& view, const Matrix4& model) override;
    // The plain program's constant colour and texture, then the material lit by the light:
    // ambient, diffuse and specular products and the shininess.
    void SetMaterial(const CMaterial& material, const Vector4& color) override;
    void InitParam() override;
};

}  // namespace Hollo3D
