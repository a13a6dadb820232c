/*
 * Computes the vertices of simple shapes and the index lists that join them. A builder works out
 * its vertex count, gets a geometry from newGeom, fills the arrays whose attribute bits it passed,
 * then adds surfaces that index these vertices as triangles or lines. Index counts are computed
 * apart from the loops that write through raw pointers, so a count and its loop must change
 * together. Indices have 16 bits: beyond 65536 vertices the casts wrap.
 */
#include "game3d/core/GeomBuilders.h"

#include "game3d/core/MathHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Hollo3D {

namespace {

constexpr float kGeomPi = std::numbers::pi_v<float>;

// Box corners are numbered xbit + 2 ybit + 4 zbit, a set bit meaning the positive half size.
Vector3 boxCorner(int k, const Vector3& half) {
    // Corner 5 is binary 101, so it lies at (+x, -y, +z).
    return Vector3((k & 1) != 0 ? half.x : -half.x, (k & 2) != 0 ? half.y : -half.y, (k & 4) != 0 ? half.z : -half.z);
}

// Two triangles a face, in the order -z, +z, -y, +x, +y, -x. The first, 0 2 1, has its edges from
// corner 0 along +y and then +x; their cross product points to -z, out of the box.
constexpr uint16_t kBoxTriangles[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 6, 5, 7, 0, 1, 4, 4, 1, 5,
                                        1, 3, 5, 5, 3, 7, 3, 2, 7, 7, 2, 6, 4, 6, 0, 0, 6, 2};
// Corner pairs that differ in one bit: the four edges at -z, the four at +z, then the four between
// them.
constexpr uint16_t kBoxEdges[24] = {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7, 7, 6, 6, 4, 0, 4, 1, 5, 2, 6, 3, 7};

void setVec3(float* array, int vertex, const Vector3& value) {
    array[vertex * 3] = value.x;
    array[vertex * 3 + 1] = value.y;
    array[vertex * 3 + 2] = value.z;
}

void setVec2(float* array, int vertex, float u, float v) {
    array[vertex * 2] = u;
    array[vertex * 2 + 1] = v;
}

void setColor(uint8_t* array, int vertex, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* color = &array[vertex * 4];
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = 255;
}

// Fills the start of the list.
template <size_t N>
CSurface& addIndices(CSurface& surface, const uint16_t (&indices)[N]) {
    // The surface must have room for N indices. It may have more: CreateBoxRGB asks for 30, copies
    // 24 here and writes the other six itself.
    std::copy(indices, indices + N, surface.m_pIndices.get());
    return surface;
}

CGeom* newGeom(const char* name, uint32_t attributes, int vertices, float radius) {
    auto* geom = new CGeom(attributes, static_cast<uint32_t>(vertices));
    geom->m_strName = name;
    geom->m_fRadius = radius;
    return geom;
}

// Rows 0..rows of `columns` vertices each as one strip, row after row; the rows join directly.
void fillGridStrip(CSurface& strip, int rows, int columns) {
    // Writes 2 x rows x columns indices. Joining rows directly needs the first and last columns at
    // the same place: with 4 columns, row 0 ends in 3 7 and row 1 begins with 4 8, and the
    // triangles 3 7 4 and 7 4 8 vanish because 7 and 4 coincide.
    uint16_t* out = strip.m_pIndices.get();
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            *out++ = static_cast<uint16_t>(j * columns + i);
            *out++ = static_cast<uint16_t>((j + 1) * columns + i);
        }
    }
}

}  // namespace

// Vertex 0 is the white origin; each axis then has its midpoint, with channel value 204, and its
// end, with 255. Axis 1 owns vertices 3 and 4.
CGeom* CreateAxisXYZ(float length) {
    CGeom* geom = newGeom("Geom-AxisXYZ", CGeom::kPosition | CGeom::kColor, 7, length);
    float* position = geom->m_pPosition.get();
    uint8_t* color = geom->m_pColor.get();
    setVec3(position, 0, Vector3(0.0f));
    setColor(color, 0, 255, 255, 255);
    for (int axis = 0; axis < 3; ++axis) {
        for (int step = 1; step <= 2; ++step) {
            Vector3 point(0.0f);
            point[axis] = length * static_cast<float>(step) / 2.0f;
            uint8_t rgb[3] = {0, 0, 0};
            rgb[axis] = step == 1 ? 204 : 255;
            const int vertex = 1 + 2 * axis + (step - 1);
            setVec3(position, vertex, point);
            setColor(color, vertex, rgb[0], rgb[1], rgb[2]);
        }
    }
    constexpr uint16_t kLines[12] = {0, 1, 0, 3, 0, 5, 1, 2, 3, 4, 5, 6};
    addIndices(geom->AddTriangles(12, GL_LINES), kLines);
    return geom;
}

