#pragma once
// Settings every headless GL bench makes before anything starts: two llvmpipe threads, and glibc
// malloc kept from trimming and mapping (llvmpipe otherwise runs 2-4 times slower).

#include <malloc.h>

#include <cstdlib>

namespace bench {

inline const bool kHeadlessGLTuned = [] {
    setenv("LP_NUM_THREADS", "2", 0);
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

}  // namespace bench
