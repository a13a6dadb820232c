/*
 * Sets up a TextField from JSON options or a binary node. The JSON path is led by the code: it
 * asks for each key in turn and fills many gaps with defaults, so loading a node overwrites what
 * the field held. The binary path is led by the file: an attribute the node lacks leaves the
 * field's own value in place. There the text alone is carried in a local to the end.
 */
#include "engine/studio/TextFieldReader.h"

#include "engine/studio/JsonValueReader.h"
#include "engine/studio/UibLoader.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/TextField.h"

#include <optional>
#include <string>

namespace lumostudio {

using lumo2d::Size;
using lumo2d::ui::TextField;
using lumo2d::ui::Widget;

namespace {

const lumo2d::ObjectFactory::TInfo textFieldReaderType = lumo2d::ui::registerClass<TextFieldReader>("TextFieldReader");

}  // namespace

TextFieldReader* TextFieldReader::getInstance() {
    static TextFieldReader* instance = new TextFieldReader();
    return instance;
}

void TextFieldReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::setPropsFromJson(widget, options);
    if (auto* field = dynamic_cast<TextField*>(widget)) {
        const JsonValueReader* json = JsonValueReader::getInstance();
        // The test keeps the field's own placeholder when the key is missing, instead of replacing
        // it with the fallback passed below.
        if (json->checkObjectExist(options, "placeHolder")) {
            field->setPlaceHolder(json->getStringValue(options, "placeHolder", "input words here"));
        }
        field->setText(json->getStringValue(options, "text", "Text Tield"));
        field->setFontSize(json->getIntValue(options, "fontSize", 20));
        field->setFontName(getFontName(json->getStringValue(options, "fontName", "微软雅黑")));
        if (json->checkObjectExist(options, "touchSizeWidth") && json->checkObjectExist(options, "touchSizeHeight")) {
            field->setTouchSize(
                Size(json->getFloatValue(options, "touchSizeWidth"), json->getFloatValue(options, "touchSizeHeight")));
        }
        const bool limited = json->getBooleanValue(options, "maxLengthEnable");
        // Called for false as well, so a field that had a limit loses it. The number is read only
        // when the switch is on: a "maxLength" of 5 with the switch off is ignored. The password
        // switch and its mask text follow the same pattern.
        field->setMaxLengthEnabled(limited);
        if (limited) {
            field->setMaxLength(json->getIntValue(options, "maxLength", 10));
        }
        const bool password = json->getBooleanValue(options, "passwordEnable");
        field->setPasswordEnabled(password);
        if (password) {
            field->setPasswordStyleText(json->getStringValue(options, "passwordStyleText", "*"));
        }
    }
    setColorPropsFromJson(widget, options);
}

void TextFieldReader::setPropsFromBinary(Widget* widget, const UibLoader* loader, const UibNode* options) {
    auto* field = dynamic_cast<TextField*>(widget);
    // Set after every other attribute, so the limit and the mask apply whatever the file's order.
    std::optional<std::string> text;
    // Unlike the JSON path, "maxLength" and "passwordStyleText" are passed on even when their
    // switches are off or absent, so neither depends on where its switch stands in the file.
    const BinaryAttribute own[] = {
        {"placeHolder", [&](const UibNode&, const char* value) { field->setPlaceHolder(value); }},
        {"text", [&](const UibNode&, const char* value) { text = value; }},
        {"fontSize", [&](const UibNode&, const char* value) { field->setFontSize(valueToInt(value)); }},
        {"fontName", [&](const UibNode&, const char* value) { field->setFontName(getFontName(value)); }},
        {"touchSizeWidth",
         [&](const UibNode&, const char* value) {
             // Sizes are set whole, so each side is joined with the field's present other side.
             // From 0 x 0, a width of 100 and then a height of 40 give 100 x 0 and then 100 x 40;
             // a side given alone keeps the other.
             field->setTouchSize(Size(valueToFloat(value), field->getTouchSize().height));
         }},
        {"touchSizeHeight",
         [&](const UibNode&, const char* value) {
             field->setTouchSize(Size(field->getTouchSize().width, valueToFloat(value)));
         }},
        {"maxLengthEnable", [&](const UibNode&, const char* value) { field->setMaxLengthEnabled(valueToBool(value)); }},
        {"maxLength", [&](const UibNode&, const char* value) { field->setMaxLength(valueToInt(value)); }},
        {"passwordEnable", [&](const UibNode&, const char* value) { field->setPasswordEnabled(valueToBool(value)); }},
        {"passwordStyleText", [&](const UibNode&, const char* value) { field->setPasswordStyleText(value); }},
    };
    beginSetBasicProperties(widget);
    setAttributesFromBinary(widget, loader, options, attributesFor(field, own));
    // Tests for presence, not for content: an attribute with an empty value clears the field, and
    // only a missing one leaves its text as it was.
    if (text) {
        field->setText(*text);
    }
    endSetBasicProperties(widget);
}

}  // namespace lumostudio
