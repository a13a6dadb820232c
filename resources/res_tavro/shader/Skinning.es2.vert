// Skinning, put in front of a vertex shader: up to four bones per vertex (BoneCount of them) from
// one batch of bone matrices. With BoneCount 0 a vertex stays as it is. The array's size leaves
// room in the ES 2 minimum of 128 vertex uniform vectors for the largest lighting program; the
// engine draws skinned meshes in batches that fit.
attribute vec4 inBoneIndex;
attribute vec4 inBoneWeight;

uniform int BoneCount;
uniform mat4 BoneMatrixArray[25];

void SkinVertex(inout vec4 position, inout vec3 normal) {
    if (BoneCount <= 0) {
        return;
    }
    vec4 skinnedPosition = vec4(0.0);
    vec3 skinnedNormal = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        if (i < BoneCount) {
            mat4 bone = BoneMatrixArray[int(inBoneIndex[i])];
            skinnedPosition += bone * position * inBoneWeight[i];
            skinnedNormal += (bone * vec4(normal, 0.0)).xyz * inBoneWeight[i];
        }
    }
    position = skinnedPosition;
    normal = skinnedNormal;
}
