#pragma once
// One GL program of the render engine: a vertex and a fragment shader compiled from the text it is
// given, the engine's six vertex attributes bound to fixed locations, and the locations of the
// standard uniforms and attributes (-1 for those the shaders do not use, and every upload to them
// is skipped). A shader that does not compile or a program that does not link prints its log to
// standard output and ends the process with status 1: the shader files ship with the program.
// Main thread only (GL context).

#include "game3d/core/Vectormath.h"

#include <cstdint>

namespace Hollo3D {

class CMaterial;

class CProgram {
public:
    // Fixed attribute locations, bound before every link.
    enum : uint32_t {
        ATTRIB_VERTEX = 0,      // inVertex: 2 or 3 floats
        ATTRIB_COLOR = 1,       // inColor: 4 normalised bytes, or a constant of 4 floats
        ATTRIB_NORMAL = 2,      // inNormal: 3 floats
        ATTRIB_TEXCOORD = 3,    // inTexCoord: 2 floats
        ATTRIB_BONEINDEX = 4,   // inBoneIndex: unsigned bytes
        ATTRIB_BONEWEIGHT = 5,  // inBoneWeight: normalised unsigned bytes
    };
    // The size of BoneMatrixArray in "Skinning.es2.vert": what the ES 2 minimum of 128 vertex
    // uniform vectors leaves beside the other uniforms of the largest lighting program (per-vertex
    // light with cascades: 26 vectors, each counted whole). A skinned mesh is drawn in batches of
    // at most this many bones.
    static constexpr int kMaxBoneMatrices = 25;

    CProgram() = default;
    virtual ~CProgram();
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    // BuildProgram, then InitParam of the derived program.
    virtual void Create(const char* vertexSource, const char* fragmentSource);
    // Deletes the shaders and the program; the locations keep their values until the next Create.
    virtual void Release();
    // Called after the program is made current.
    virtual void Begin() {}
    // Projection, model-view (view x model) and their product, to the uniforms there are.
    virtual void ActiveMatrix(const Matrix4& projection, const Matrix4& view, const Matrix4& model);
    // The constant colour material colour x colour, and the material's texture (the white one when
    // it has none) on the active unit.
    virtual void SetMaterial(const CMaterial& material, const Vector4& color);
    virtual void SetTangentSpace(const Vector3& /*tangent*/, const Vector3& /*binormal*/, const Vector3& /*normal*/) {}
    // Uses the program and looks up the standard names; the diffuse sampler reads unit 0.
    virtual void InitParam();

    // For geometry given in world space.
    void SetModelviewProjection(const Matrix4& matrix);

    // The shader's name; prints the log and exits with status 1 when it does not compile.
    static uint32_t CompileShader(const char* source, uint32_t type);
    // Compiles both shaders, binds the six attributes and links; prints the log and exits with
    // status 1 when it does not link.
    void BuildProgram(const char* vertexSource, const char* fragmentSource);

    uint32_t m_nVertexShader = 0;
    uint32_t m_nFragmentShader = 0;
    uint32_t m_nProgram = 0;  // 0 until built

    int32_t m_nProjection = -1;
    int32_t m_nModelview = -1;
    int32_t m_nModelviewProjection = -1;
    int32_t m_nSamplerDiffuse = -1;
    int32_t m_nCameraViewport = -1;
    int32_t m_nVertex = -1;
    int32_t m_nColor = -1;
    int32_t m_nNormal = -1;
    int32_t m_nTexCoord = -1;
    int32_t m_nBoneCount = -1;
    int32_t m_nBoneMatrixArray = -1;
    int32_t m_nBoneMatrixArrayIT = -1;
    int32_t m_nBoneIndex = -1;
    int32_t m_nBoneWeight = -1;
};

}  // namespace Hollo3D
