#pragma once
// A named run of consecutive keys of an animation set. A positive count plays forward over
// first .. first + count - 1, a negative one backward over first .. first + count + 1; loop 0 plays
// once and holds the last key.

namespace Hollo3D {

struct CAnimClip {
    static constexpr int kNameSize = 32;

    char m_szName[kNameSize] = "none";
    int m_nFirst = 0;
    int m_nCount = 0;
    int m_nLoop = 0;
};

}  // namespace Hollo3D
