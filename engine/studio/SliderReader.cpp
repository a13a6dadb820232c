/*
 * Turns the slider options of a UI file node into calls on a Slider. The JSON path asks for its
 * keys in a fixed order, so the calls run in the order written here. The binary path hands
 * setAttributesFromBinary a table of handlers, so values that depend on other attributes wait in
 * locals and are applied afterwards. A widget that is not a Slider still goes through the shared
 * WidgetReader calls and skips only the slider's own.
 */
#include "engine/studio/SliderReader.h"

#include "engine/studio/JsonValueReader.h"
#include "engine/studio/UibLoader.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/Slider.h"

namespace lumostudio {

using lumo2d::Size;
using lumo2d::ui::Slider;
using lumo2d::ui::Widget;

namespace {

const lumo2d::ObjectFactory::TInfo sliderReaderType = lumo2d::ui::registerClass<SliderReader>("SliderReader");

using SliderReaderLoad = void (Slider::*)(const std::string&, Widget::TextureResType);

}  // namespace

SliderReader* SliderReader::getInstance() {
    // Created on the first call and not deleted, so the pointer stays usable while other statics
    // are being destroyed.
    static SliderReader* instance = new SliderReader();
    return instance;
}

void SliderReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::setPropsFromJson(widget, options);
    if (auto* slider = dynamic_cast<Slider*>(widget)) {
        const JsonValueReader* json = JsonValueReader::getInstance();
        // Takes the loader as a member pointer, so the five images share one way of reading a
        // resource and casting its integer type.
        auto load = [&](const char* key, SliderReaderLoad loadTexture) {
            const Resource image = getResourceFromJson(options, key);
            (slider->*loadTexture)(image.path, static_cast<Widget::TextureResType>(image.type));
        };
        const bool scale9 = json->getBooleanValue(options, "scale9Enable");
        slider->setScale9Enabled(scale9);
        slider->setPercent(json->getIntValue(options, "percent"));
        load("barFileNameData", &Slider::loadBarTexture);
        // Comes after the bar image because the height is read back from the slider at this point.
        // A length of 200 on a slider 14 high gives 200 x 14.
        if (scale9) {
            slider->setContentSize(
                Size(json->getFloatValue(options, "length", 290.0f), slider->getContentSize().height));
        }
        load("ballNormalData", &Slider::loadBallNormalTexture);
        load("ballPressedData", &Slider::loadBallPressedTexture);
        load("ballDisabledData", &Slider::loadBallDisabledTexture);
        load("progressBarData", &Slider::loadProgressBarTexture);
    }
    setColorPropsFromJson(widget, options);
}

void SliderReader::setPropsFromBinary(Widget* widget, const UibLoader* loader, const UibNode* options) {
    auto* slider = dynamic_cast<Slider*>(widget);
    int percent = slider != nullptr ? slider->getPercent() : 0;
    float length = 0;
    // Returns a handler for one image. The handler copies loadTexture, since the parameter is gone
    // by the time the handler runs.
    auto load = [this, loader, slider](SliderReaderLoad loadTexture) {
        return [this, loader, slider, loadTexture](const UibNode& member, const char*) {
            const Resource image = getResourceFromBinary(loader, &member);
            (slider->*loadTexture)(image.path, static_cast<Widget::TextureResType>(image.type));
        };
    };
    const BinaryAttribute own[] = {
        {"scale9Enable", [&](const UibNode&, const char* value) { slider->setScale9Enabled(valueToBool(value)); }},
        {"percent", [&](const UibNode&, const char* value) { percent = valueToInt(value); }},
        {"barFileNameData", load(&Slider::loadBarTexture)},
        {"length", [&](const UibNode&, const char* value) { length = valueToFloat(value); }},
        {"ballNormalData", load(&Slider::loadBallNormalTexture)},
        {"ballPressedData", load(&Slider::loadBallPressedTexture)},
        {"ballDisabledData", load(&Slider::loadBallDisabledTexture)},
        {"progressBarData", load(&Slider::loadProgressBarTexture)},
    };
    beginSetBasicProperties(widget);
    setAttributesFromBinary(widget, loader, options, attributesFor(slider, own));
    if (slider != nullptr) {
        // Asks the slider, not the file, so a slider that was nine-sliced already is sized even
        // when the node has no "scale9Enable". Waiting until here lets "length" come before or
        // after that switch.
        if (slider->isScale9Enabled()) {
            slider->setContentSize(Size(length, slider->getContentSize().height));
        }
        slider->setPercent(percent);
    }
    endSetBasicProperties(widget);
}

}  // namespace lumostudio
