/*
 * Collects coloured triangles in a growable array in memory and draws them with a single GL call.
 * drawPolygon appends vertices and clear drops them; both set m_dirty, and the next onDraw uploads
 * the array to the vertex buffer before drawing. draw itself only queues a command whose callback
 * is onDraw, so the GL work happens when the renderer runs it. init must come first, as it creates
 * the buffer, the shader state and, where supported, a vertex array object.
 */
#include "engine/2d/DrawNode.h"

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace lumo2d {

namespace {

// Counted in vertices, not bytes, as are m_bufferCount and m_bufferCapacity.
constexpr int kInitialCapacity = 512;
constexpr GLsizei kStride = sizeof(V2F_C4B_T2F);

Vec2 operator+(const Vec2& a, const Vec2& b) {
    return Vec2(a.x + b.x, a.y + b.y);
}
Vec2 operator-(const Vec2& a, const Vec2& b) {
    return Vec2(a.x - b.x, a.y - b.y);
}
Vec2 operator*(const Vec2& a, float s) {
    return Vec2(a.x * s, a.y * s);
}
Vec2 operator-(const Vec2& a) {
    return Vec2(-a.x, -a.y);
}
Vec2 perp(const Vec2& a) {
    // A quarter turn counterclockwise with y up: (1, 0) becomes (0, 1).
    return Vec2(-a.y, a.x);
}
float dot(const Vec2& a, const Vec2& b) {
    return a.x * b.x + a.y * b.y;
}

// While a vertex buffer is bound, GL reads the pointer argument as a byte offset into it.
const void* offset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// The vertex buffer must already be bound, since each pointer call captures the current binding.
// Colours are normalised from 0..255 to 0..1, and the last attribute reads two floats starting at
// u, so v has to follow u directly.
void setAttribPointers() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kStride,
                             offset(offsetof(V2F_C4B_T2F, vertices)));
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                             offset(offsetof(V2F_C4B_T2F, colors)));
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                             offset(offsetof(V2F_C4B_T2F, u)));
}

V2F_C4B_T2F vertex(const Vec2& position, const Color4B& color, const Vec2& texCoord) {
    V2F_C4B_T2F made;
    made.vertices = position;
    made.colors = color;
    made.u = texCoord.x;
    made.v = texCoord.y;
    return made;
}

}  // namespace

DrawNode* DrawNode::create() {
    auto* node = new DrawNode();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

DrawNode::~DrawNode() {
    // Released with free because ensureCapacity obtains it from realloc. A GL name of 0 means that
    // object was not created.
    std::free(m_buffer);
    const plat::gl::GLFunctions& gl = plat::gl::api();
    if (m_vbo != 0) {
        gl.glDeleteBuffers(1, &m_vbo);
    }
    if (m_vao != 0) {
        gl.glDeleteVertexArraysOES(1, &m_vao);
        GL::bindVAO(0);
    }
}

// Makes room for count more vertices beyond those stored. It at least doubles: with 500 of 512
// used, 21 more raise the capacity to 1024, while 2000 more raise it to 2512. The array may move,
// so pointers into it must be taken afterwards.
void DrawNode::ensureCapacity(int count) {
    if (m_bufferCount + count <= m_bufferCapacity) {
        return;
    }
    const int capacity = m_bufferCapacity + std::max(m_bufferCapacity, count);
    void* grown = std::realloc(m_buffer, sizeof(V2F_C4B_T2F) * static_cast<size_t>(capacity));
    // The old array is still valid and owned when realloc fails, so throwing here loses nothing.
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    m_buffer = static_cast<V2F_C4B_T2F*>(grown);
    m_bufferCapacity = capacity;
}

bool DrawNode::init() {
    m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));
    // Comes before the GL setup because the upload below reads both m_buffer and its capacity.
    ensureCapacity(kInitialCapacity);
    const plat::gl::GLFunctions& gl = plat::gl::api();
    const bool vao = Configuration::getInstance()->supportsShareableVAO();
    if (vao) {
        gl.glGenVertexArraysOES(1, &m_vao);
        // Bound before the attribute calls so that the object records them; onDraw then needs only
        // to bind it.
        GL::bindVAO(m_vao);
    }
    gl.glGenBuffers(1, &m_vbo);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V2F_C4B_T2F) * m_bufferCapacity), m_buffer,
                    GL_STREAM_DRAW);
    if (vao) {
        // Recorded in the vertex array object.
        gl.glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        gl.glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        gl.glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    } else {
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    }
    setAttribPointers();
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (vao) {
        GL::bindVAO(0);
    }
    m_dirty = true;
    return true;
}

void DrawNode::clear() {
    // Keeps the memory and its capacity for the next shapes.
    m_bufferCount = 0;
    m_dirty = true;
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    m_customCommand.init(m_globalZOrder);
    // Captures the transform by value, as the parameter may be gone when the command runs. The
    // node is captured as a bare pointer and the command is its member, so the node must still
    // exist at that time.
    m_customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&m_customCommand);
}

