// The built-in shapes: sizes and index lists for the arguments the engine builds them with, the
// box tables, and the shapes checked by geometry: triangles wind outward, normals point out, the
// wire lines run along the surface and the bounding radius holds every vertex.

#include "game3d/core/GeomBuilders.h"
#include "game3d/core/tests/MathExpect.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace Hollo3D::testing {
namespace {

// Mode and length of one index list. The defaulted == lets whole vectors of these be compared in
// one expectation.
struct ListSize {
    GLenum mode;
    uint32_t count;
    bool operator==(const ListSize&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints lists as (0x5,
// 256) and not as raw bytes. Without the return to std::dec the count would come out in hex too,
// 256 as 100.
std::ostream& operator<<(std::ostream& out, const ListSize& list) {
    return out << "(0x" << std::hex << list.mode << std::dec << ", " << list.count << ")";
}

std::vector<ListSize> sizesOf(const std::vector<std::unique_ptr<CSurface>>& set) {
    std::vector<ListSize> sizes;
    for (const auto& surface : set) {
        sizes.push_back({surface->m_nMode, surface->m_nCount});
    }
    return sizes;
}

// One list followed by restCount equal ones. The cylinder's wire lists are one strip of 33 and
// nine strips of 3, ten lists in all.
std::vector<ListSize> repeated(ListSize first, ListSize rest, int restCount) {
    std::vector<ListSize> sizes{first};
    sizes.insert(sizes.end(), static_cast<size_t>(restCount), rest);
    return sizes;
}

constexpr uint32_t kPTN = CGeom::kPosition | CGeom::kTexCoord | CGeom::kNormal;
constexpr uint32_t kPC = CGeom::kPosition | CGeom::kColor;
constexpr float k128 = 128.0f / 255.0f;
constexpr float k238 = 238.0f / 255.0f;

// One row of expectations for a builder call. The row keeps the call and not its result, so each
// test builds a geometry of its own and can delete it.
struct Shape {
    const char* what;
    std::function<CGeom*()> make;
    uint32_t vertices;
    uint32_t attributes;
    float radius;
    const char* name;
    // The builders' colour argument holds red in its lowest byte and alpha in its highest:
    // 0x80402010 is expected as 16, 32, 64 and 128, each divided by 255.
    Vector4 color;
    std::vector<ListSize> triangles;
    std::vector<ListSize> lines;
    bool closed;  // encloses the origin: triangles face away from it and normals point out of it
};

// The test scene's seven geometries, the render engine's four, and a back-facing plane of 2 x 3 cells.
const std::vector<Shape>& Shapes() {
    // Counts follow from the cell arguments. A sphere of 15 slices and 8 stacks has 16 * 9 = 144
    // vertices and 8 * 16 * 2 = 256 strip indices. The far grid has 11 * 11 = 121 vertices, and
    // its strip takes 10 rows of 22 indices plus 2 for each of the 9 joins, 238 in all. Box radii
    // are half the space diagonal: for 1.0, 1.2, 1.4 that is sqrt(0.25 + 0.36 + 0.49) = 1.0488.
    static const std::vector<Shape> shapes = {
        {"scene axes",
         [] { return CreateAxisXYZ(10.0f); },
         7,
         kPC,
         10.0f,
         "Geom-AxisXYZ",
         Vector4(1.0f),
         {{GL_LINES, 12}},
         {},
         false},
        {"scene box 1",
         [] { return CreateBox(0xFF6666FF, 1.0f, 1.2f, 1.4f); },
         24,
         kPTN,
         1.0488088f,
         "Geom-Box",
         Vector4(1.0f, 0.4f, 0.4f, 1.0f),
         {{GL_TRIANGLES, 36}},
         {{GL_LINES, 24}},
         true},
        {"scene sphere 1",
         [] { return CreateSphere(15, 8, 0xFF66FFFF, 0.6f, 0.6f); },
         144,
         kPTN,
         0.6f,
         "Geom-Sphere",
         Vector4(1.0f, 1.0f, 0.4f, 1.0f),
         {{GL_TRIANGLE_STRIP, 256}},
         {{GL_LINE_STRIP, 240}},
         true},
        {"scene box 2",
         [] { return CreateBox(0xFFFF6666, 1.0f, 0.8f, 0.6f); },
         24,
         kPTN,
         0.70710678f,
         "Geom-Box",
         Vector4(0.4f, 0.4f, 1.0f, 1.0f),
         {{GL_TRIANGLES, 36}},
         {{GL_LINES, 24}},
         true},
        {"scene sphere 2",
         [] { return CreateSphere(10, 12, 0xFF808080, 0.5f, 0.9f); },
         143,
         kPTN,
         0.9f,
         "Geom-Sphere",
         Vector4(k128, k128, k128, 1.0f),
         {{GL_TRIANGLE_STRIP, 264}},
         {{GL_LINE_STRIP, 240}},
         true},
        {"scene cylinder",
         [] { return CreateCylinder(10, 2, 0xFFFFFF66, 0.3f, 0.5f, 1.0f); },
         55,
         kPTN,
         0.70710678f,
         "Geom-Cylinder",
         Vector4(0.4f, 1.0f, 1.0f, 1.0f),
         {{GL_TRIANGLE_STRIP, 44}, {GL_TRIANGLE_FAN, 12}, {GL_TRIANGLE_FAN, 12}},
         repeated({GL_LINE_STRIP, 33}, {GL_LINE_STRIP, 3}, 9),
         true},
        {"scene box 3",
         [] { return CreateBox(0xFF66EE66, 0.8f, 0.5f, 1.8f); },
         24,
         kPTN,
         1.0161201f,
         "Geom-Box",
         Vector4(0.4f, k238, 0.4f, 1.0f),
         {{GL_TRIANGLES, 36}},
         {{GL_LINES, 24}},
         true},
        {"engine axes",
         [] { return CreateAxisXYZ(1.0f); },
         7,
         kPC,
         1.0f,
         "Geom-AxisXYZ",
         Vector4(1.0f),
         {{GL_LINES, 12}},
         {},
         false},
        {"engine RGB box",
         [] { return CreateBoxRGB(2.0f, 2.0f, 2.0f); },
         14,
         kPC,
         1.7320508f,
         "Geom-BoxRGB",
         Vector4(1.0f),
         {{GL_TRIANGLES, 36}},
         {{GL_LINES, 30}},
         true},
        {"engine screen quad",
         [] { return CreatePlane(1, 1, 0xFFFFFFFF, false, 2.01f, 2.01f, -1.0f, 1.0f, 1.0f); },
         4,
         kPTN,
         2.8425693f,
         "Geom-Plane",
         Vector4(1.0f),
         {{GL_TRIANGLE_STRIP, 4}},
         {{GL_LINES, 8}},
         false},
        {"engine far grid",
         [] { return CreatePlane(10, 10, 0xFFFFFFFF, false, 1.98f, 1.98f, 1.0f, 1.0f, 1.0f); },
         121,
         kPTN,
         2.8001428f,
         "Geom-Plane",
         Vector4(1.0f),
         {{GL_TRIANGLE_STRIP, 238}},
         {{GL_LINES, 440}},
         false},
        {"back-facing plane",
         [] { return CreatePlane(2, 3, 0x80402010, true, 4.0f, 3.0f, 0.5f, 2.0f, 1.0f); },
         12,
         kPTN,
         5.0f,
         "Geom-Plane",
         Vector4(16.0f / 255.0f, 32.0f / 255.0f, 64.0f / 255.0f, k128),
         {{GL_TRIANGLE_STRIP, 23}},
         {{GL_LINES, 34}},
         false},
    };
    return shapes;
}

// Arrays are packed three floats to a vertex, so vertex 5 starts at float 15. The index is not
// checked against the array's size.
Vector3 vec3At(const float* array, int vertex) {
    return Vector3(array[vertex * 3], array[vertex * 3 + 1], array[vertex * 3 + 2]);
}

using Triangle = std::array<int, 3>;
using Segment = std::array<int, 2>;

// The triangles a list draws, as GL assembles them.
std::vector<Triangle> trianglesOf(const CSurface& list) {
    // A list in any other mode, such as the axes' GL_LINES, gives no triangles.
    std::vector<Triangle> out;
    const uint16_t* ix = list.m_pIndices.get();
    const int n = static_cast<int>(list.m_nCount);
    if (list.m_nMode == GL_TRIANGLES) {
        for (int k = 0; k + 2 < n; k += 3) {
            out.push_back({ix[k], ix[k + 1], ix[k + 2]});
        }
    } else if (list.m_nMode == GL_TRIANGLE_STRIP) {
        for (int k = 0; k + 2 < n; ++k) {
            // Winding alternates along a strip, so odd triangles swap their first two corners to
            // keep one facing. The strip 0, 2, 1, 3 gives (0, 2, 1) and then (1, 2, 3).
            out.push_back(k % 2 == 0 ? Triangle{ix[k], ix[k + 1], ix[k + 2]} : Triangle{ix[k + 1], ix[k], ix[k + 2]});
        }
    } else if (list.m_nMode == GL_TRIANGLE_FAN) {
        // The first index is shared by the whole fan, so n indices make n - 2 triangles: a
        // cylinder cap's 12 make 10, one for each slice.
        for (int k = 1; k + 1 < n; ++k) {
            out.push_back({ix[0], ix[k], ix[k + 1]});
        }
    }
    return out;
}

std::vector<Segment> segmentsOf(const CSurface& list) {
    std::vector<Segment> out;
    const uint16_t* ix = list.m_pIndices.get();
    const int n = static_cast<int>(list.m_nCount);
    // GL_LINES pairs its indices off, while a strip reuses each end as the next start. A box's 24
    // indices are 12 segments, and a strip of 33 is 32.
    const int step = list.m_nMode == GL_LINES ? 2 : 1;
    for (int k = 0; k + 1 < n; k += step) {
        out.push_back({ix[k], ix[k + 1]});
    }
    return out;
}

TEST(GeomBuilder, SizesNamesAndIndexListsOfTheEnginesShapes) {
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.what);
        std::unique_ptr<CGeom> geom(shape.make());
        EXPECT_EQ(geom->m_nVertices, shape.vertices);
        EXPECT_EQ(geom->m_nAttributes, shape.attributes);
        EXPECT_NEAR(geom->m_fRadius, shape.radius, 1e-6f);
        EXPECT_EQ(geom->m_strName, shape.name);
        // A new shape has no counted holder, and the unique_ptr that owns it here does not count
        // as one.
        EXPECT_EQ(geom->m_nRefCount, 0);
        EXPECT_TRUE(Near(geom->m_Material.m_vColor, shape.color));
        EXPECT_EQ(sizesOf(geom->m_vTriangles), shape.triangles);
        EXPECT_EQ(sizesOf(geom->m_vLines), shape.lines);
        EXPECT_EQ(geom->m_nBufPosition, 0u);  // nothing uploaded yet
        for (const auto* set : {&geom->m_vTriangles, &geom->m_vLines}) {
            for (const auto& list : *set) {
                for (uint32_t k = 0; k < list->m_nCount; ++k) {
                    // The tests below use indices to read the position array directly, and GL
                    // would fetch past the buffer for one that is too large. ASSERT stops at the
                    // first bad index instead of reporting every one.
                    ASSERT_LT(list->m_pIndices[k], shape.vertices);
                }
            }
        }
    }
}

TEST(GeomBuilder, ShapesFaceOutwardAndTheirLinesRunAlongTheSurface) {
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.what);
        std::unique_ptr<CGeom> geom(shape.make());
        const float* position = geom->m_pPosition.get();
        // Null for the shapes with colours and no normals, the axes and the RGB box, so each use
        // below tests it first.
        const float* normal = geom->m_pNormal.get();
        auto at = [&](int vertex) { return vec3At(position, vertex); };

