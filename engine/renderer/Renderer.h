#pragma once
// The frame renderer. Nodes hand it render commands during the visit and the director runs them
// once per frame. This renderer queues nothing yet: render draws nothing.

namespace lumo2d {

class RenderCommand;

class Renderer {
public:
    Renderer() = default;
    ~Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void initGLView() { m_glViewAssigned = true; }
    void addCommand(RenderCommand*) {}
    void render() {}
    void clean() {}

    bool isGLViewAssigned() const { return m_glViewAssigned; }

private:
    bool m_glViewAssigned = false;
};

}  // namespace lumo2d
