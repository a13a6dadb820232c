#pragma once
// HOLLO_CHECK(expression): a false expression is a programming error. The report names the
// expression, the function and the file, and the process aborts. Data errors never come here:
// nothing that a file's content decides may sit behind a check.

namespace Hollo3D {

[[noreturn]] void CheckFailed(const char* expression, const char* function, const char* file, int line);

}  // namespace Hollo3D

#define HOLLO_CHECK(expression) \
    ((expression) ? static_cast<void>(0) : ::Hollo3D::CheckFailed(#expression, __func__, __FILE__, __LINE__))