void DrawNode::onDraw(const Mat4& transform, uint32_t) {
    GLProgram* program = getGLProgramState()->getGLProgram();
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::blendFunc(m_blendFunc.src, m_blendFunc.dst);
    const plat::gl::GLFunctions& gl = plat::gl::api();
    // Uploads only after a change. The whole capacity is sent, so the GL buffer follows the
    // array's growth; the vertex array object stays valid because the buffer keeps its name.
    if (m_dirty) {
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V2F_C4B_T2F) * m_bufferCapacity), m_buffer,
                        GL_STREAM_DRAW);
        m_dirty = false;
    }
    if (m_vao != 0) {
        GL::bindVAO(m_vao);
    } else {
        // Without a vertex array object the attribute setup is shared GL state that other drawing
        // may have changed, so it is repeated on every draw.
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        setAttribPointers();
    }
    gl.glDrawArrays(GL_TRIANGLES, 0, m_bufferCount);
    // A buffer left bound would make later client-memory pointers be taken as offsets into it.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(m_bufferCount);
}

// Appends a fan of triangles from the first point, which suits convex outlines, followed by a band
// along each edge. Normals point outwards when the points run clockwise with y up. Two points give
// no fan, only the bands; fewer, or a null array, add nothing.
void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (verts == nullptr || count < 2) {
        return;
    }
    struct Extrude {
        Vec2 offset;
        Vec2 normal;
    };
    std::vector<Extrude> extrude(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Vec2 v0 = verts[(i - 1 + count) % count];
        const Vec2 v1 = verts[i];
        const Vec2 v2 = verts[(i + 1) % count];
        // n1 belongs to the edge entering the corner and n2 to the one leaving it; the modulo
        // wraps the first and last points onto each other.
        const Vec2 n1 = perp(v1 - v0).getNormalized();
        const Vec2 n2 = perp(v2 - v1).getNormalized();
        // Dividing n1 + n2 by 1 + d gives a corner offset that lies exactly 1 from both edges. At
        // a right angle d is 0, so (0, 1) and (1, 0) give (1, 1). Sharper corners reach further: d
        // = -0.9 gives a length of about 4.47.
        const float d = dot(n1, n2);
        // Edges that turn straight back have no finite offset: use the leaving edge's normal.
        const Vec2 offsetVector =
            d <= -1.0f ? n2 : (n1 + n2) * static_cast<float>(1.0 / (static_cast<double>(d) + 1.0));
        extrude[static_cast<size_t>(i)] = {offsetVector, n2};
    }

    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // Three vertices for each of the count - 2 fan triangles and six for each edge: a square needs
    // 6 + 24 = 30. This must match what the two loops write, since the cursor is not checked.
    const int vertexCount = 3 * (3 * count - 2);
    ensureCapacity(vertexCount);
    // Taken after ensureCapacity, which may have moved the array.
    V2F_C4B_T2F* cursor = m_buffer + m_bufferCount;
    // Without an outline the fill shrinks by half a unit, and a band in the fill's colour covers
    // from there to half a unit outside the shape.
    const float inset = outline ? 0.0f : 0.5f;
    const Color4B fill(fillColor);
    const Vec2 none(0, 0);
    for (int i = 0; i < count - 2; ++i) {
        *cursor++ = vertex(verts[0] - extrude[0].offset * inset, fill, none);
        *cursor++ = vertex(verts[i + 1] - extrude[static_cast<size_t>(i + 1)].offset * inset, fill, none);
        *cursor++ = vertex(verts[i + 2] - extrude[static_cast<size_t>(i + 2)].offset * inset, fill, none);
    }

    // The width applies to each side of the edge, so a borderWidth of 2 draws a band 4 across. The
    // bands come after the fan and are therefore drawn over the fill.
    const float width = outline ? borderWidth : 0.5f;
    const Color4B band = outline ? Color4B(borderColor) : fill;
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        const Vec2 v0 = verts[i];
        const Vec2 v1 = verts[j];
        const Vec2 normal = extrude[static_cast<size_t>(i)].normal;
        const Vec2 offset0 = extrude[static_cast<size_t>(i)].offset;
        // Using the next corner's own offset makes neighbouring bands meet at the same points,
        // leaving no gap at the joint.
        const Vec2 offset1 = extrude[static_cast<size_t>(j)].offset;
        const Vec2 inner0 = v0 - offset0 * width;
        const Vec2 inner1 = v1 - offset1 * width;
        const Vec2 outer0 = v0 + offset0 * width;
        const Vec2 outer1 = v1 + offset1 * width;
        // Across an outline the coordinate runs from -normal to normal, passing zero on the edge
        // line; across a plain fill's band it runs from zero to normal, so its length grows only
        // outwards.
        const Vec2 innerTex = outline ? -normal : none;
        *cursor++ = vertex(inner0, band, innerTex);
        *cursor++ = vertex(inner1, band, innerTex);
        *cursor++ = vertex(outer1, band, normal);
        *cursor++ = vertex(inner0, band, innerTex);
        *cursor++ = vertex(outer0, band, normal);
        *cursor++ = vertex(outer1, band, normal);
    }
    m_bufferCount += vertexCount;
    m_dirty = true;
}

}  // namespace lumo2d
