#pragma once
// An animation set read from an A2D text file: "*A2D_FORMAT" and a version, then "*ANIM_FPS",
// "*ANIM_FRAMENUM" (0 to 65,536 keys), "*ANIM_KEYLIST" { "*KEY" i { key tags } ... } and
// "*ANIM_DATA" { "*NODE_NAME" "name" first count loop ... }. Keys outside the table and clips
// that do not fit inside it are dropped; unknown tokens are skipped. One engine-wide set holds the
// application's animations.

#include "game3d/core/CAnimClipSet.h"

namespace Hollo3D {

class CIObasic;
class CPackTar;

class CAnimSet2D : public CAnimClipSet {
public:
    static constexpr int kMaxFrameNum = 65536;

    // Replaces the set with the file's: the number of clips kept by the last clip block, or 0 when
    // the file is missing, not an A2D file or asks for a table out of range (the set stays empty).
    int LoadFile(const char* name, CPackTar* pack = nullptr);
    // Also frees the key table.
    void ClearAnim() override;

    static CAnimSet2D& Global();
    // Empties the shared set and puts its frame rate back to 30.
    static void ResetGlobal();
    // The tags of one key block up to and including its "}".
    static void ReadKey(CIObasic& io, CAnimKey2D& key);

private:
    // Whether every frame the clip plays lies inside the key table.
    bool Fits(const CAnimClip& clip) const;
    void ReadKeyList(CIObasic& io);
    int ReadClips(CIObasic& io);
};

}  // namespace Hollo3D
