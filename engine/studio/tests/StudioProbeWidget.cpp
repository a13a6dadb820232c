// Registers the probe widget by name, as a user's widget class would be.

#include "engine/studio/tests/StudioProbeWidget.h"
#include "engine/ui/ClassRegistration.h"

namespace {

const lumo2d::ObjectFactory::TInfo studioProbeWidgetType =
    lumo2d::ui::registerClass<lumostudio::testing::StudioProbeWidget>(
        lumostudio::testing::StudioProbeWidget::kClassName);

}  // namespace
