#pragma once
// The player screens' time text "hh:mm:ss" of the low 32 bits of a count of seconds.

#include <cstdint>
#include <string>

std::string playerTimeStringWithSeconds(uint64_t seconds);
