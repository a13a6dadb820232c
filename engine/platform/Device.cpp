#include "engine/platform/Device.h"

namespace lumo2d {

Data Device::getTextureDataForText(const char*, const FontDefinition&, TextAlign, int&, int&, bool&) {
    return Data();
}

}  // namespace lumo2d