        // The radius holds every vertex, and a closed shape reaches it.
        float farthest = 0.0f;
        for (uint32_t v = 0; v < geom->m_nVertices; ++v) {
            farthest = std::max(farthest, length(at(static_cast<int>(v))));
            if (normal != nullptr) {
                const Vector3 n = vec3At(normal, static_cast<int>(v));
                EXPECT_NEAR(length(n), 1.0f, 1e-5f) << "normal " << v;
                if (shape.closed) {
                    // The origin lies inside a closed shape, so a vertex's position vector points
                    // outward there and an outward normal has a positive dot product with it.
                    EXPECT_GT(dot(n, at(static_cast<int>(v))), 0.0f) << "normal " << v << " points inward";
                }
            }
        }
        EXPECT_LE(farthest, shape.radius * (1.0f + 1e-6f));
        // A plane's expected radius is its full diagonal, sqrt(16 + 9) = 5 for the 4 by 3 one, so
        // planes are held to the upper bound alone. The axes have no wire lists and are checked
        // for an exact fit along with the closed shapes.
        if (shape.closed || shape.lines.empty()) {
            EXPECT_NEAR(farthest, shape.radius, 1e-5f);
        }

        std::vector<Segment> edges;
        int drawn = 0;
        for (const auto& list : geom->m_vTriangles) {
            for (const Triangle& t : trianglesOf(*list)) {
                // The cross product points to the side from which the corners run
                // counterclockwise, and its length is twice the triangle's area, so a near-zero
                // length marks a triangle that covers nothing.
                const Vector3 face = cross(at(t[1]) - at(t[0]), at(t[2]) - at(t[0]));
                if (length(face) < 1e-7f) {
                    continue;  // degenerate: a strip's join or a pole
                }
                ++drawn;
                // Only triangles with an area add edges, so a wire line that matches nothing but a
                // strip's join is caught below.
                edges.insert(edges.end(), {Segment{t[0], t[1]}, Segment{t[1], t[2]}, Segment{t[2], t[0]}});
                const Vector3 centroid = (at(t[0]) + at(t[1]) + at(t[2])) / 3.0f;
                if (shape.closed) {
                    EXPECT_GT(dot(face, centroid), 0.0f) << "triangle " << t[0] << ", " << t[1] << ", " << t[2];
                }
                if (normal != nullptr) {
                    for (int v : t) {
                        // This holds for open shapes too, so the back-facing plane must turn its
                        // normals together with its winding.
                        EXPECT_GT(dot(face, vec3At(normal, v)), 0.0f)
                            << "triangle " << t[0] << ", " << t[1] << ", " << t[2] << " against normal " << v;
                    }
                }
            }
        }
        // If every triangle were skipped as degenerate, the checks in the loop would pass without
        // testing anything. The axes are left out because their list in m_vTriangles is made of
        // lines.
        if (!geom->m_vTriangles.empty() && geom->m_vTriangles[0]->m_nMode != GL_LINES) {
            EXPECT_GT(drawn, 0);
        }

