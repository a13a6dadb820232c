/*
 * Feeds one vertex attribute to GL through a callback or glVertexAttribPointer, and does nothing
 * while the value is disabled or has no attribute.
 */
#include "engine/renderer/VertexAttribValue.h"

#include "engine/renderer/GLProgram.h"

namespace lumo2d {

void VertexAttribValue::apply() {
    if (!m_enabled || m_vertexAttrib == nullptr) {
        return;
    }
    if (m_useCallback) {
        (*m_callback)(m_vertexAttrib);
    } else {
        plat::gl::api().glVertexAttribPointer(m_vertexAttrib->index, m_pointer.size, m_pointer.type,
                                              m_pointer.normalized, m_pointer.stride, m_pointer.pointer);
    }
}

}  // namespace lumo2d
