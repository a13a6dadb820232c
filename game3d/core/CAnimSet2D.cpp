/*
 * Parses an A2D text token by token into a key table and the clips that index it. LoadFile empties
 * the set, checks the header and hands each block to ReadKeyList or ReadClips, which read up to
 * the closing brace. Both check indices against the current frame count, so a file must give its
 * count before its keys and clips, or they are dropped.
 */
#include "game3d/core/CAnimSet2D.h"

#include "game3d/io/CIOmemory.h"

#include <cstdint>
#include <cstring>

namespace Hollo3D {
namespace {

constexpr size_t kTokenSize = 256;
constexpr float kPi = 3.14159265358979f;

bool is(const char* token, const char* tag) {
    return std::strcmp(token, tag) == 0;
}

}  // namespace

void CAnimSet2D::ReadKey(CIObasic& io, CAnimKey2D& key) {
    char token[kTokenSize];
    // The flags record which tags were present, since the values alone cannot tell a missing tag
    // from one that repeats the default.
    bool colour = false;
    bool alpha = false;
    while (io.ReadString(token, sizeof token) == 1 && !is(token, "}")) {
        if (is(token, "*TM_XY")) {
            io.ReadFloat2(&key.x, &key.y);
        } else if (is(token, "*SCALE")) {
            io.ReadFloat2(&key.scaleX, &key.scaleY);
        } else if (is(token, "*SCALE_POST")) {
            io.ReadFloat2(&key.postScaleX, &key.postScaleY);
        } else if (is(token, "*RGB")) {
            io.ReadFloat3(&key.r, &key.g, &key.b);
            colour = true;
        } else if (is(token, "*ALPHA")) {
            io.ReadFloat(&key.a);
            alpha = true;
        } else if (is(token, "*ROT")) {
            // Read into a local so that a failed read leaves the rotation as it was. 90 degrees
            // becomes about 1.5708.
            float degrees = 0.0f;
            if (io.ReadFloat(&degrees) == 1) {
                key.rot = degrees * kPi / 180.0f;
            }
        } else {
            io.SkipComment(token);
        }
    }
    // Alpha given alone also scales the colour: "*ALPHA 0.5" without "*RGB" yields 0.5 in all four
    // channels. Done after the loop so that the order of the tags does not matter.
    if (alpha && !colour) {
        key.r = key.g = key.b = key.a;
    }
}

int CAnimSet2D::LoadFile(const char* name, CPackTar* pack) {
    ClearAnim();
    CIOmemory io;
    if (io.LoadFile(name, pack) == 0) {
        return 0;
    }
    char token[kTokenSize];
    if (io.ReadString(token, sizeof token) != 1 || !is(token, "*A2D_FORMAT")) {
        return 0;
    }
    int version = 0;
    io.ReadInt(&version);

    int clips = 0;
    while (io.ReadString(token, sizeof token) == 1) {
        if (is(token, "*ANIM_FPS")) {
            io.ReadFloat(&m_fFPS);
        } else if (is(token, "*ANIM_FRAMENUM")) {
            int count = -1;
            // Checked before the cast to size_t, where a negative count would become a huge
            // allocation.
            if (io.ReadInt(&count) != 1 || count < 0 || count > kMaxFrameNum) {
                ClearAnim();
                return 0;
            }
            // The new keys start at their defaults, so a frame the key list leaves out changes
            // nothing.
            m_pKeys = std::make_unique<CAnimKey2D[]>(static_cast<size_t>(count));
            m_nFrameNum = count;
            // Clips read before a smaller table would point past it.
            std::erase_if(m_vecClip, [this](const CAnimClip& clip) { return !Fits(clip); });
        } else if (is(token, "*ANIM_KEYLIST")) {
            ReadKeyList(io);
        } else if (is(token, "*ANIM_DATA")) {
            clips = ReadClips(io);
        } else {
            io.SkipComment(token);
        }
    }
    return clips;
}

// A key whose index is outside the table is read into a spare key, so its block is skipped whole
// and the list goes on.
void CAnimSet2D::ReadKeyList(CIObasic& io) {
    io.SkipTo("{");
    char token[kTokenSize];
    while (io.ReadString(token, sizeof token) == 1 && !is(token, "}")) {
        if (!is(token, "*KEY")) {
            io.SkipComment(token);
            continue;
        }
        int index = -1;
        io.ReadInt(&index);
        io.SkipTo("{");
        CAnimKey2D spare;
        // With no table yet the count is 0, so every index goes to the spare and the null table is
        // not touched.
        ReadKey(io, index >= 0 && index < m_nFrameNum ? m_pKeys[index] : spare);
    }
}

int CAnimSet2D::ReadClips(CIObasic& io) {
    io.SkipTo("{");
    int kept = 0;
    char token[kTokenSize];
    while (io.ReadString(token, sizeof token) == 1 && !is(token, "}")) {
        if (!is(token, "*NODE_NAME")) {
            io.SkipComment(token);
            continue;
        }
        CAnimClip clip;
        io.ReadDelimited(clip.m_szName, sizeof clip.m_szName, '"');
        // A clip is kept only when all three numbers were read; a refused one does not end the
        // block.
        if (io.ReadInt3(&clip.m_nFirst, &clip.m_nCount, &clip.m_nLoop) == 3 && Fits(clip)) {
            m_vecClip.push_back(clip);
            ++kept;
        }
    }
    return kept;
}

// Keys are consecutive, so checking both ends covers the clip. First 5 with count 3 ends at 7,
// with count -3 at 3; a count of 0 never fits. The sums use 64 bits because file values could
// overflow an int.
bool CAnimSet2D::Fits(const CAnimClip& clip) const {
    const int64_t first = clip.m_nFirst;
    const int64_t last = clip.m_nCount > 0 ? first + clip.m_nCount - 1 : first + clip.m_nCount + 1;
    auto inTable = [this](int64_t frame) { return frame >= 0 && frame < m_nFrameNum; };
    return clip.m_nCount != 0 && inTable(first) && inTable(last);
}

void CAnimSet2D::ClearAnim() {
    CAnimClipSet::ClearAnim();
    m_pKeys.reset();
}

CAnimSet2D& CAnimSet2D::Global() {
    static CAnimSet2D set;
    return set;
}

// ClearAnim leaves the frame rate alone, so it is restored here. The object itself stays, and
// references to it remain valid.
void CAnimSet2D::ResetGlobal() {
    CAnimSet2D& set = Global();
    set.ClearAnim();
    set.m_fFPS = 30.0f;
}

}  // namespace Hollo3D