        // Every wire segment is an edge of a drawn triangle (by position). The RGB box's axis ticks
        // are the one exception: they sit inside the box.
        auto sameEdge = [&](const Segment& a, const Segment& b) {
            auto close = [&](int u, int v) { return length(at(u) - at(v)) < 1e-5f; };
            // Edges are matched by place and in either direction, since vertices that share a
            // corner have different indices: a box has 24 vertices on 8 corners.
            return (close(a[0], b[0]) && close(a[1], b[1])) || (close(a[0], b[1]) && close(a[1], b[0]));
        };
        for (const auto& list : geom->m_vLines) {
            for (const Segment& s : segmentsOf(*list)) {
                // Zero-length segments have no edge to match. Vertices from 8 on are ticks only in
                // the RGB box, so the colour attribute is tested as well; in the other shapes such
                // indices are ordinary surface vertices.
                if (length(at(s[0]) - at(s[1])) < 1e-6f || ((geom->m_nAttributes & CGeom::kColor) != 0 && s[0] >= 8)) {
                    continue;
                }
                EXPECT_TRUE(std::any_of(edges.begin(), edges.end(), [&](const Segment& e) { return sameEdge(s, e); }))
                    << "segment " << s[0] << ", " << s[1];
            }
        }
    }
}

// Smooth normals are the surface's own: the ellipsoid's gradient at each vertex, and on the
// cylinder's side square to the straight line from the top rim to the bottom rim.
TEST(GeomBuilder, CurvedNormalsFollowTheSurface) {
    // The two radii differ on purpose of the check: on a round sphere the normalized position
    // would pass as a normal, while here it does so only at the poles and the equator.
    const float r = 0.5f;
    const float rz = 0.9f;
    std::unique_ptr<CGeom> sphere(CreateSphere(10, 12, 0xFFFFFFFF, r, rz));
    for (int v = 0; v < static_cast<int>(sphere->m_nVertices); ++v) {
        const Vector3 p = vec3At(sphere->m_pPosition.get(), v);
        EXPECT_NEAR((p.x * p.x + p.y * p.y) / (r * r) + p.z * p.z / (rz * rz), 1.0f, 1e-5f) << "vertex " << v;
        // The gradient's common factor 2 is left out because normalizing removes it. At the pole
        // (0, 0, 0.9) the sum above is 0.81 / 0.81 = 1 and the gradient is (0, 0, 1).
        const Vector3 gradient = normalize(Vector3(p.x / (r * r), p.y / (r * r), p.z / (rz * rz)));
        EXPECT_TRUE(Near(vec3At(sphere->m_pNormal.get(), v), gradient, 1e-5f)) << "vertex " << v;
    }

    const int slices = 10;
    const int stacks = 2;
    std::unique_ptr<CGeom> cylinder(CreateCylinder(slices, stacks, 0xFFFFFFFF, 0.3f, 0.5f, 1.0f));
    for (int i = 0; i <= slices; ++i) {
        // The side's vertices come first in the array, in rows of slices + 1 because the seam
        // column is stored twice. With 10 slices, row 2 of column 3 is vertex 25.
        auto side = [&](int row) { return vec3At(cylinder->m_pPosition.get(), row * (slices + 1) + i); };
        const Vector3 line = side(stacks) - side(0);
        EXPECT_NEAR(length(cross(side(1) - side(0), line)), 0.0f, 1e-6f) << "column " << i << " is not straight";
        for (int row = 0; row <= stacks; ++row) {
            const Vector3 n = vec3At(cylinder->m_pNormal.get(), row * (slices + 1) + i);
            // The rims have radii 0.3 and 0.5, so the side slopes and a purely radial normal would
            // fail here.
            EXPECT_NEAR(dot(n, line), 0.0f, 1e-6f) << "column " << i << " row " << row;
        }
    }
}

