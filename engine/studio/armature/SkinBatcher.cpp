/*
 * Gathers an armature's skins into as few quad commands as their state and overlaps allow.
 * noteSheet() collects the textures and settleSheets() turns them into an atlas, which has to
 * happen before add() for the skins to share one texture name. After begin(), add() puts each skin
 * in a batch of equal state or opens a new one, and flush() hands the batches not yet sent to the
 * renderer. Batches are kept and refilled, so begin() must not run while the renderer still needs
 * their quads.
 */
#include "engine/studio/armature/SkinBatcher.h"

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/studio/armature/SheetAtlasCache.h"
#include "engine/studio/armature/Skin.h"

#include <algorithm>
#include <array>

namespace lumostudio {

namespace {

struct Point {
    float x;
    float y;
};
using Corners = std::array<Point, 4>;

// In order round the quad.
Corners corners(const lumo2d::V3F_C4B_T2F_Quad& quad) {
    return {Point{quad.bl.vertices.x, quad.bl.vertices.y}, Point{quad.br.vertices.x, quad.br.vertices.y},
            Point{quad.tr.vertices.x, quad.tr.vertices.y}, Point{quad.tl.vertices.x, quad.tl.vertices.y}};
}

// Whether some edge of `a` has all of `a` on one side and all of `b` on the other (or on it).
bool separatedByAnEdgeOf(const Corners& a, const Corners& b) {
    for (size_t i = 0; i < 4; ++i) {
        const float nx = a[i].y - a[(i + 1) % 4].y;  // the edge's normal
        const float ny = a[(i + 1) % 4].x - a[i].x;
        // A zero-length edge has no direction: both quads would project to 0 and wrongly count as
        // separated.
        if (nx == 0 && ny == 0) {
            continue;
        }
        auto project = [&](const Corners& c) {
            float low = nx * c[0].x + ny * c[0].y;
            float high = low;
            for (size_t k = 1; k < 4; ++k) {
                const float d = nx * c[k].x + ny * c[k].y;
                low = std::min(low, d);
                high = std::max(high, d);
            }
            return std::pair{low, high};
        };
        const auto [aLow, aHigh] = project(a);
        const auto [bLow, bHigh] = project(b);
        // Touching counts as apart. The edge (0,0) to (2,0) has the normal (0, 2); a quad of
        // height 1 on it spans 0 to 2, one from y 1 to 3 spans 2 to 6, so they share no area.
        if (aHigh <= bLow || bHigh <= aLow) {
            return true;
        }
    }
    return false;
}

// Twice the area, signed by the winding.
float doubleArea(const Corners& c) {
    float sum = 0;
    for (size_t i = 0; i < 4; ++i) {
        sum += c[i].x * c[(i + 1) % 4].y - c[(i + 1) % 4].x * c[i].y;
    }
    return sum;
}

}  // namespace

bool SkinBatcher::overlap(const lumo2d::V3F_C4B_T2F_Quad& a, const lumo2d::V3F_C4B_T2F_Quad& b) {
    const Corners ca = corners(a);
    const Corners cb = corners(b);
    // An invisible skin, collapsed to a point, ends here and so never keeps another from joining a
    // batch.
    if (doubleArea(ca) == 0 || doubleArea(cb) == 0) {
        return false;  // draws nothing
    }
    // Cheaper than the edge tests, and enough for quads that lie well apart.
    if (!Box::of(a).sharesArea(Box::of(b))) {
        return false;
    }
    // Both directions are needed: the gap between two rotated quads may run along an edge of just
    // one of them.
    return !separatedByAnEdgeOf(ca, cb) && !separatedByAnEdgeOf(cb, ca);
}

void SkinBatcher::Batch::push(const lumo2d::V3F_C4B_T2F_Quad& quad, const Box& box) {
    const auto [low, high] =
        std::minmax({quad.bl.vertices.z, quad.br.vertices.z, quad.tr.vertices.z, quad.tl.vertices.z});
    // The first quad replaces the bounds and depths, because begin() empties the lists but leaves
    // the values of the previous use.
    if (quads.empty()) {
        bounds = box;
        zLow = low;
        zHigh = high;
    } else {
        bounds.join(box);
        zLow = std::min(zLow, low);
        zHigh = std::max(zHigh, high);
    }
    quads.push_back(quad);
    boxes.push_back(box);
}

bool SkinBatcher::Batch::overlaps(const lumo2d::V3F_C4B_T2F_Quad& quad, const Box& box) const {
    // Three stages, from cheap to exact: the whole batch's bounds, then each quad's box, then the
    // edge tests.
    if (!bounds.sharesArea(box)) {
        return false;
    }
    for (size_t i = 0; i < quads.size(); ++i) {
        if (boxes[i].sharesArea(box) && overlap(quads[i], quad)) {
            return true;
        }
    }
    return false;
}

void SkinBatcher::begin() {
    for (size_t i = 0; i < m_used; ++i) {
        // Clearing keeps the capacity, so a steady scene soon stops allocating.
        m_batches[i]->quads.clear();
        m_batches[i]->boxes.clear();
    }
    m_used = m_open = 0;
}

SkinBatcher::~SkinBatcher() {
    // Gives up this batcher's share of the atlas, then pays back the one reference noteSheet()
    // took on each sheet.
    m_atlas.reset();
    for (lumo2d::Texture2D* sheet : m_sheets) {
        sheet->release();
    }
}

void SkinBatcher::noteSheet(lumo2d::Texture2D* sheet) {
    if (sheet == nullptr) {
        return;
    }
    // m_sheets stays sorted by address and free of duplicates. The key built from it is therefore
    // sorted as well, and batchers with the same sheets arrive at the same key.
    const auto at = std::lower_bound(m_sheets.begin(), m_sheets.end(), sheet);
    if (at == m_sheets.end() || *at != sheet) {
        sheet->retain();
        m_sheets.insert(at, sheet);
    }
}

void SkinBatcher::settleSheets(bool mayBuild) {
    if (m_sheets.size() < 2) {
        m_atlas.reset();
        m_atlasName = 0;
        return;
    }
    m_key.clear();
    for (const lumo2d::Texture2D* sheet : m_sheets) {
        m_key.emplace_back(sheet, sheet->getContentVersion());
    }
    // Nothing to do while the atlas matches the sheets and their versions, or for a key whose
    // build has failed; a changed version makes a different key and so a new attempt.
    if ((m_atlas != nullptr && m_atlas->key() == m_key) || m_key == m_refused) {
        return;
    }
    m_atlas = SheetAtlasCache::atlasFor(m_key, mayBuild);
    m_atlasName = m_atlas != nullptr ? m_atlas->name() : 0;
    // A null result without permission to build is no refusal, so a later call with mayBuild can
    // still try.
    if (m_atlas == nullptr && mayBuild) {
        m_refused = m_key;
    }
}

void SkinBatcher::add(const Skin& skin) {
    // A copy: place() moves its coordinates into the atlas while the skin keeps those of its own
    // sheet.
    lumo2d::V3F_C4B_T2F_Quad quad = skin.getQuad();
    lumo2d::Texture2D* sheet = skin.getTexture();
    GLuint texture = sheet != nullptr ? sheet->getName() : 0;
    // When place() declines, the quad keeps its sheet's texture and batches under that name.
    if (m_atlas != nullptr && m_atlas->place(sheet, quad)) {
        texture = m_atlasName;
    }
    lumo2d::GLProgramState* state = skin.getGLProgramState();
    const lumo2d::BlendFunc& blend = skin.getBlendFunc();
    const float z = skin.getGlobalZOrder();
    const Box box = Box::of(quad);
    // The first test finds batches of equal state, the second those the quad would overlap, where
    // drawing it earlier could change what covers what. A result below m_used is the batch to
    // join.
    const size_t join = lumo2d::batchToJoin(
        m_open, m_used,
        [&](size_t i) {
            const Batch& batch = *m_batches[i];
            return batch.texture == texture && batch.state == state && batch.blend == blend && batch.globalZOrder == z;
        },
        [&](size_t i) { return m_batches[i]->overlaps(quad, box); });
    if (join < m_used) {
        m_batches[join]->push(quad, box);
        return;
    }
    if (m_used == m_batches.size()) {
        // Batches are allocated one by one, so growing this list never moves one whose command the
        // renderer was given.
        m_batches.push_back(std::make_unique<Batch>());
    }
    Batch& batch = *m_batches[m_used++];
    batch.texture = texture;
    batch.state = state;
    batch.blend = blend;
    batch.globalZOrder = z;
    batch.push(quad, box);
}

void SkinBatcher::flush(lumo2d::Renderer* renderer, const lumo2d::Mat4& modelView) {
    // m_open ends at m_used, so a second flush sends nothing twice and skins added later start
    // beyond the batches already sent.
    for (; m_open < m_used; ++m_open) {
        Batch& batch = *m_batches[m_open];
        batch.command.init(batch.globalZOrder, batch.texture, batch.state, batch.blend, batch.quads.data(),
                           static_cast<int64_t>(batch.quads.size()), modelView);
        // The two corners span all the batch's quads, in depth as well.
        renderer->gatherQuadCommand(&batch.command, lumo2d::Vec3(batch.bounds.left, batch.bounds.bottom, batch.zLow),
                                    lumo2d::Vec3(batch.bounds.right, batch.bounds.top, batch.zHigh));
    }
}

}  // namespace lumostudio
