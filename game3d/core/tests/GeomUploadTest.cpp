// Uploading a geometry: every array and index list goes into a buffer object of its own, byte for
// byte, the client copies are freed, nothing is uploaded twice, and every buffer goes with the
// geometry.

#include "game3d/core/BufferObject.h"
#include "game3d/core/GeomBuilders.h"
#include "tests/support/graphics/RecordingGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace Hollo3D {
namespace {

std::vector<uint8_t> bytesOf(const void* data, size_t size) {
    if (data == nullptr) {
        return {};
    }
    const auto* begin = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(begin, begin + size);
}

// A client array as it was before the upload, and the slot of its buffer.
struct ArrayCopy {
    const char* what;
    std::vector<uint8_t> bytes;
    const GLuint* buffer;
};

TEST(GeomUpload, BuffersHoldTheClientArraysAndGoWithTheGeometry) {
    support::RecordingGL gl;
    // Colours in the one, texture coordinates and normals and both kinds of index lists in the other.
    for (CGeom* made : {CreateBoxRGB(2.0f, 2.0f, 2.0f), CreateCylinder(10, 2, 0xFFFFFF66, 0.3f, 0.5f, 1.0f)}) {
        std::unique_ptr<CGeom> geom(made);
        SCOPED_TRACE(geom->m_strName);
        const size_t n = geom->m_nVertices;
        const ArrayCopy arrays[] = {
            {"positions", bytesOf(geom->m_pPosition.get(), n * 12), &geom->m_nBufPosition},
            {"colours", bytesOf(geom->m_pColor.get(), n * 4), &geom->m_nBufColor},
            {"texture coordinates", bytesOf(geom->m_pTexCoord.get(), n * 8), &geom->m_nBufTexCoord},
            {"normals", bytesOf(geom->m_pNormal.get(), n * 12), &geom->m_nBufNormal},
            {"tangents", bytesOf(geom->m_pTangent.get(), n * 12), &geom->m_nBufTangent},
            {"binormals", bytesOf(geom->m_pBinormal.get(), n * 12), &geom->m_nBufBinormal},
        };
        std::vector<const CSurface*> surfaces;
        std::vector<std::vector<uint8_t>> indices;
        for (const auto* set : {&geom->m_vTriangles, &geom->m_vLines}) {
            for (const auto& surface : *set) {
                surfaces.push_back(surface.get());
                indices.push_back(bytesOf(surface->m_pIndices.get(), surface->m_nCount * 2));
            }
        }
        gl.clearCalls();

        geom->UploadVBO();

        std::vector<GLuint> names;
        for (const ArrayCopy& array : arrays) {
            if (array.bytes.empty()) {
                EXPECT_EQ(*array.buffer, 0u) << array.what;
                continue;
            }
            ASSERT_NE(*array.buffer, 0u) << array.what;
            EXPECT_EQ(gl.bufferBytes(*array.buffer), array.bytes) << array.what;
            names.push_back(*array.buffer);
        }
        for (size_t i = 0; i < surfaces.size(); ++i) {
            EXPECT_EQ(surfaces[i]->m_pIndices, nullptr);
            ASSERT_NE(surfaces[i]->m_nIBO, 0u);
            EXPECT_EQ(gl.bufferBytes(surfaces[i]->m_nIBO), indices[i]) << "index list " << i;
            names.push_back(surfaces[i]->m_nIBO);
        }
        EXPECT_TRUE(!geom->m_pPosition && !geom->m_pColor && !geom->m_pTexCoord && !geom->m_pNormal &&
                    !geom->m_pTangent && !geom->m_pBinormal);
        // Vertex arrays on the array target, then that target unbound, then the index lists.
        const std::vector<std::string> uploads = gl.callsStartingWith("glB");
        const auto unbind = std::find(uploads.begin(), uploads.end(), "glBindBuffer(0x8892, 0x0)");
        ASSERT_NE(unbind, uploads.end());
        EXPECT_EQ(std::count_if(uploads.begin(), unbind,
                                [](const std::string& call) { return call.rfind("glBufferData(0x8892, ", 0) == 0; }),
                  static_cast<long>(names.size() - surfaces.size()));
        EXPECT_EQ(std::count_if(unbind, uploads.end(),
                                [](const std::string& call) { return call.rfind("glBufferData(0x8893, ", 0) == 0; }),
                  static_cast<long>(surfaces.size()));

        // A named slot keeps its buffer, and so does a second upload of the whole geometry.
        gl.clearCalls();
        const float other[3] = {1.0f, 2.0f, 3.0f};
        const GLuint positions = geom->m_nBufPosition;
        CreateBufferObject(geom->m_nBufPosition, other, sizeof other, GL_ARRAY_BUFFER);
        geom->UploadVBO();
        EXPECT_EQ(geom->m_nBufPosition, positions);
        EXPECT_EQ(gl.countCalls("glGenBuffers"), 0u);
        EXPECT_EQ(gl.countCalls("glBufferData"), 0u);

        const size_t deletedBefore = gl.deletedBuffers().size();
        geom.reset();
        std::vector<GLuint> deleted(gl.deletedBuffers().begin() + static_cast<long>(deletedBefore),
                                    gl.deletedBuffers().end());
        std::sort(deleted.begin(), deleted.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(deleted, names);
    }
}

TEST(GeomUpload, NoDataMakesNoBuffer) {
    support::RecordingGL gl;
    GLuint name = 0;
    CreateBufferObject(name, nullptr, 12, GL_ARRAY_BUFFER);
    EXPECT_EQ(name, 0u);
    EXPECT_TRUE(gl.calls().empty());
}

}  // namespace
}  // namespace Hollo3D