TEST(GeomBuilder, BoxTablesRowByRow) {
    // Half sizes 1, 2, 3; corner k = xbit + 2 ybit + 4 zbit.
    const Vector3 corners[8] = {{-1, -2, -3}, {1, -2, -3}, {-1, 2, -3}, {1, 2, -3},
                                {-1, -2, 3},  {1, -2, 3},  {-1, 2, 3},  {1, 2, 3}};
    // Three different sizes make swapped axes show up, which the cube in the shape table could not
    // do.
    std::unique_ptr<CGeom> rgb(CreateBoxRGB(2.0f, 4.0f, 6.0f));
    // A corner's colour follows its bits: corner 5 is 1 + 4, so x and z are positive and red and
    // blue are 255. The last six rows are the axis ticks, at a tenth of the half sizes, with 0 or
    // 255 in their own axis's channel and 47 in the other two.
    const struct {
        Vector3 position;
        uint8_t color[4];
    } rgbRows[14] = {
        {corners[0], {0, 0, 0, 255}},       {corners[1], {255, 0, 0, 255}},     {corners[2], {0, 255, 0, 255}},
        {corners[3], {255, 255, 0, 255}},   {corners[4], {0, 0, 255, 255}},     {corners[5], {255, 0, 255, 255}},
        {corners[6], {0, 255, 255, 255}},   {corners[7], {255, 255, 255, 255}}, {{-0.1f, 0, 0}, {0, 47, 47, 255}},
        {{0.1f, 0, 0}, {255, 47, 47, 255}}, {{0, -0.2f, 0}, {47, 0, 47, 255}},  {{0, 0.2f, 0}, {47, 255, 47, 255}},
        {{0, 0, -0.3f}, {47, 47, 0, 255}},  {{0, 0, 0.3f}, {47, 47, 255, 255}},
    };
    for (int v = 0; v < 14; ++v) {
        EXPECT_TRUE(Near(vec3At(rgb->m_pPosition.get(), v), rgbRows[v].position)) << "RGB box vertex " << v;
        EXPECT_EQ(std::memcmp(&rgb->m_pColor[v * 4], rgbRows[v].color, 4), 0) << "RGB box vertex " << v;
    }

    std::unique_ptr<CGeom> box(CreateBox(0xFFFFFFFF, 2.0f, 4.0f, 6.0f));
    const Vector3 nx(1, 0, 0), ny(0, 1, 0), nz(0, 0, 1);
    const struct {
        Vector3 normal;
        float u, v;
    } boxRows[24] = {
        {-nz, 0.5f, 1},    {-nz, 0.75f, 1},   {-nz, 0.5f, 0.5f},  {-nz, 0.75f, 0.5f}, {nz, 0, 0.5f},
        {nz, 0.25f, 0.5f}, {nz, 0, 1},        {nz, 0.25f, 1},     {-ny, 0, 0},        {-ny, 0.25f, 0},
        {ny, 0.75f, 0},    {ny, 0.5f, 0},     {-ny, 0, 0.5f},     {-ny, 0.25f, 0.5f}, {ny, 0.75f, 0.5f},
        {ny, 0.5f, 0.5f},  {-nx, 1, 0},       {nx, 0.25f, 0},     {-nx, 0.75f, 0},    {nx, 0.5f, 0},
        {-nx, 1, 0.5f},    {nx, 0.25f, 0.5f}, {-nx, 0.75f, 0.5f}, {nx, 0.5f, 0.5f},
    };
    for (int v = 0; v < 24; ++v) {
        SCOPED_TRACE(v);
        // The 24 vertices are the 8 corners three times over, first with z normals, then y, then
        // x. Vertex 13 is corner 5 again, with the normal -y.
        EXPECT_TRUE(Near(vec3At(box->m_pPosition.get(), v), corners[v % 8]));
        EXPECT_TRUE(Near(vec3At(box->m_pNormal.get(), v), boxRows[v].normal));
        // Exact comparison works because 0, 0.25, 0.5, 0.75 and 1 have exact float values.
        EXPECT_EQ(box->m_pTexCoord[v * 2], boxRows[v].u);
        EXPECT_EQ(box->m_pTexCoord[v * 2 + 1], boxRows[v].v);
    }
}

