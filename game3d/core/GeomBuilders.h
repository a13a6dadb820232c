#pragma once
// The built-in shapes. Each returns a new geometry with its name set and no holder; nothing is
// uploaded. A colour is packed RGBA, R in the lowest byte, and becomes the material colour.
// Triangles wind counter-clockwise seen from outside, so back-face culling keeps the outside.

#include "game3d/core/CGeom.h"

#include <cstdint>

namespace Hollo3D {

// Three axes of length L, as lines from the origin, coloured red, green and blue.
CGeom* CreateAxisXYZ(float length);
// A box centred on the origin with a primary or secondary colour at every corner and axis ticks.
CGeom* CreateBoxRGB(float sizeX, float sizeY, float sizeZ);
// A box centred on the origin with a normal and texture coordinates per face.
CGeom* CreateBox(uint32_t color, float sizeX, float sizeY, float sizeZ);
// A grid of columns x rows cells at height z, facing +z (or -z when back-facing), with texture
// coordinates scaled by (uScale, vScale).
CGeom* CreatePlane(int columns, int rows, uint32_t color, bool backFacing, float width, float height, float z,
                   float uScale, float vScale);
// An ellipsoid with radius radiusXY around z and radiusZ along it; at least 3 slices and 2 stacks.
CGeom* CreateSphere(int slices, int stacks, uint32_t color, float radiusXY, float radiusZ);
// A cylinder along z, radiusTop at +height/2 and radiusBottom at -height/2, with both caps; at
// least 3 slices.
CGeom* CreateCylinder(int slices, int stacks, uint32_t color, float radiusTop, float radiusBottom, float height);

}  // namespace Hollo3D
