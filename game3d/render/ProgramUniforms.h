#pragma once
// Uploads of the programs, each skipped when the location is -1 (the shaders do not use the name):
// uniforms of a matrix, of three or four floats, and the constant value of an attribute.

#include "game3d/core/Vectormath.h"

#include <cstdint>

namespace Hollo3D {

void SetUniformMatrix(int32_t location, const Matrix4& matrix);
void SetUniform1(int32_t location, float value);
// The first three components.
void SetUniform3(int32_t location, const Vector3& value);
void SetUniform4(int32_t location, const Vector4& value);
void SetConstantAttribute(int32_t location, const Vector4& value);
// Looks up a sampler of the program in use and, when it has it, points it at the texture unit.
int32_t LookUpSampler(uint32_t program, const char* name, int unit);

}  // namespace Hollo3D
