#pragma once
// The engine's own test content: two textures and seven geometries, all kept in the caches, and the
// water's wave normal map.

namespace Hollo3D {

class CTexture;

// "data_test/land.pvr" and "data_test/test/Grasshopper.png" through the texture cache, clamped,
// without mipmaps.
void LoadTestTextures();
// Seven geometries (axes, three boxes, two spheres, a cylinder), appended to the geometry cache and
// uploaded; each with texture coordinates takes the texture cache's last texture unless that is a
// cube map. Returns 7.
int CreateTestGeometries();
// The water's wave normal map: kWaveSize x kWaveSize RGBA texels, each a unit normal n stored as
// (n + 1) / 2, of gentle crossing swells that tile seamlessly; a GL texture that repeats, owned by
// the caller.
constexpr int kWaveSize = 64;
CTexture* CreateWaveNormalTexture();

}  // namespace Hollo3D
