#pragma once
// The engine's own test content: two textures and seven geometries, all kept in the caches.

namespace Hollo3D {

// "data_test/land.pvr" and "data_test/test/Grasshopper.png" through the texture cache, clamped,
// without mipmaps.
void LoadTestTextures();
// Seven geometries (axes, three boxes, two spheres, a cylinder), appended to the geometry cache and
// uploaded; each with texture coordinates takes the texture cache's last texture unless that is a
// cube map. Returns 7.
int CreateTestGeometries();

}  // namespace Hollo3D