CGeom* CreateBoxRGB(float sizeX, float sizeY, float sizeZ) {
    const Vector3 half(sizeX / 2.0f, sizeY / 2.0f, sizeZ / 2.0f);
    CGeom* geom = newGeom("Geom-BoxRGB", CGeom::kPosition | CGeom::kColor, 14, length(half));
    float* position = geom->m_pPosition.get();
    uint8_t* color = geom->m_pColor.get();
    for (int k = 0; k < 8; ++k) {
        setVec3(position, k, boxCorner(k, half));
        // The corner's bits switch the channels: corner 5 is (255, 0, 255).
        setColor(color, k, (k & 1) != 0 ? 255 : 0, (k & 2) != 0 ? 255 : 0, (k & 4) != 0 ? 255 : 0);
    }
    // A tick on each axis a tenth of the half size long, its own axis' channel 0 or 255, the others 47.
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            Vector3 tick(0.0f);
            tick[axis] = (side == 0 ? -half[axis] : half[axis]) / 10.0f;
            uint8_t rgb[3] = {47, 47, 47};
            rgb[axis] = side == 0 ? 0 : 255;
            const int vertex = 8 + 2 * axis + side;
            setVec3(position, vertex, tick);
            setColor(color, vertex, rgb[0], rgb[1], rgb[2]);
        }
    }
    addIndices(geom->AddTriangles(36, GL_TRIANGLES), kBoxTriangles);
    CSurface& lines = addIndices(geom->AddLines(30, GL_LINES), kBoxEdges);
    constexpr uint16_t kTicks[6] = {8, 9, 10, 11, 12, 13};
    std::copy(kTicks, kTicks + 6, lines.m_pIndices.get() + 24);
    return geom;
}

// A corner needs a different normal for each of its three faces, so the eight corners are stored
// three times: vertices 0 to 7 carry z normals, 8 to 15 y normals and 16 to 23 x normals.
CGeom* CreateBox(uint32_t color, float sizeX, float sizeY, float sizeZ) {
    const Vector3 half(sizeX / 2.0f, sizeY / 2.0f, sizeZ / 2.0f);
    CGeom* geom = newGeom("Geom-Box", CGeom::kPosition | CGeom::kTexCoord | CGeom::kNormal, 24, length(half));
    geom->m_Material.m_vColor = BytesToColor(color);
    // Per vertex: the normal's axis (0 x, 1 y, 2 z; it points to the corner's side on that axis)
    // and the texture coordinates.
    struct Face {
        int axis;
        float u, v;
    };
    // The four side faces fill the lower half of the texture side by side, a quarter wide each, in
    // the order -y, +x, +y, -x; in the upper half +z starts at u = 0 and -z at u = 0.5.
    constexpr Face kVertices[24] = {
        {2, 0.5f, 1.0f},  {2, 0.75f, 1.0f}, {2, 0.5f, 0.5f},  {2, 0.75f, 0.5f}, {2, 0.0f, 0.5f},  {2, 0.25f, 0.5f},
        {2, 0.0f, 1.0f},  {2, 0.25f, 1.0f}, {1, 0.0f, 0.0f},  {1, 0.25f, 0.0f}, {1, 0.75f, 0.0f}, {1, 0.5f, 0.0f},
        {1, 0.0f, 0.5f},  {1, 0.25f, 0.5f}, {1, 0.75f, 0.5f}, {1, 0.5f, 0.5f},  {0, 1.0f, 0.0f},  {0, 0.25f, 0.0f},
        {0, 0.75f, 0.0f}, {0, 0.5f, 0.0f},  {0, 1.0f, 0.5f},  {0, 0.25f, 0.5f}, {0, 0.75f, 0.5f}, {0, 0.5f, 0.5f},
    };
    for (int vertex = 0; vertex < 24; ++vertex) {
        const Vector3 corner = boxCorner(vertex % 8, half);
        const Face& face = kVertices[vertex];
        Vector3 normal(0.0f);
        // Vertex 13 is corner 5 with axis 1; bit 1 of 5 is clear, so the normal is -y.
        normal[face.axis] = ((vertex % 8) >> face.axis & 1) != 0 ? 1.0f : -1.0f;
        setVec3(geom->m_pPosition.get(), vertex, corner);
        setVec3(geom->m_pNormal.get(), vertex, normal);
        setVec2(geom->m_pTexCoord.get(), vertex, face.u, face.v);
    }
    constexpr uint16_t kTriangles[36] = {0,  2,  1,  1,  2,  3,  4,  5,  6,  6,  5,  7,  8,  9,  12, 12, 9,  13,
                                         10, 14, 11, 11, 14, 15, 16, 20, 18, 18, 20, 22, 17, 19, 21, 21, 19, 23};
    addIndices(geom->AddTriangles(36, GL_TRIANGLES), kTriangles);
    // Corner numbers work as indices here because the first copy of the corners is vertices 0 to
    // 7.
    addIndices(geom->AddLines(24, GL_LINES), kBoxEdges);
    return geom;
}

