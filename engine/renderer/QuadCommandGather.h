#pragma once
// Quad commands held back so that commands of one material draw side by side, in one call. A
// command joins the last held run of its material (non-zero id, same global z-order) when the
// bounds of its quads meet the bounds of no command held after that run, so every pixel still sees
// its quads in submission order; otherwise it opens a run at the end (batchToJoin). Bounds are taken in world
// coordinates and meet when they touch. A command whose quads leave the world's z = 0 plane is not
// held, as its place on the view is not its world bounds. Storage is kept from frame to frame.
// Main thread only.

#include "engine/base/Mat4.h"
#include "engine/base/Vec3.h"
#include "engine/renderer/BatchJoin.h"
#include "engine/renderer/RenderQueue.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumo2d {

class QuadCommand;

class QuadCommandGather {
public:
    // False when the command is not held: the caller queues it in its turn.
    bool add(QuadCommand* command);
    // The same for a caller that knows the box of the command's quads in their own space (before
    // the model-view matrix), from `low` to `high`.
    bool add(QuadCommand* command, const Vec3& low, const Vec3& high);
    // Queues the held commands run by run and holds none.
    void release(RenderQueue& queue);
    bool empty() const { return m_used == 0; }
    // Drops the held commands.
    void clear();

private:
    using Bounds = BatchBounds;
    struct Held {
        QuadCommand* command;
        Bounds bounds;
    };
    struct Run {
        uint32_t material = 0;
        float globalOrder = 0;
        Bounds bounds{};
        std::vector<Held> commands;
    };

    // Runs scanned back for one command, to bound the work of a frame of many materials.
    static constexpr size_t kRunsScanned = 32;

    // False for a command without quads.
    static bool localBox(const QuadCommand& command, Vec3* low, Vec3* high);
    // False where the box leaves the world's z = 0 plane or is not finite there.
    static bool worldBounds(const Mat4& modelView, const Vec3& low, const Vec3& high, Bounds* bounds);
    // The run the command may join, or m_used.
    size_t runToJoin(uint32_t material, float globalOrder, const Bounds& bounds) const;

    std::vector<Run> m_runs;
    size_t m_used = 0;  // runs holding commands
};

}  // namespace lumo2d
