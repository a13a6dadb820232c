#pragma once
// Gathers the skins an armature draws into as few quad commands as its picture allows. A skin
// joins the last batch of its texture, program state, blend function and global z order when
// drawing it there passes over no quad it overlaps, so every pixel still sees its quads in the
// armature's order; otherwise it opens a batch of its own (lumo2d::batchToJoin, as the renderer
// gathers quad commands). Quads that only touch do not overlap.
// The renderer gathers the batches, so batches of one material from several armatures can share
// a draw call. The sheets the owner has drawn from are one atlas where they fit (SheetAtlasCache):
// a skin of one of them is batched as a quad of the atlas, so skins of all of them share batches.
// The commands and their quads are kept here until the next begin(), as the renderer needs them
// until the frame is drawn. Main thread only.

#include "engine/base/Mat4.h"
#include "engine/base/V3F_C4B_T2F_Quad.h"
#include "engine/renderer/BatchJoin.h"
#include "engine/renderer/BlendFunc.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/studio/armature/SheetAtlas.h"

#include <memory>
#include <vector>

namespace lumo2d {
class GLProgramState;
class Renderer;
class Texture2D;
}  // namespace lumo2d

namespace lumostudio {

class Skin;

class SkinBatcher {
public:
    SkinBatcher() = default;
    ~SkinBatcher();
    SkinBatcher(const SkinBatcher&) = delete;
    SkinBatcher& operator=(const SkinBatcher&) = delete;

    // Starts the owner's drawing of a frame: the batches of the last one are reused.
    void begin();
    // A sheet a skin of this frame draws from; the sheets noted so far are kept (retained).
    void noteSheet(lumo2d::Texture2D* sheet);
    // Takes the atlas of the sheets noted, once they are all noted and before the first add; a new
    // atlas is built only when `mayBuild`.
    void settleSheets(bool mayBuild);
    void add(const Skin& skin);
    // Hands the batches gathered since the last flush to the renderer, under `modelView`.
    void flush(lumo2d::Renderer* renderer, const lumo2d::Mat4& modelView);

    // Whether two convex quads share more than an edge or a point; a quad without area shares none.
    static bool overlap(const lumo2d::V3F_C4B_T2F_Quad& a, const lumo2d::V3F_C4B_T2F_Quad& b);

private:
    using Box = lumo2d::BatchBounds;  // overlapping quads have boxes that share area
    struct Batch {
        GLuint texture = 0;
        lumo2d::GLProgramState* state = nullptr;
        lumo2d::BlendFunc blend;
        float globalZOrder = 0;
        std::vector<lumo2d::V3F_C4B_T2F_Quad> quads;
        std::vector<Box> boxes;  // of the quads, in their order
        Box bounds{};            // of all of them
        float zLow = 0;          // and their z range
        float zHigh = 0;
        lumo2d::QuadCommand command;

        void push(const lumo2d::V3F_C4B_T2F_Quad& quad, const Box& box);
        // Whether drawing a quad with the box after the batch would pass over a quad it overlaps.
        bool overlaps(const lumo2d::V3F_C4B_T2F_Quad& quad, const Box& box) const;
    };

    std::vector<lumo2d::Texture2D*> m_sheets;  // sorted, retained
    SheetAtlas::Key m_key;                     // of the sheets at their versions now
    SheetAtlas::Key m_refused;                 // the last key no atlas was made for
    std::shared_ptr<SheetAtlas> m_atlas;
    GLuint m_atlasName = 0;  // of m_atlas's texture
    std::vector<std::unique_ptr<Batch>> m_batches;
    size_t m_used = 0;  // batches holding quads of this frame
    size_t m_open = 0;  // the first of them not handed over yet
};

}  // namespace lumostudio