// Lays (columns + 1) x (rows + 1) vertices row by row from the top left. Both counts must be at
// least 1, since the fractions divide by them.
CGeom* CreatePlane(int columns, int rows, uint32_t color, bool backFacing, float width, float height, float z,
                   float uScale, float vScale) {
    const int nx = columns;
    const int ny = rows;
    const int stride = nx + 1;
    CGeom* geom = newGeom("Geom-Plane", CGeom::kPosition | CGeom::kTexCoord | CGeom::kNormal, stride * (ny + 1),
                          std::sqrt(width * width + height * height));
    geom->m_Material.m_vColor = BytesToColor(color);
    const Vector3 normal(0.0f, 0.0f, backFacing ? -1.0f : 1.0f);
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            const int vertex = j * stride + i;
            const float fx = static_cast<float>(i) / static_cast<float>(nx);
            const float fy = static_cast<float>(j) / static_cast<float>(ny);
            setVec3(geom->m_pPosition.get(), vertex,
                    Vector3(width * fx - width / 2.0f, height / 2.0f - height * fy, z));
            setVec3(geom->m_pNormal.get(), vertex, normal);
            setVec2(geom->m_pTexCoord.get(), vertex, uScale * fx, vScale * fy);
        }
    }
    // Rows joined by repeating the last index and the next row's first: degenerate triangles. A
    // leading 0 turns the winding around for the back side.
    const int stripCount = 2 * ny * (nx + 2) - 2 + (backFacing ? 1 : 0);
    // For 2 x 2 cells the count is 2 x 2 x 4 - 2 = 14: 0 3 1 4 2 5, the joint 5 3, then 3 6 4 7 5
    // 8. The joint adds an even number of indices, so the next row keeps its winding.
    uint16_t* strip = geom->AddTriangles(static_cast<uint32_t>(stripCount), GL_TRIANGLE_STRIP).m_pIndices.get();
    if (backFacing) {
        *strip++ = 0;
    }
    for (int j = 0; j < ny; ++j) {
        if (j >= 1) {
            strip[0] = strip[-1];
            strip[1] = static_cast<uint16_t>(j * stride);
            strip += 2;
        }
        for (int i = 0; i <= nx; ++i) {
            *strip++ = static_cast<uint16_t>(j * stride + i);
            *strip++ = static_cast<uint16_t>((j + 1) * stride + i);
        }
    }
    // Two indices for each vertical and horizontal cell edge: 2 x 2 cells give 2 x (6 + 6) = 24.
    const int lineCount = 2 * ((nx + 1) * ny + (ny + 1) * nx);
    uint16_t* line = geom->AddLines(static_cast<uint32_t>(lineCount), GL_LINES).m_pIndices.get();
    for (int i = 0; i <= nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            *line++ = static_cast<uint16_t>(j * stride + i);
            *line++ = static_cast<uint16_t>((j + 1) * stride + i);
        }
    }
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            *line++ = static_cast<uint16_t>(j * stride + i);
            *line++ = static_cast<uint16_t>(j * stride + i + 1);
        }
    }
    return geom;
}

