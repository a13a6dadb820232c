#pragma once
// The widget fixture with a set of test images written and the recording GL ready to take their
// textures.

#include "engine/base/Configuration.h"
#include "engine/ui/tests/WidgetFixture.h"

namespace lumo2d::ui::testing {

template <typename Images>
class ImagesWidgetFixture : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        gl.setInteger(GL_MAX_TEXTURE_SIZE, 2048);
        Configuration::getInstance()->gatherGPUInfo();
    }

    Images images;
};

}  // namespace lumo2d::ui::testing
