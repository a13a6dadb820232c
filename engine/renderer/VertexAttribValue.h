#pragma once
// The value of one vertex attribute in a program state: a pointer description or a callback.
// Nothing in the engine enables one yet, so applying them does nothing.

#include "platform/gl/GLFunctions.h"

#include <functional>
#include <memory>

namespace lumo2d {

struct VertexAttrib;

class VertexAttribValue {
public:
    using Callback = std::function<void(VertexAttrib*)>;

    explicit VertexAttribValue(VertexAttrib* vertexAttrib = nullptr) : m_vertexAttrib(vertexAttrib) {}

    void apply();

    VertexAttrib* getVertexAttrib() const { return m_vertexAttrib; }
    void setVertexAttrib(VertexAttrib* vertexAttrib) { m_vertexAttrib = vertexAttrib; }
    bool isEnabled() const { return m_enabled; }

private:
    VertexAttrib* m_vertexAttrib;
    bool m_useCallback = false;
    bool m_enabled = false;
    struct {
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        const void* pointer = nullptr;
    } m_pointer;
    std::unique_ptr<Callback> m_callback;  // set while m_useCallback
};

}  // namespace lumo2d
