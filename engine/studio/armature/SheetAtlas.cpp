/*
 * Packs sprite sheets into one square texture on the GPU and remaps quads to it. build() checks
 * the sheets, looks for the smallest power-of-two square whose shelves hold them all, retains them
 * and has copy() fill the texture through a temporary framebuffer. place() then uses the recorded
 * placements to turn sheet coordinates into atlas coordinates. A failure at any step of build()
 * drops the half-made atlas, and the destructor gives back whatever it had taken by then.
 */
#include "engine/studio/armature/SheetAtlas.h"

#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"

#include <algorithm>
#include <optional>

namespace lumostudio {

namespace {

// One texel is what bilinear filtering can reach past a sheet's edge at full size.
constexpr int kGutter = 1;

struct Cell {
    size_t sheet;
    int width;  // gutters included
    int height;
};

// Shelves of cells, tallest first, in a square of `side`; the first texel of each sheet, or
// nothing when they overflow it.
std::optional<std::vector<std::pair<int, int>>> shelve(const std::vector<Cell>& cells, int side) {
    // Indexed by the sheet's place in the key, not by the sorted order, so the caller can match
    // positions to sheets.
    std::vector<std::pair<int, int>> at(cells.size());
    int x = 0;
    int y = 0;
    int shelf = 0;
    for (const Cell& cell : cells) {
        // A full row opens a new shelf under the tallest cell so far. In a square of 64, sheets of
        // 32x32 and 32x18 make cells 34 wide; the second would end at 68, so it moves to y 34 and
        // its first texel lands at (1, 35).
        if (x + cell.width > side) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        // Also tested after the wrap, since a cell wider than the square fits on no shelf.
        if (cell.width > side || y + cell.height > side) {
            return std::nullopt;
        }
        at[cell.sheet] = {x + kGutter, y + kGutter};
        x += cell.width;
        shelf = std::max(shelf, cell.height);
    }
    return at;
}

// The atlas has one filter setting for all its texels, so a sheet has to share the first one's;
// the other tests ask for a live, non-empty texture in the atlas's own format.
bool fits(const lumo2d::Texture2D& sheet, const lumo2d::Texture2D& first) {
    return sheet.getName() != 0 && sheet.getPixelFormat() == lumo2d::Texture2D::PixelFormat::RGBA8888 &&
           !sheet.hasMipmaps() && sheet.isAntialiased() == first.isAntialiased() && sheet.getPixelsWide() > 0 &&
           sheet.getPixelsHigh() > 0;
}

}  // namespace

std::shared_ptr<SheetAtlas> SheetAtlas::build(const Key& key) {
    // A single sheet already shares its draw calls, so an atlas would gain nothing.
    if (key.size() < 2) {
        return nullptr;
    }
    const lumo2d::Texture2D& first = *key.front().first;
    std::vector<Cell> cells;
    for (size_t i = 0; i < key.size(); ++i) {
        const lumo2d::Texture2D& sheet = *key[i].first;
        // A version that differs from the key's means the pixels are no longer those the key
        // stands for.
        if (!fits(sheet, first) || sheet.getContentVersion() != key[i].second) {
            return nullptr;
        }
        cells.push_back({i, sheet.getPixelsWide() + 2 * kGutter, sheet.getPixelsHigh() + 2 * kGutter});
    }
    // With the tallest first, the first cell of a shelf sets its height and later ones waste
    // little above them. Equal heights keep the key's order, so a key packs the same way each
    // time.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.height > b.height; });

    // Stays 0 if the query writes nothing; the loop below then never runs and no atlas is made.
    GLint limit = 0;
    plat::gl::api().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    const int maxSide = std::min(kMaxSide, static_cast<int>(limit));
    std::shared_ptr<SheetAtlas> atlas(new SheetAtlas());
    // A power of two keeps the moved coordinates exact.
    for (int side = 64; side <= maxSide && atlas->m_side == 0; side *= 2) {
        if (auto at = shelve(cells, side)) {
            atlas->m_side = side;
            for (size_t i = 0; i < key.size(); ++i) {
                atlas->m_placements.push_back({key[i].first, (*at)[i].first, (*at)[i].second,
                                               key[i].first->getPixelsWide(), key[i].first->getPixelsHigh()});
            }
        }
    }
    if (atlas->m_side == 0) {
        return nullptr;
    }
    // Set together with the retains and not earlier, because the destructor releases each sheet
    // listed in m_key. Returning before this point must leave it empty.
    atlas->m_key = key;
    for (const auto& [sheet, version] : key) {
        const_cast<lumo2d::Texture2D*>(sheet)->retain();
    }
    // On failure the shared pointer destroys the atlas, which releases the sheets and the texture.
    if (!atlas->copy()) {
        return nullptr;
    }
    return atlas;
}

SheetAtlas::~SheetAtlas() {
    for (const auto& [sheet, version] : m_key) {
        const_cast<lumo2d::Texture2D*>(sheet)->release();
    }
    if (m_texture != nullptr) {
        m_texture->release();
    }
}

GLuint SheetAtlas::name() const {
    return m_texture->getName();
}

// Each sheet, attached to a framebuffer of its own, is copied in with its edge rows and columns
// once more round it.
bool SheetAtlas::copy() {
    // Allocated without pixels; texels outside the cells are never written here, and place() never
    // maps a corner to them.
    m_texture = new lumo2d::Texture2D();
    if (!m_texture->initWithData(nullptr, 0, lumo2d::Texture2D::PixelFormat::RGBA8888, m_side, m_side,
                                 lumo2d::Size(static_cast<float>(m_side), static_cast<float>(m_side)))) {
        return false;
    }
    // The first sheet speaks for all, as fits() let through one filter setting.
    if (!m_key.front().first->isAntialiased()) {
        m_texture->setAliasTexParameters();
    }
    const plat::gl::GLFunctions& gl = plat::gl::api();
    // Remembered so that drawing continues into the caller's framebuffer afterwards.
    GLint bound = 0;
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    if (framebuffer == 0) {
        return false;
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    bool complete = true;
    for (const Placement& p : m_placements) {
        // The sheet becomes the source that glCopyTexSubImage2D reads, while the atlas, bound as
        // the 2D texture, is its destination.
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p.sheet->getName(), 0);
        if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            complete = false;
            // Leaves the loop rather than the method, so the framebuffer is still restored and
            // deleted below.
            break;
        }
        lumo2d::GL::bindTexture2D(m_texture->getName());
        const int w = p.width;
        const int h = p.height;
        // (to x, to y, from x, from y, width, height): the sheet, its four edges, its four corners.
        const int copies[9][6] = {
            {p.x, p.y, 0, 0, w, h},
            {p.x - 1, p.y, 0, 0, 1, h},
            {p.x + w, p.y, w - 1, 0, 1, h},
            {p.x, p.y - 1, 0, 0, w, 1},
            {p.x, p.y + h, 0, h - 1, w, 1},
            {p.x - 1, p.y - 1, 0, 0, 1, 1},
            {p.x + w, p.y - 1, w - 1, 0, 1, 1},
            {p.x - 1, p.y + h, 0, h - 1, 1, 1},
            {p.x + w, p.y + h, w - 1, h - 1, 1, 1},
        };
        for (const auto& c : copies) {
            gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, c[0], c[1], c[2], c[3], c[4], c[5]);
        }
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    gl.glDeleteFramebuffers(1, &framebuffer);
    return complete && gl.glGetError() == GL_NO_ERROR;
}

