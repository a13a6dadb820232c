#pragma once
// Immediate drawing: each call draws at once with the built-in "ShaderPosition_uColor" program and a
// uniform colour, taking positions straight from the caller's points. It changes the current
// program and the enabled attributes; later render commands set their own.

#include "engine/base/Color.h"
#include "engine/base/Vec2.h"

namespace lumo2d::DrawPrimitives {

void lazy_init();
// Releases the program; the next call takes it again.
void free();

void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, Color4F color);
void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color);
// In the current draw colour (white), as a loop when closed, else as a strip.
void drawPoly(const Vec2* poli, unsigned int numberOfPoints, bool closePolygon);

}  // namespace lumo2d::DrawPrimitives
