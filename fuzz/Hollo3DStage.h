#pragma once
// The 3D engine as its readers need it in a fuzz target: the headless context, the bundle's
// "res_tavro/" on the 2D engine's search paths, the resource manager and the ES2 render engine
// installed as the engine-wide ones. Made once; after each input the caches are emptied.

namespace hollo3dstage {

// Installs the engine on the first call.
void install();
// Releases every cached texture, model and geometry.
void releaseCaches();

}  // namespace hollo3dstage
