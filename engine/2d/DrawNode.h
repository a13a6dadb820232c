#pragma once
// A node that keeps its own buffer of coloured triangles, appended to by drawing calls and drawn
// every frame with one custom command and one draw call. Filled polygons get antialiased edges from
// a band whose texture coordinates carry the distance to the edge; the program keeps a fragment
// only where that distance is at most 1.

#include "engine/2d/Node.h"
#include "engine/base/Color.h"
#include "engine/base/Vec2.h"
#include "engine/renderer/BlendFunc.h"
#include "engine/renderer/CustomCommand.h"

#include <cstdint>

namespace lumo2d {

struct Tex2F;

// One vertex as GL reads it: position at 0, colour at 8, texture coordinates at 12.
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(V2F_C4B_T2F) == 20);

class DrawNode : public Node {
public:
    static DrawNode* create();
    ~DrawNode() override;
    bool init() override;

    // A convex polygon in either winding, filled, with a border when the border colour is not
    // transparent and the width positive. Fewer than 2 vertices append nothing.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    // Forgets the triangles; the buffer and its capacity stay.
    void clear();

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onDraw(const Mat4& transform, uint32_t flags);

    const BlendFunc& getBlendFunc() const { return m_blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { m_blendFunc = blendFunc; }
    int getBufferCount() const { return m_bufferCount; }
    int getBufferCapacity() const { return m_bufferCapacity; }
    const V2F_C4B_T2F* getBuffer() const { return m_buffer; }

protected:
    DrawNode() = default;
    // Throws std::bad_alloc when the buffer cannot grow.
    void ensureCapacity(int count);

    GLuint m_vao = 0;
    GLuint m_vbo = 0;
    int m_bufferCapacity = 0;
    int m_bufferCount = 0;
    V2F_C4B_T2F* m_buffer = nullptr;  // malloc'd
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    CustomCommand m_customCommand;
    bool m_dirty = false;
};

}  // namespace lumo2d
