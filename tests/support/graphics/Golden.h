#pragma once
// Pictures checked against golden PNGs in tests/data/golden/<name>.png: every channel of every
// pixel may differ by 1. With LUMORA_UPDATE_GOLDENS=1 the picture is written as the new golden.

#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <string>

namespace support {

::testing::AssertionResult matchesGolden(const plat::Image& picture, const std::string& name);

}  // namespace support
