#pragma once
// The empty text that engine code hands out where it must return a reference to a string.

#include <string>

namespace lumo2d {

inline constinit const std::string STD_STRING_EMPTY;

}  // namespace lumo2d
