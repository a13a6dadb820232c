/*
 * Writes the report to stderr and flushes it before abort, which ends the process without
 * returning to the caller.
 */
#include "game3d/core/Check.h"

#include <cstdio>
#include <cstdlib>

namespace Hollo3D {

void CheckFailed(const char* expression, const char* function, const char* file, int line) {
    std::fprintf(stderr, "Assertion failed: (%s), function %s, file %s, line %d.\n", expression, function, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace Hollo3D