// Sizes are computed from the raised counts, not from the arguments. A ring stores its first point
// twice, because u is 0 at one copy and 1 at the other. radiusZ must not be 0, as zScale divides
// by its square.
CGeom* CreateSphere(int slices, int stacks, uint32_t color, float radiusXY, float radiusZ) {
    const int s = std::max(slices, 3);
    const int t = std::max(stacks, 2);
    const int stride = s + 1;
    CGeom* geom = newGeom("Geom-Sphere", CGeom::kPosition | CGeom::kTexCoord | CGeom::kNormal, stride * (t + 1),
                          std::max(radiusXY, radiusZ));
    geom->m_Material.m_vColor = BytesToColor(color);
    // The normal of an ellipsoid follows (x / a^2, y / a^2, z / c^2); multiplying by a^2 leaves x
    // and y alone and scales z. Radii 2 and 1 give a factor of 4.
    const float zScale = radiusXY * radiusXY / (radiusZ * radiusZ);
    for (int j = 0; j <= t; ++j) {
        const float phi = kGeomPi * static_cast<float>(j) / static_cast<float>(t);
        const float z = j == 0 ? radiusZ : j == t ? -radiusZ : radiusZ * std::cos(phi);
        const float ring = radiusXY * std::sin(phi);
        for (int i = 0; i <= s; ++i) {
            const int vertex = j * stride + i;
            const float theta = 2.0f * kGeomPi * static_cast<float>(i) / static_cast<float>(s);
            // Both ends of a ring are computed alike, so the seam closes exactly.
            const bool seam = i == 0 || i == s;
            const Vector3 point(seam ? ring : ring * std::cos(theta), seam ? 0.0f : ring * std::sin(theta), z);
            setVec3(geom->m_pPosition.get(), vertex, point);
            setVec3(geom->m_pNormal.get(), vertex, normalize(Vector3(point.x, point.y, point.z * zScale)));
            setVec2(geom->m_pTexCoord.get(), vertex, static_cast<float>(i) / static_cast<float>(s),
                    1.0f - static_cast<float>(j) / static_cast<float>(t));
        }
    }
    fillGridStrip(geom->AddTriangles(static_cast<uint32_t>(2 * t * stride), GL_TRIANGLE_STRIP), t, stride);
    // The poles, the inner rings, then the meridians up and down in turn.
    const int lineCount = (t - 1) * stride + (t + 1) * (s - 1) + 2;
    // With 3 slices and 2 stacks the count is 4 + 6 + 2 = 12: 0, 4 to 7, 8, then 9 5 1 and 2 6 10.
    // Meridian 0 gets no run of its own, because the steps from one ring to the next already draw
    // it.
    uint16_t* line = geom->AddLines(static_cast<uint32_t>(lineCount), GL_LINE_STRIP).m_pIndices.get();
    *line++ = 0;
    for (int vertex = stride; vertex < t * stride; ++vertex) {
        *line++ = static_cast<uint16_t>(vertex);
    }
    *line++ = static_cast<uint16_t>(t * stride);
    for (int i = 1; i < s; ++i) {
        for (int k = 0; k <= t; ++k) {
            // The rings end at the bottom pole, so odd meridians climb and even ones descend, each
            // from the pole where the strip stands.
            const int row = i % 2 == 1 ? t - k : k;
            *line++ = static_cast<uint16_t>(i + row * stride);
        }
    }
    return geom;
}

