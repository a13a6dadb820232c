#pragma once
// The engine's one-line log: "lumo2d: " + the formatted text + a newline on standard output,
// flushed. Texts longer than 16380 characters are cut. On the main thread, while a director
// exists, the line also goes to its console.

#include <cstdarg>

namespace lumo2d {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace lumo2d
