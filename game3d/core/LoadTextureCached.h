#pragma once
// The texture cache's way in: a texture named twice is loaded once. Textures are found by their
// full path with the resource directory taken off its start; a hit is returned as it is (holders
// attach it themselves). A load that fails caches nothing, so the next request tries again.

namespace Hollo3D {

class CTexture;

CTexture* LoadTextureCached(const char* name, bool clamp, bool mipmap);

}  // namespace Hollo3D
