#pragma once
// GL state the render engine sets around its passes: write masks from a frame-buffer record, the
// viewport with its scissor, and the three steps of a stencil shadow: mark the shadowed area, shade
// it with a darkening quad, return to plain depth-tested drawing.

struct SFrameBuffer;

namespace Hollo3D {

// Colour writes on when the record has a colour target (flags & 0x111), depth writes when it has
// a depth one (flags & 0x222).
void ApplyWriteMasks(const SFrameBuffer& frameBuffer);
// Scissor test on, with the scissor box and the viewport both on the rectangle.
void SetViewportScissor(int x, int y, int width, int height);
// Writes off, stencil cleared; what is drawn next marks 255 where it passes the depth test.
void BeginStencilMark();
// Draws only where marked, multiplying the colour underneath by one minus the drawn colour.
void BeginStencilShade();
// Stencil test off, depth writes on, depth function GL_LESS.
void EndStencil();

}  // namespace Hollo3D
