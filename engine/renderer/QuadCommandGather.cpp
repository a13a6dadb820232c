/*
 * Regroups quad commands by material before they reach the render queue. Adding a command turns
 * its quads into a world box, picks a run it may join or opens one, and stores the command with
 * its box; releasing pushes the runs to the queue in order. Runs below m_used are live, while
 * those above it are emptied and wait to be reused with their storage.
 */
#include "engine/renderer/QuadCommandGather.h"

#include "engine/renderer/QuadCommand.h"

#include <algorithm>
#include <cmath>

namespace lumo2d {

bool QuadCommandGather::localBox(const QuadCommand& command, Vec3* low, Vec3* high) {
    const V3F_C4B_T2F_Quad* quads = command.getQuads();
    const int64_t count = command.getQuadCount();
    // At least one quad is needed, because the box starts from the first vertex; starting from
    // zero would stretch it to the origin.
    if (quads == nullptr || count <= 0) {
        return false;
    }
    *low = quads[0].tl.vertices;
    *high = *low;
    for (int64_t i = 0; i < count; ++i) {
        for (const V3F_C4B_T2F* vertex : {&quads[i].tl, &quads[i].bl, &quads[i].tr, &quads[i].br}) {
            const Vec3& v = vertex->vertices;
            *low = Vec3(std::min(low->x, v.x), std::min(low->y, v.y), std::min(low->z, v.z));
            *high = Vec3(std::max(high->x, v.x), std::max(high->y, v.y), std::max(high->z, v.z));
        }
    }
    return true;
}

bool QuadCommandGather::worldBounds(const Mat4& modelView, const Vec3& low, const Vec3& high, Bounds* bounds) {
    // The world box of the local box is that of its corners.
    bool first = true;
    for (const float x : {low.x, high.x}) {
        for (const float y : {low.y, high.y}) {
            for (const float z : {low.z, high.z}) {
                Vec3 corner;
                modelView.transformPoint(Vec3(x, y, z), &corner);
                // The test is exact, and a NaN z fails it too.
                if (corner.z != 0) {
                    return false;
                }
                if (first) {
                    *bounds = {corner.x, corner.y, corner.x, corner.y};
                    first = false;
                } else {
                    bounds->join({corner.x, corner.y, corner.x, corner.y});
                }
            }
        }
    }
    // Infinite or NaN edges would make the overlap tests meaningless, so such a command is
    // refused.
    return std::isfinite(bounds->left) && std::isfinite(bounds->bottom) && std::isfinite(bounds->right) &&
           std::isfinite(bounds->top);
}

size_t QuadCommandGather::runToJoin(uint32_t material, float globalOrder, const Bounds& bounds) const {
    // With 40 runs in use, the scan covers runs 8 to 39. The comparison keeps the unsigned
    // subtraction from wrapping when fewer are held.
    return batchToJoin(
        m_used > kRunsScanned ? m_used - kRunsScanned : 0, m_used,
        [&](size_t i) {
            return material != 0 && m_runs[i].material == material && m_runs[i].globalOrder == globalOrder;
        },
        [&](size_t i) {
            const Run& run = m_runs[i];
            // The run's joint box is a cheap first test but can cover gaps: boxes spanning 0 to 1
            // and 9 to 10 join to 0 to 10, which a command at 4 to 5 touches without touching
            // either. The single boxes then decide.
            return run.bounds.touches(bounds) &&
                   std::any_of(run.commands.begin(), run.commands.end(),
                               [&](const Held& held) { return held.bounds.touches(bounds); });
        });
}

bool QuadCommandGather::add(QuadCommand* command) {
    Vec3 low;
    Vec3 high;
    return localBox(*command, &low, &high) && add(command, low, high);
}

bool QuadCommandGather::add(QuadCommand* command, const Vec3& low, const Vec3& high) {
    Bounds bounds{};
    // Checked again because a caller that brings its own box bypasses localBox.
    if (command->getQuads() == nullptr || command->getQuadCount() <= 0 ||
        !worldBounds(command->getModelView(), low, high, &bounds)) {
        return false;
    }
    const uint32_t material = command->getMaterialID();
    const float globalOrder = command->getGlobalOrder();
    size_t index = runToJoin(material, globalOrder, bounds);
    if (index == m_used) {
        if (m_used == m_runs.size()) {
            m_runs.emplace_back();
        }
        Run& run = m_runs[m_used++];
        // A reused run still carries its old material, order and box, so all three are
        // overwritten; its command list was emptied by clear.
        run.material = material;
        run.globalOrder = globalOrder;
        run.bounds = bounds;
    }
    // index also fits a run just opened, as it holds the value m_used had before the increment.
    Run& run = m_runs[index];
    run.bounds.join(bounds);
    run.commands.push_back({command, bounds});
    return true;
}

void QuadCommandGather::release(RenderQueue& queue) {
    for (size_t i = 0; i < m_used; ++i) {
        for (const Held& held : m_runs[i].commands) {
            queue.push_back(held.command);
        }
    }
    clear();
}

void QuadCommandGather::clear() {
    for (size_t i = 0; i < m_used; ++i) {
        m_runs[i].commands.clear();
    }
    m_used = 0;
}

}  // namespace lumo2d
