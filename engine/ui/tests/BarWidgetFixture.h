#pragma once
// The widget fixture with the bar and slider images written.

#include "engine/ui/tests/BarImages.h"
#include "engine/ui/tests/ImagesWidgetFixture.h"

namespace lumo2d::ui::testing {

class BarWidgetFixture : public ImagesWidgetFixture<BarImages> {};

}  // namespace lumo2d::ui::testing
