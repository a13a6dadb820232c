#pragma once
// ZK_ASSERT(cond, text) throws plat::ProgrammingError carrying the text, file and line when cond
// is false. ZK_FAIL(text) throws unconditionally.

#include "platform/core/ProgrammingError.h"

#define ZK_FAIL(text) throw ::plat::ProgrammingError((text), __FILE__, __LINE__)

#define ZK_ASSERT(cond, text) \
    do {                      \
        if (!(cond)) {        \
            ZK_FAIL(text);    \
        }                     \
    } while (false)