bool SheetAtlas::place(const lumo2d::Texture2D* sheet, lumo2d::V3F_C4B_T2F_Quad& quad) const {
    const Placement* p = nullptr;
    for (const Placement& candidate : m_placements) {
        if (candidate.sheet == sheet) {
            p = &candidate;
            break;
        }
    }
    if (p == nullptr) {
        return false;
    }
    // All four corners are tested before one is changed, which is what leaves the quad intact on
    // false.
    lumo2d::V3F_C4B_T2F* corners[] = {&quad.tl, &quad.bl, &quad.tr, &quad.br};
    for (const lumo2d::V3F_C4B_T2F* corner : corners) {
        const float u = corner->texCoords.u;
        const float v = corner->texCoords.v;
        // Written as a negation so that NaN coordinates are refused too.
        if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) {
            return false;
        }
    }
    // The side is a power of two: multiplying by its inverse divides exactly.
    const float perSide = 1.0f / static_cast<float>(m_side);
    const float x = static_cast<float>(p->x);
    const float y = static_cast<float>(p->y);
    const float width = static_cast<float>(p->width);
    const float height = static_cast<float>(p->height);
    for (lumo2d::V3F_C4B_T2F* corner : corners) {
        // Sheet fraction to texels, shifted by the placement, then to a fraction of the atlas: u
        // 0.5 on a sheet 100 wide at x 1 in a side of 256 gives (1 + 50) / 256 = 0.19921875.
        corner->texCoords.u = (x + corner->texCoords.u * width) * perSide;
        corner->texCoords.v = (y + corner->texCoords.v * height) * perSide;
    }
    return true;
}

}  // namespace lumostudio
