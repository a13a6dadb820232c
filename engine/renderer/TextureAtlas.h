#pragma once
// Textured quads of one texture in one array, with their indices and GL buffers, drawn in one
// indexed call. The atlas never grows by itself: calls that would write or count past the
// capacity change nothing, so the owner makes room with resizeCapacity first. The vertex buffer
// is uploaded at draw time, only after a change.

#include "engine/base/Ref.h"
#include "engine/base/V3F_C4B_T2F_Quad.h"
#include "platform/gl/GLFunctions.h"

#include <cstdint>
#include <string>

namespace lumo2d {

class Texture2D;

class TextureAtlas : public Ref {
public:
    TextureAtlas() = default;
    ~TextureAtlas() override;

    bool initWithTexture(Texture2D* texture, int64_t capacity);

    int64_t getTotalQuads() const { return m_totalQuads; }
    int64_t getCapacity() const { return m_capacity; }
    Texture2D* getTexture() const { return m_texture; }
    void setTexture(Texture2D* texture);
    // A dirty atlas sends its quads to GL again before the next draw.
    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }
    // For writing in place: marks the atlas dirty.
    V3F_C4B_T2F_Quad* getQuads();
    const GLushort* getIndices() const { return m_indices; }

    void updateQuad(const V3F_C4B_T2F_Quad* quad, int64_t index);
    void insertQuad(const V3F_C4B_T2F_Quad* quad, int64_t index);
    void removeQuadAtIndex(int64_t index);
    void removeAllQuads() { m_totalQuads = 0; }
    void increaseTotalQuadsWith(int64_t amount);
    bool resizeCapacity(int64_t newCapacity);

    void drawQuads();
    void drawNumberOfQuads(int64_t numberOfQuads, int64_t start);

    virtual std::string getDescription() const;

private:
    void setupIndices();
    void setupVBOandVAO();
    void mapBuffers();

    GLushort* m_indices = nullptr;  // malloc'd, 6 per quad of capacity
    GLuint m_VAOname = 0;
    GLuint m_buffersVBO[2] = {0, 0};  // vertices, indices
    bool m_dirty = false;
    int64_t m_totalQuads = 0;
    int64_t m_capacity = 0;
    Texture2D* m_texture = nullptr;       // retained
    V3F_C4B_T2F_Quad* m_quads = nullptr;  // malloc'd, capacity entries
};

}  // namespace lumo2d
