/*
 * Carries the button data of a UI file node over to a Button, after the base reader has handled
 * the node. The JSON route asks for each key by name and supplies defaults. The binary route
 * describes the keys in a table of callbacks, which run as the node's attributes are set. Values
 * spread over several keys, such as the cap insets and the title colour, are collected in locals
 * there and reach the button only once the walk is over.
 */
#include "engine/studio/ButtonReader.h"

#include "engine/studio/JsonValueReader.h"
#include "engine/studio/UibLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/ClassRegistration.h"

namespace lumostudio {

using lumo2d::Color3B;
using lumo2d::Rect;
using lumo2d::Size;
using lumo2d::ui::Button;
using lumo2d::ui::Widget;

namespace {

// Registers the reader during static initialisation. GUIReader's constructor registers the same
// name too, so the builders don't depend on this constant alone.
const lumo2d::ObjectFactory::TInfo buttonReaderType = lumo2d::ui::registerClass<ButtonReader>("ButtonReader");

}  // namespace

// The local static is initialised on the first call only, and later calls return the same pointer.
// Nothing here deletes it.
ButtonReader* ButtonReader::getInstance() {
    static ButtonReader* instance = new ButtonReader();
    return instance;
}

void ButtonReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::setPropsFromJson(widget, options);
    // A widget of another class skips the button part but still gets the base properties and the
    // colour step at the end.
    if (auto* button = dynamic_cast<Button*>(widget)) {
        const JsonValueReader* json = JsonValueReader::getInstance();
        const bool scale9 = json->getBooleanValue(options, "scale9Enable");
        button->setScale9Enabled(scale9);
        const Resource normal = getResourceFromJson(options, "normalData");
        button->loadTextureNormal(normal.path, static_cast<Widget::TextureResType>(normal.type));
        const Resource pressed = getResourceFromJson(options, "pressedData");
        button->loadTexturePressed(pressed.path, static_cast<Widget::TextureResType>(pressed.type));
        const Resource disabled = getResourceFromJson(options, "disabledData");
        button->loadTextureDisabled(disabled.path, static_cast<Widget::TextureResType>(disabled.type));
        if (scale9) {
            button->setCapInsets(
                Rect(json->getFloatValue(options, "capInsetsX"), json->getFloatValue(options, "capInsetsY"),
                     json->getFloatValue(options, "capInsetsWidth"), json->getFloatValue(options, "capInsetsHeight")));
            // The size is applied only when both keys exist. A node with "scale9Width" alone keeps
            // the size it had, unlike the binary route, where the absent side counts as 0.
            if (json->checkObjectExist(options, "scale9Width") && json->checkObjectExist(options, "scale9Height")) {
                button->setContentSize(
                    Size(json->getFloatValue(options, "scale9Width"), json->getFloatValue(options, "scale9Height")));
            }
        }
        // A null result leaves the current title alone.
        if (const char* text = json->getStringValue(options, "text")) {
            button->setTitleText(text);
        }
        // Each component falls back to 255 on its own, so a node with only "textColorR" 10 gives
        // (10, 255, 255). The cast keeps the low eight bits, which means values are expected in 0
        // to 255.
        button->setTitleColor(Color3B(static_cast<uint8_t>(json->getIntValue(options, "textColorR", 255)),
                                      static_cast<uint8_t>(json->getIntValue(options, "textColorG", 255)),
                                      static_cast<uint8_t>(json->getIntValue(options, "textColorB", 255))));
        button->setTitleFontSize(static_cast<float>(json->getIntValue(options, "fontSize", 14)));
        button->setTitleFontName(json->getStringValue(options, "fontName", "微软雅黑"));
    }
    setColorPropsFromJson(widget, options);
}

void ButtonReader::setPropsFromBinary(Widget* widget, const UibLoader* loader, const UibNode* options) {
    WidgetReader::setPropsFromBinary(widget, loader, options);
    auto* button = dynamic_cast<Button*>(widget);
    Rect capInsets;
    Size scale9Size;
    Color3B titleColor(255, 255, 255);
    // Builds the callback for one image key from the Button method that loads it, so the three
    // images share one body. The inner lambda copies loadTexture because that parameter is gone by
    // the time the callback runs.
    auto load = [this, loader, button](void (Button::*loadTexture)(const std::string&, Widget::TextureResType)) {
        return [this, loader, button, loadTexture](const UibNode& member, const char*) {
            const Resource image = getResourceFromBinary(loader, &member);
            (button->*loadTexture)(image.path, static_cast<Widget::TextureResType>(image.type));
        };
    };
    // Building the table only creates callbacks and touches no button, so a null button does no
    // harm at this point. Many entries refer to the locals above by reference, so the table must
    // not outlive this call.
    const BinaryAttribute own[] = {
        {"scale9Enable", [&](const UibNode&, const char* value) { button->setScale9Enabled(valueToBool(value)); }},
        {"normalData", load(&Button::loadTextureNormal)},
        {"pressedData", load(&Button::loadTexturePressed)},
        {"disabledData", load(&Button::loadTextureDisabled)},
        {"capInsetsX", [&](const UibNode&, const char* value) { capInsets.origin.x = valueToFloat(value); }},
        {"capInsetsY", [&](const UibNode&, const char* value) { capInsets.origin.y = valueToFloat(value); }},
        {"capInsetsWidth", [&](const UibNode&, const char* value) { capInsets.size.width = valueToFloat(value); }},
        {"capInsetsHeight", [&](const UibNode&, const char* value) { capInsets.size.height = valueToFloat(value); }},
        {"scale9Width", [&](const UibNode&, const char* value) { scale9Size.width = valueToFloat(value); }},
        {"scale9Height", [&](const UibNode&, const char* value) { scale9Size.height = valueToFloat(value); }},
        {"text", [&](const UibNode&, const char* value) { button->setTitleText(value); }},
        {"textColorR",
         [&](const UibNode&, const char* value) { titleColor.r = static_cast<uint8_t>(valueToInt(value)); }},
        {"textColorG",
         [&](const UibNode&, const char* value) { titleColor.g = static_cast<uint8_t>(valueToInt(value)); }},
        {"textColorB",
         [&](const UibNode&, const char* value) { titleColor.b = static_cast<uint8_t>(valueToInt(value)); }},
        {"fontSize", [&](const UibNode&, const char* value) { button->setTitleFontSize(valueToFloat(value)); }},
        {"fontName", [&](const UibNode&, const char* value) { button->setTitleFontName(value); }},
    };
    beginSetBasicProperties(widget);
    setAttributesFromBinary(widget, loader, options, attributesFor(button, own));
    endSetBasicProperties(widget);
    // Another kind of widget has had its attributes set by now; what follows needs a real button.
    if (button == nullptr) {
        return;
    }
    // The test asks the button, not the file, and comes after the walk. The insets and the size
    // therefore apply wherever "scale9Enable" stands among the members.
    if (button->isScale9Enabled()) {
        button->setCapInsets(capInsets);
        button->setContentSize(scale9Size);
    }
    // Set once from the three collected components, starting from white, even when the node names
    // no colour.
    button->setTitleColor(titleColor);
}

}  // namespace lumostudio
