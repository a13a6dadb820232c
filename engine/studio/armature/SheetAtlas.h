#pragma once
// One texture holding several sprite sheets, each ringed by a gutter of its own edge texels, so a
// quad sampled from the atlas shows the pixels it showed from its sheet (clamp to edge included)
// while quads of all those sheets share one draw call. It keeps its sheets alive and knows the
// content version of each it copied: a sheet changed since is no longer held. Made only where the
// sheets fit: plain RGBA 8888 without mipmaps, one filtering, packed into a square of at most
// kMaxSide (and the driver's limit). Main (GL) thread only.

#include "engine/base/V3F_C4B_T2F_Quad.h"
#include "platform/gl/GLFunctions.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace lumo2d {
class Texture2D;
}  // namespace lumo2d

namespace lumostudio {

class SheetAtlas {
public:
    // A sheet and the content version it had, sorted by the sheet.
    using Key = std::vector<std::pair<const lumo2d::Texture2D*, uint32_t>>;
    static constexpr int kMaxSide = 2048;

    // The sheets of `key` copied into a new atlas, or null where they do not fit or GL fails.
    static std::shared_ptr<SheetAtlas> build(const Key& key);
    ~SheetAtlas();
    SheetAtlas(const SheetAtlas&) = delete;
    SheetAtlas& operator=(const SheetAtlas&) = delete;

    const Key& key() const { return m_key; }
    GLuint name() const;
    int side() const { return m_side; }
    // Moves the quad's texture coordinates from `sheet` into the atlas; false (quad untouched) for
    // a sheet it lacks or coordinates outside the sheet.
    bool place(const lumo2d::Texture2D* sheet, lumo2d::V3F_C4B_T2F_Quad& quad) const;

private:
    struct Placement {
        const lumo2d::Texture2D* sheet;
        int x;  // of the sheet's first texel, inside its gutter
        int y;
        int width;
        int height;
    };

    SheetAtlas() = default;
    bool copy();

    Key m_key;
    std::vector<Placement> m_placements;
    int m_side = 0;
    lumo2d::Texture2D* m_texture = nullptr;  // retained
};

}  // namespace lumostudio