TEST(GeomBuilder, SmallestPlaneAndSphere) {
    for (bool back : {false, true}) {
        std::unique_ptr<CGeom> plane(CreatePlane(1, 1, 0xFFFFFFFF, back, 2.0f, 2.0f, 0.0f, 1.0f, 1.0f));
        EXPECT_EQ(plane->m_nVertices, 4u);
        const CSurface& strip = *plane->m_vTriangles.at(0);
        const std::vector<uint16_t> indices(strip.m_pIndices.get(), strip.m_pIndices.get() + strip.m_nCount);
        const std::vector<uint16_t> front = {0, 2, 1, 3};
        // The doubled first index adds an empty triangle and shifts the strip's parity, so the
        // rest turn over: (0, 2, 1) and (1, 2, 3) become (2, 0, 1) and (2, 1, 3).
        const std::vector<uint16_t> turned = {0, 0, 2, 1, 3};
        EXPECT_EQ(indices, back ? turned : front);
    }

    // Raised to 3 slices and 2 stacks.
    std::unique_ptr<CGeom> sphere(CreateSphere(2, 1, 0xFFFFFFFF, 1.0f, 0.5f));
    // Four vertices in each of three rows, and 2 * 4 * 2 = 16 strip indices.
    EXPECT_EQ(sphere->m_nVertices, 12u);
    EXPECT_EQ(sizesOf(sphere->m_vTriangles), (std::vector<ListSize>{{GL_TRIANGLE_STRIP, 16}}));
    for (int row = 0; row < 3; ++row) {
        const int first = row * 4;
        const int last = first + 3;
        // Each row's first and last vertices meet at the seam, vertices 4 and 7 in the middle row.
        // The 12 bytes are three floats compared bit for bit, so even a rounding difference that
        // would open a crack fails.
        EXPECT_EQ(std::memcmp(&sphere->m_pPosition[first * 3], &sphere->m_pPosition[last * 3], 12), 0) << row;
        EXPECT_EQ(std::memcmp(&sphere->m_pNormal[first * 3], &sphere->m_pNormal[last * 3], 12), 0) << row;
    }
}

}  // namespace
}  // namespace Hollo3D::testing