// The side has t + 1 rings, and each cap adds a centre and s rim points, again one stride, which
// gives t + 3 strides. Stacks must be at least 1 and the height not 0, since both are divisors.
CGeom* CreateCylinder(int slices, int stacks, uint32_t color, float radiusTop, float radiusBottom, float height) {
    const int s = std::max(slices, 3);
    const int t = stacks;
    const int stride = s + 1;
    const float maxRadius = std::max(radiusTop, radiusBottom);
    CGeom* geom = newGeom("Geom-Cylinder", CGeom::kPosition | CGeom::kTexCoord | CGeom::kNormal, stride * (t + 3),
                          std::sqrt(maxRadius * maxRadius + height * height / 4.0f));
    geom->m_Material.m_vColor = BytesToColor(color);
    float* position = geom->m_pPosition.get();
    float* normal = geom->m_pNormal.get();
    float* texCoord = geom->m_pTexCoord.get();
    // The normal's z part: radii of 1 at the top and 2 at the bottom with a height of 1 give a
    // slope of 1, and the normal tilts up by 45 degrees.
    const float slope = (radiusBottom - radiusTop) / height;
    for (int j = 0; j <= t; ++j) {
        const float f = static_cast<float>(j) / static_cast<float>(t);
        const float radius = (1.0f - f) * radiusTop + f * radiusBottom;
        const float z = (0.5f - f) * height;
        for (int i = 0; i <= s; ++i) {
            const int vertex = j * stride + i;
            const float angle = 2.0f * kGeomPi * static_cast<float>(i) / static_cast<float>(s);
            const float c = std::cos(angle);
            const float sn = std::sin(angle);
            setVec3(position, vertex, Vector3(radius * c, radius * sn, z));
            setVec3(normal, vertex, normalize(Vector3(c, sn, slope)));
            setVec2(texCoord, vertex, static_cast<float>(i) / static_cast<float>(s), (1.0f - f) / 2.0f);
        }
    }
    // Caps: discs of radius 0.25 in the texture's upper half, the top on the left.
    const int capStart = (t + 1) * stride;
    // The caps have vertices of their own because their normals point along z, not outwards as on
    // the side.
    for (int k = 0; k < 2; ++k) {
        const float e = k == 0 ? 1.0f : -1.0f;
        const float radius = k == 0 ? radiusTop : radiusBottom;
        const float u0 = 0.25f + 0.5f * static_cast<float>(k);
        const int centre = capStart + k * stride;
        setVec3(position, centre, Vector3(0.0f, 0.0f, e * height / 2.0f));
        setVec3(normal, centre, Vector3(0.0f, 0.0f, e));
        setVec2(texCoord, centre, u0, 0.75f);
        for (int i = 0; i < s; ++i) {
            const int vertex = centre + 1 + i;
            const float angle = 2.0f * kGeomPi * static_cast<float>(i) / static_cast<float>(s);
            const float c = std::cos(angle);
            const float sn = std::sin(angle);
            setVec3(position, vertex, Vector3(radius * c, radius * sn, e * height / 2.0f));
            setVec3(normal, vertex, Vector3(0.0f, 0.0f, e));
            setVec2(texCoord, vertex, u0 + 0.25f * c, 0.75f + 0.25f * sn);
        }
    }
    fillGridStrip(geom->AddTriangles(static_cast<uint32_t>(2 * t * stride), GL_TRIANGLE_STRIP), t, stride);
    for (int k = 0; k < 2; ++k) {
        const int centre = capStart + k * stride;
        uint16_t* fan = geom->AddTriangles(static_cast<uint32_t>(s + 2), GL_TRIANGLE_FAN).m_pIndices.get();
        *fan++ = static_cast<uint16_t>(centre);
        // One step more than the rim has points, to close the fan: with 3 slices the rim runs 0 1
        // 2 0 on top and 2 1 0 2 at the bottom.
        for (int m = 0; m <= s; ++m) {
            // The bottom runs the rim backwards so that it faces down.
            const int rim = k == 0 ? m % s : s - 1 - m % s;
            *fan++ = static_cast<uint16_t>(centre + 1 + rim);
        }
    }
    uint16_t* side = geom->AddLines(static_cast<uint32_t>(capStart), GL_LINE_STRIP).m_pIndices.get();
    for (int vertex = 0; vertex < capStart; ++vertex) {
        side[vertex] = static_cast<uint16_t>(vertex);
    }
    // Column 0 is left out: the side strip draws it when it steps from the end of one ring to the
    // start of the next.
    for (int i = 1; i < s; ++i) {
        uint16_t* column = geom->AddLines(static_cast<uint32_t>(t + 1), GL_LINE_STRIP).m_pIndices.get();
        for (int k = 0; k <= t; ++k) {
            column[k] = static_cast<uint16_t>(i + k * stride);
        }
    }
    return geom;
}

}  // namespace Hollo3D
