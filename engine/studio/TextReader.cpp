/*
 * Sets a Text widget's touch scaling, string, font, area and alignments. The JSON path makes its
 * calls in a fixed order and leaves area and alignments to setAreaAndAlignmentsFromJson, a public
 * static function that can serve a Text without a reader. The binary path uses handlers that write
 * to the widget at once, with nothing kept for later. Both resolve font names through
 * textReaderSetFontName, so the same name leads to the same font.
 */
#include "engine/studio/TextReader.h"

#include "engine/studio/JsonValueReader.h"
#include "engine/studio/UibLoader.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/Text.h"

namespace lumostudio {

using lumo2d::Size;
using lumo2d::ui::Text;
using lumo2d::ui::Widget;

namespace {

const lumo2d::ObjectFactory::TInfo textReaderType = lumo2d::ui::registerClass<TextReader>("TextReader");

// The font in the UI file's folder when there is one of that name, else the name as given.
void textReaderSetFontName(Text* text, const std::string& name) {
    text->setFontName(WidgetReader::getFontName(name));
}

}  // namespace

TextReader* TextReader::getInstance() {
    static TextReader* instance = new TextReader();
    return instance;
}

void TextReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::setPropsFromJson(widget, options);
    if (auto* text = dynamic_cast<Text*>(widget)) {
        const JsonValueReader* json = JsonValueReader::getInstance();
        text->setTouchScaleChangeEnabled(json->getBooleanValue(options, "touchScaleEnable"));
        // String, font size and font name are replaced by defaults when their keys are missing,
        // whereas the area and alignments below keep the widget's values.
        text->setString(json->getStringValue(options, "text", "Text Label"));
        text->setFontSize(json->getIntValue(options, "fontSize", 20));
        textReaderSetFontName(text, json->getStringValue(options, "fontName", "微软雅黑"));
        setAreaAndAlignmentsFromJson(text, options);
    }
    setColorPropsFromJson(widget, options);
}

// Uses text without a null test, so the caller must pass a real widget; setPropsFromJson calls it
// only after its cast succeeded.
void TextReader::setAreaAndAlignmentsFromJson(Text* text, const rapidjson::Value& options) {
    const JsonValueReader* json = JsonValueReader::getInstance();
    if (json->checkObjectExist(options, "areaWidth") && json->checkObjectExist(options, "areaHeight")) {
        text->setTextAreaSize(
            Size(json->getFloatValue(options, "areaWidth"), json->getFloatValue(options, "areaHeight")));
    }
    if (json->checkObjectExist(options, "hAlignment")) {
        // The file's number is cast straight to the enum with no range test, so renumbering the
        // enum would change how existing files are shown. The vertical alignment and the binary
        // handlers rely on the same match.
        text->setTextHorizontalAlignment(static_cast<lumo2d::TextHAlignment>(json->getIntValue(options, "hAlignment")));
    }
    if (json->checkObjectExist(options, "vAlignment")) {
        text->setTextVerticalAlignment(static_cast<lumo2d::TextVAlignment>(json->getIntValue(options, "vAlignment")));
    }
}

void TextReader::setPropsFromBinary(Widget* widget, const UibLoader* loader, const UibNode* options) {
    auto* text = dynamic_cast<Text*>(widget);
    // The handlers capture text by reference and use it unchecked, so they may run only for a
    // widget that passed the cast.
    const BinaryAttribute own[] = {
        {"touchScaleEnable",
         [&](const UibNode&, const char* value) { text->setTouchScaleChangeEnabled(valueToBool(value)); }},
        {"text", [&](const UibNode&, const char* value) { text->setString(value); }},
        {"fontSize", [&](const UibNode&, const char* value) { text->setFontSize(valueToInt(value)); }},
        {"fontName", [&](const UibNode&, const char* value) { textReaderSetFontName(text, value); }},
        {"areaWidth",
         [&](const UibNode&, const char* value) {
             // Joins the new width with the height the widget has now, so the sides can come in
             // either order. With an area of 0 x 50, a width of 200 gives 200 x 50, where a JSON
             // node with the width alone would change nothing.
             text->setTextAreaSize(Size(valueToFloat(value), text->getTextAreaSize().height));
         }},
        {"areaHeight",
         [&](const UibNode&, const char* value) {
             text->setTextAreaSize(Size(text->getTextAreaSize().width, valueToFloat(value)));
         }},
        {"hAlignment",
         [&](const UibNode&, const char* value) {
             text->setTextHorizontalAlignment(static_cast<lumo2d::TextHAlignment>(valueToInt(value)));
         }},
        {"vAlignment",
         [&](const UibNode&, const char* value) {
             text->setTextVerticalAlignment(static_cast<lumo2d::TextVAlignment>(valueToInt(value)));
         }},
    };
    beginSetBasicProperties(widget);
    setAttributesFromBinary(widget, loader, options, attributesFor(text, own));
    endSetBasicProperties(widget);
}

}  // namespace lumostudio
