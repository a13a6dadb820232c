#pragma once
// Immediate-mode drawing. Its program is never made yet.

namespace lumo2d::DrawPrimitives {

inline void free() {}

}  // namespace lumo2d::DrawPrimitives
