/*
 * Loads the images of a check box from a UI file node. One table pairs each file key with the
 * CheckBox method that takes the image, and both routes are driven by it, so a new image needs one
 * new row. The JSON route goes through the rows directly, while the binary route turns them into
 * callbacks for the attribute walk.
 */
#include "engine/studio/CheckBoxReader.h"

#include "engine/studio/UibLoader.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ClassRegistration.h"

#include <array>

namespace lumostudio {

using lumo2d::ui::CheckBox;
using lumo2d::ui::Widget;

namespace {

// Makes the class available by name as soon as static initialisation has run.
const lumo2d::ObjectFactory::TInfo checkBoxReaderType = lumo2d::ui::registerClass<CheckBoxReader>("CheckBoxReader");

using CheckBoxLoad = void (CheckBox::*)(const std::string&, Widget::TextureResType);

// The five images, in the order a JSON node is read.
constexpr std::array<std::pair<const char*, CheckBoxLoad>, 5> checkBoxImages = {{
    {"backGroundBoxData", &CheckBox::loadBackGroundBoxTexture},
    {"backGroundBoxSelectedData", &CheckBox::loadBackGroundBoxSelectedTexture},
    {"frontCrossData", &CheckBox::loadFrontCrossTexture},
    {"backGroundBoxDisabledData", &CheckBox::loadBackGroundBoxDisabledTexture},
    {"frontCrossDisabledData", &CheckBox::loadFrontCrossDisabledTexture},
}};

}  // namespace

CheckBoxReader* CheckBoxReader::getInstance() {
    static CheckBoxReader* instance = new CheckBoxReader();
    return instance;
}

void CheckBoxReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::setPropsFromJson(widget, options);
    if (auto* checkBox = dynamic_cast<CheckBox*>(widget)) {
        // Each row is looked up whether or not the node has the key, so all five load methods are
        // called for each JSON check box.
        for (const auto& [key, load] : checkBoxImages) {
            const Resource image = getResourceFromJson(options, key);
            (checkBox->*load)(image.path, static_cast<Widget::TextureResType>(image.type));
        }
    }
    setColorPropsFromJson(widget, options);
}

void CheckBoxReader::setPropsFromBinary(Widget* widget, const UibLoader* loader, const UibNode* options) {
    auto* checkBox = dynamic_cast<CheckBox*>(widget);
    // Stays empty for a widget that is not a check box, which leaves only the base attributes to
    // set.
    std::vector<BinaryAttribute> own;
    if (checkBox != nullptr) {
        for (const auto& image : checkBoxImages) {
            // The method pointer is copied into the callback, because the callbacks run after this
            // loop has ended. The image inside the callback is the loaded resource, not the table
            // row of the same name.
            const CheckBoxLoad load = image.second;
            own.push_back({image.first, [this, loader, checkBox, load](const UibNode& member, const char*) {
                               const Resource image = getResourceFromBinary(loader, &member);
                               (checkBox->*load)(image.path, static_cast<Widget::TextureResType>(image.type));
                           }});
        }
    }
    beginSetBasicProperties(widget);
    setAttributesFromBinary(widget, loader, options, attributesFor(checkBox, own));
    endSetBasicProperties(widget);
}

}  // namespace lumostudio
