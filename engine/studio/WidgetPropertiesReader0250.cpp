/*
 * Builds widgets from the legacy JSON form, where a node holds a classname, an options dictionary
 * and a children array. widgetFromJsonDictionary looks the classname up in a table, makes the
 * mapped class, lets the row's option reader fill it and then recurses into the children. An
 * option reader applies the common widget properties first, those of its own class next and the
 * colours last. Image names pass through imageFromJson, which relies on the m_fileDirectory that
 * createWidget sets before the tree is built.
 */
#include "engine/studio/WidgetPropertiesReader0250.h"

#include "engine/base/Director.h"
#include "engine/base/ObjectFactory.h"
#include "engine/studio/JsonValueReader.h"
#include "engine/studio/ReaderHelpers.h"
#include "engine/studio/TextReader.h"
#include "engine/studio/WidgetReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widget.h"

#include <cstdint>
#include <cstring>

namespace lumostudio {

using lumo2d::Color3B;
using lumo2d::Rect;
using lumo2d::Size;
using lumo2d::Vec2;
using lumo2d::ui::Widget;

namespace {

using LegacyOptionReader = void (WidgetPropertiesReader0250::*)(Widget*, const rapidjson::Value&);

// The legacy names, the class that is made for each, and the option reader that reads it.
struct LegacyClass {
    const char* name;
    const char* widgetClass;
    // A pointer to a member function, so it has to be called on a reader instance, and a subclass
    // override is still reached if the member is virtual.
    LegacyOptionReader reader;
};

// Names are matched exactly, including case. Several names may share a class and a reader: "Label"
// and "TextArea" both make a Text. Unlike getGUIClassName, which passes unknown names through, a
// name without a row here produces no widget.
const LegacyClass kLegacyClasses[] = {
    {"Button", "Button", &WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary},
    {"CheckBox", "CheckBox", &WidgetPropertiesReader0250::setPropsForCheckBoxFromJsonDictionary},
    {"Label", "Text", &WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary},
    {"LabelAtlas", "TextAtlas", &WidgetPropertiesReader0250::setPropsForLabelAtlasFromJsonDictionary},
    {"LoadingBar", "LoadingBar", &WidgetPropertiesReader0250::setPropsForLoadingBarFromJsonDictionary},
    {"ScrollView", "ScrollView", &WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary},
    {"TextArea", "Text", &WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary},
    {"TextButton", "Button", &WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary},
    {"TextField", "TextField", &WidgetPropertiesReader0250::setPropsForTextFieldFromJsonDictionary},
    {"ImageView", "ImageView", &WidgetPropertiesReader0250::setPropsForImageViewFromJsonDictionary},
    {"Panel", "Layout", &WidgetPropertiesReader0250::setPropsForLayoutFromJsonDictionary},
    {"Slider", "Slider", &WidgetPropertiesReader0250::setPropsForSliderFromJsonDictionary},
    {"LabelBMFont", "TextBMFont", &WidgetPropertiesReader0250::setPropsForLabelBMFontFromJsonDictionary},
    {"DragPanel", "ScrollView", &WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary},
};

const JsonValueReader* legacyJson() {
    return JsonValueReader::getInstance();
}

// An integer channel or opacity keeps its low 8 bits.
uint8_t legacyByte(const rapidjson::Value& options, const char* key, int defaultValue) {
    // The cast wraps instead of clamping: 300 becomes 44 and -1 becomes 255.
    return static_cast<uint8_t>(legacyJson()->getIntValue(options, key, defaultValue));
}

// The one default serves each channel on its own, so a file that gives only red still takes the
// default for green and blue.
Color3B legacyColor(const rapidjson::Value& options, const char* r, const char* g, const char* b, int defaultValue) {
    return Color3B(legacyByte(options, r, defaultValue), legacyByte(options, g, defaultValue),
                   legacyByte(options, b, defaultValue));
}

// Reads its four members without checking that they exist, unlike legacySize. The callers use it
// only when their nine-patch flag is on.
Rect legacyCapInsets(const rapidjson::Value& options) {
    const JsonValueReader* json = legacyJson();
    return Rect(json->getFloatValue(options, "capInsetsX"), json->getFloatValue(options, "capInsetsY"),
                json->getFloatValue(options, "capInsetsWidth"), json->getFloatValue(options, "capInsetsHeight"));
}

// Both members present, as a size; else nothing.
bool legacySize(const rapidjson::Value& options, const char* width, const char* height, Size& size) {
    const JsonValueReader* json = legacyJson();
    // Both members are tested before size is written, so the caller's variable stays untouched
    // when either is missing; a lone width is ignored.
    if (!json->checkObjectExist(options, width) || !json->checkObjectExist(options, height)) {
        return false;
    }
    size = Size(json->getFloatValue(options, width), json->getFloatValue(options, height));
    return true;
}

}  // namespace

Widget* WidgetPropertiesReader0250::widgetFromJsonDictionary(const rapidjson::Value& dic) {
    // Must be a named local: it counts this node until the function returns, which covers the
    // recursion into the children. An unnamed temporary would give the level back at once.
    const Depth depth(m_depth);
    const JsonValueReader* json = JsonValueReader::getInstance();
    const char* classname = json->getStringValue(dic, "classname");
    // A node that is too deep or has no classname is dropped together with its whole subtree, as
    // its children are never visited.
    if (!depth.allowed() || classname == nullptr) {
        return nullptr;
    }
    const LegacyClass* legacy = nullptr;
    for (const LegacyClass& entry : kLegacyClasses) {
        if (std::strcmp(entry.name, classname) == 0) {
            legacy = &entry;
            break;
        }
    }
    Widget* widget =
        legacy != nullptr
            ? dynamic_cast<Widget*>(lumo2d::ObjectFactory::getInstance()->createObject(legacy->widgetClass))
            : nullptr;
    // Covers three cases: no table row, a factory that makes nothing, and an object that is no
    // Widget. Past this point legacy is non-null as well, because without a row widget stays null,
    // so the reader call below needs no test of its own.
    if (widget == nullptr) {
        return nullptr;
    }
    (this->*(legacy->reader))(widget, json->getSubDictionary(dic, "options"));
    // The node's own options are applied before its children are built and added, so a parent
    // already has its size and position when they arrive.
    const int children = json->getArrayCount(dic, "children");
    for (int i = 0; i < children; ++i) {
        // A child that cannot be built is skipped and its siblings still follow, so the children
        // that remain keep their file order.
        if (Widget* child = widgetFromJsonDictionary(json->getDictionaryFromArray(dic, "children", i))) {
            widget->addChild(child);
        }
    }
    return widget;
}

// Pairs an image name with the place it is to be found. The choice hangs on "useMergedTexture", a
// single flag for the whole options dictionary, so images read from the same options share one
// type.
WidgetPropertiesReader0250::LegacyImage WidgetPropertiesReader0250::imageFromJson(const rapidjson::Value& options,
                                                                                  const char* key) const {
    const JsonValueReader* json = legacyJson();
    const char* name = json->getStringValue(options, key, "");
    if (json->getBooleanValue(options, "useMergedTexture")) {
        // The name stays bare here because it is the key of a frame in a loaded sprite sheet, not
        // a path.
        return {name, Widget::TextureResType::PLIST};
    }
    // An empty name stays empty; joining it to the directory would produce a path that names no
    // image.
    return {name[0] != '\0' ? ReaderHelpers::resourcePath(m_fileDirectory, name) : std::string(),
            Widget::TextureResType::LOCAL};
}

// Two kinds of member are handled here. Those guarded by checkObjectExist keep the widget's
// current value when the file leaves them out; the others are written each time, with the value
// reader's fallback if missing.
void WidgetPropertiesReader0250::setPropsForWidgetFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    const JsonValueReader* json = legacyJson();
    // Comes before setContentSize, so the flag is already in force when the file's size arrives.
    if (json->checkObjectExist(options, "ignoreSize")) {
        widget->ignoreContentAdaptWithSize(json->getBooleanValue(options, "ignoreSize"));
    }
    // A first size only: the button, image view and slider readers may replace it later in
    // nine-patch mode.
    widget->setContentSize(Size(json->getFloatValue(options, "width"), json->getFloatValue(options, "height")));
    widget->setTag(json->getIntValue(options, "tag"));
    widget->setActionTag(json->getIntValue(options, "actiontag"));
    widget->setTouchEnabled(json->getBooleanValue(options, "touchAble"));
    widget->setName(json->getStringValue(options, "name", "default"));
    widget->setPosition(Vec2(json->getFloatValue(options, "x"), json->getFloatValue(options, "y")));
    // Guarded so that a file without a scale leaves the widget's own scale alone instead of
    // writing a fallback over it.
    if (json->checkObjectExist(options, "scaleX")) {
        widget->setScaleX(json->getFloatValue(options, "scaleX"));
    }
    if (json->checkObjectExist(options, "scaleY")) {
        widget->setScaleY(json->getFloatValue(options, "scaleY"));
    }
    if (json->checkObjectExist(options, "rotation")) {
        widget->setRotation(json->getFloatValue(options, "rotation"));
    }
    if (json->checkObjectExist(options, "visible")) {
        widget->setVisible(json->getBooleanValue(options, "visible"));
    }
    widget->setLocalZOrder(json->getIntValue(options, "ZOrder"));
}

void WidgetPropertiesReader0250::setColorPropsForWidgetFromJsonDictionary(Widget* widget,
                                                                          const rapidjson::Value& options) {
    // Legacy files share the colour handling of WidgetReader, so a change there affects these
    // widgets too.
    WidgetReader::getInstance()->setColorPropsFromJson(widget, options);
}

void WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    setPropsForWidgetFromJsonDictionary(widget, options);
    // If the widget is of another class, the button members are skipped, but the common properties
    // and the colours are still applied. The other option readers guard their casts in the same
    // way.
    if (auto* button = dynamic_cast<lumo2d::ui::Button*>(widget)) {
        const JsonValueReader* json = legacyJson();
        const bool scale9 = json->getBooleanValue(options, "scale9Enable");
        button->setScale9Enabled(scale9);
        const LegacyImage normal = imageFromJson(options, "normal");
        const LegacyImage pressed = imageFromJson(options, "pressed");
        const LegacyImage disabled = imageFromJson(options, "disabled");
        // loadTextures takes one type for the three images. The type of the normal image will do,
        // since imageFromJson derives it from the same flag for all of them.
        button->loadTextures(normal.name, pressed.name, disabled.name, normal.type);
        if (scale9) {
            button->setCapInsets(legacyCapInsets(options));
            Size size;
            // Replaces the "width" and "height" size set by the common properties, but only when
            // both nine-patch members exist.
            if (legacySize(options, "scale9Width", "scale9Height", size)) {
                button->setContentSize(size);
            }
        }
        // Without a default the reader can give null for a missing member; the title is then left
        // as it is.
        if (const char* text = json->getStringValue(options, "text")) {
            button->setTitleText(text);
        }
        // Written even when the file has no text colour: missing channels read as 255, so the
        // title becomes white.
        button->setTitleColor(legacyColor(options, "textColorR", "textColorG", "textColorB", 255));
        if (json->checkObjectExist(options, "fontSize")) {
            button->setTitleFontSize(static_cast<float>(json->getIntValue(options, "fontSize")));
        }
        if (const char* font = json->getStringValue(options, "fontName")) {
            button->setTitleFontName(font);
        }
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForCheckBoxFromJsonDictionary(Widget* widget,
                                                                       const rapidjson::Value& options) {
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (auto* checkBox = dynamic_cast<lumo2d::ui::CheckBox*>(widget)) {
        const LegacyImage box = imageFromJson(options, "backGroundBox");
        // The order of the names matters: box, selected box, cross, disabled box, disabled cross.
        // The type of the first image stands for all five.
        checkBox->loadTextures(box.name, imageFromJson(options, "backGroundBoxSelected").name,
                               imageFromJson(options, "frontCross").name,
                               imageFromJson(options, "backGroundBoxDisabled").name,
                               imageFromJson(options, "frontCrossDisabled").name, box.type);
        checkBox->setSelectedState(legacyJson()->getBooleanValue(options, "selectedState"));
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// Nine-patch mode is switched before the texture is loaded; the size and the cap insets follow the
// load and are touched only in that mode.
void WidgetPropertiesReader0250::setPropsForImageViewFromJsonDictionary(Widget* widget,
                                                                        const rapidjson::Value& options) {
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (auto* imageView = dynamic_cast<lumo2d::ui::ImageView*>(widget)) {
        const bool scale9 = legacyJson()->getBooleanValue(options, "scale9Enable");
        imageView->setScale9Enabled(scale9);
        const LegacyImage image = imageFromJson(options, "fileName");
        imageView->loadTexture(image.name, image.type);
        if (scale9) {
            Size size;
            // When either member is missing, the size from the common properties remains.
            if (legacySize(options, "scale9Width", "scale9Height", size)) {
                imageView->setContentSize(size);
            }
            imageView->setCapInsets(legacyCapInsets(options));
        }
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// Serves both "Label" and "TextArea", which are made as the same Text class, so a change here
// reaches both names.
void WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (auto* text = dynamic_cast<lumo2d::ui::Text*>(widget)) {
        const JsonValueReader* json = legacyJson();
        text->setTouchScaleChangeEnabled(json->getBooleanValue(options, "touchScaleEnable"));
        // A missing text clears the string, whereas a missing font name or size below leaves the
        // widget's own.
        text->setString(json->getStringValue(options, "text", ""));
        if (json->checkObjectExist(options, "fontSize")) {
            text->setFontSize(json->getIntValue(options, "fontSize"));
        }
        if (const char* font = json->getStringValue(options, "fontName")) {
            text->setFontName(font);
        }
        // Text area and alignment are delegated to TextReader, so their rules are kept there and
        // not in this reader.
        TextReader::setAreaAndAlignmentsFromJson(text, options);
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// All or nothing: the atlas is set up in a single setProperty call that needs five members, so if
// one is missing none is applied. The common properties and the colours are applied in either
// case.
void WidgetPropertiesReader0250::setPropsForLabelAtlasFromJsonDictionary(Widget* widget,
                                                                         const rapidjson::Value& options) {
    setPropsForWidgetFromJsonDictionary(widget, options);
    const JsonValueReader* json = legacyJson();
    auto* atlas = dynamic_cast<lumo2d::ui::TextAtlas*>(widget);
    const char* charMap = json->getStringValue(options, "charMapFile", "");
    // Starts with the cast result and a non-empty map name; the loop can then only turn it false.
    // Since a null atlas makes it false, the block below may use atlas without another test.
    bool complete = atlas != nullptr && charMap[0] != '\0';
    for (const char* key : {"stringValue", "charMapFile", "itemWidth", "itemHeight", "startCharMap"}) {
        complete = complete && json->checkObjectExist(options, key);
    }
    if (complete) {
        // Item sizes in the file are divided by the content scale factor: an itemWidth of 24 at a
        // factor of 2 is passed on as 12. The casts to float keep the division from being an
        // integer one, and the result is then made an integer for setProperty.
        const float scale = lumo2d::Director::getInstance()->getContentScaleFactor();
        atlas->setProperty(
            json->getStringValue(options, "stringValue", ""), ReaderHelpers::resourcePath(m_fileDirectory, charMap),
            ReaderHelpers::truncateToInt(static_cast<float>(json->getIntValue(options, "itemWidth")) / scale),
            ReaderHelpers::truncateToInt(static_cast<float>(json->getIntValue(options, "itemHeight")) / scale),
            json->getStringValue(options, "startCharMap", ""));
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLabelBMFontFromJsonDictionary(Widget* widget,
                                                                          const rapidjson::Value& options) {
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (auto* label = dynamic_cast<lumo2d::ui::TextBMFont*>(widget)) {
        const JsonValueReader* json = legacyJson();
        // The font file is resolved against the file's directory directly, without imageFromJson,
        // so "useMergedTexture" has no effect on it.
        label->setFntFile(ReaderHelpers::resourcePath(m_fileDirectory, json->getStringValue(options, "fileName", "")));
        label->setString(json->getStringValue(options, "text", ""));
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLoadingBarFromJsonDictionary(Widget* widget,
                                                                         const rapidjson::Value& options) {
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (auto* bar = dynamic_cast<lumo2d::ui::LoadingBar*>(widget)) {
        const JsonValueReader* json = legacyJson();
        const LegacyImage texture = imageFromJson(options, "texture");
        bar->loadTexture(texture.name, texture.type);
        // The number in the file is handed over as it stands, so it must follow the bar's own
        // numbering of directions.
        bar->setDirection(json->getIntValue(options, "direction"));
        // Read as an integer and widened, because setPercent of this class takes a float, while
        // the slider's is given the integer.
        bar->setPercent(static_cast<float>(json->getIntValue(options, "percent")));
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForSliderFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (auto* slider = dynamic_cast<lumo2d::ui::Slider*>(widget)) {
        const JsonValueReader* json = legacyJson();
        const bool scale9 = json->getBooleanValue(options, "barTextureScale9Enable");
        slider->setScale9Enabled(scale9);
        const float length = json->getFloatValue(options, "length");
        // Only the bar texture depends on its member being present; the ball and progress images
        // below are loaded in any case, with an empty name when missing.
        if (json->checkObjectExist(options, "barFileName")) {
            const LegacyImage bar = imageFromJson(options, "barFileName");
            slider->loadBarTexture(bar.name, bar.type);
            if (scale9) {
                // Only the width is replaced. A slider that is 200 by 20 with a length of 300
                // becomes 300 by 20. The height is asked for after the bar texture is loaded, so
                // it is the height the slider has at that point.
                slider->setContentSize(Size(length, slider->getContentSize().height));
            }
        }
        const LegacyImage ball = imageFromJson(options, "ballNormal");
        // The type of the normal ball image stands for the pressed and disabled ones too, as they
        // read the same flag.
        slider->loadBallTextures(ball.name, imageFromJson(options, "ballPressed").name,
                                 imageFromJson(options, "ballDisabled").name, ball.type);
        slider->setPercent(json->getIntValue(options, "percent"));
        const LegacyImage progress = imageFromJson(options, "progressBarFileName");
        slider->loadProgressBarTexture(progress.name, progress.type);
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForTextFieldFromJsonDictionary(Widget* widget,
                                                                        const rapidjson::Value& options) {
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (auto* field = dynamic_cast<lumo2d::ui::TextField*>(widget)) {
        const JsonValueReader* json = legacyJson();
        if (const char* placeHolder = json->getStringValue(options, "placeHolder")) {
            field->setPlaceHolder(placeHolder);
        }
        field->setText(json->getStringValue(options, "text", ""));
        if (json->checkObjectExist(options, "fontSize")) {
            field->setFontSize(json->getIntValue(options, "fontSize"));
        }
        if (const char* font = json->getStringValue(options, "fontName")) {
            field->setFontName(font);
        }
        Size touch;
        // The touch size is set only when both sides are present; otherwise the field keeps its
        // own.
        if (legacySize(options, "touchSizeWidth", "touchSizeHeight", touch)) {
            field->setTouchSize(touch);
        }
        const bool maxLength = json->getBooleanValue(options, "maxLengthEnable");
        // The switch is written in both cases, so a missing member turns the limit off if the
        // value reader's fallback is false; the length itself is read only when the limit is on.
        field->setMaxLengthEnabled(maxLength);
        if (maxLength) {
            field->setMaxLength(json->getIntValue(options, "maxLength"));
        }
        const bool password = json->getBooleanValue(options, "passwordEnable");
        field->setPasswordEnabled(password);
        // The style needs both the password switch and a value in the file. A style given while
        // the switch is off is read but not applied.
        if (const char* style = json->getStringValue(options, "passwordStyleText"); password && style != nullptr) {
            field->setPasswordStyleText(style);
        }
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// Reads "Panel" nodes, and is also the first stage for scroll views, so each member handled here
// applies to them unless it is excluded below.
void WidgetPropertiesReader0250::setPropsForLayoutFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (auto* panel = dynamic_cast<lumo2d::ui::Layout*>(widget)) {
        const JsonValueReader* json = legacyJson();
        // A scroll view gets here through its own reader; its clipping setting is left alone, and
        // "clipAble" counts only for other panels.
        if (dynamic_cast<lumo2d::ui::ScrollView*>(widget) == nullptr) {
            panel->setClippingEnabled(json->getBooleanValue(options, "clipAble"));
        }
        const bool scale9 = json->getBooleanValue(options, "backGroundScale9Enable");
        panel->setBackGroundImageScale9Enabled(scale9);
        panel->setBackGroundColorVector(
            Vec2(json->getFloatValue(options, "vectorX"), json->getFloatValue(options, "vectorY")));
        // The integer is cast straight to the enum, so the file's numbers and the order of the
        // enum's values have to stay in step.
        panel->setBackGroundColorType(
            static_cast<lumo2d::ui::Layout::BackGroundColorType>(json->getIntValue(options, "colorType")));
        // Two overloads are used: this one takes the start and end colours of a gradient, the next
        // a single colour. Both are called whatever "colorType" holds. Missing channels read as 0,
        // which is black.
        panel->setBackGroundColor(legacyColor(options, "bgStartColorR", "bgStartColorG", "bgStartColorB", 0),
                                  legacyColor(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", 0));
        panel->setBackGroundColor(legacyColor(options, "bgColorR", "bgColorG", "bgColorB", 0));
        // A missing opacity reads as 0, and a value above 255 wraps as described at legacyByte, so
        // 256 also gives 0.
        panel->setBackGroundColorOpacity(legacyByte(options, "bgColorOpacity", 0));
        const LegacyImage image = imageFromJson(options, "backGroundImage");
        panel->setBackGroundImage(image.name, image.type);
        if (scale9) {
            // Uses the same "capInsets" members as the button and image view readers, here for the
            // background image.
            panel->setBackGroundImageCapInsets(legacyCapInsets(options));
        }
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary(Widget* widget,
                                                                         const rapidjson::Value& options) {
    // Runs the whole panel reader first, which already includes the common properties and the
    // colours; calling setPropsForWidgetFromJsonDictionary here as well would only repeat that
    // work.
    setPropsForLayoutFromJsonDictionary(widget, options);
    if (auto* scrollView = dynamic_cast<lumo2d::ui::ScrollView*>(widget)) {
        const JsonValueReader* json = legacyJson();
        scrollView->setInnerContainerSize(
            Size(json->getFloatValue(options, "innerWidth"), json->getFloatValue(options, "innerHeight")));
        // The direction is read as a float and then cut to an integer before the enum cast, so a
        // file that stores 2.0 gives the enum value 2.
        scrollView->setDirection(static_cast<lumo2d::ui::ScrollView::Direction>(
            ReaderHelpers::truncateToInt(json->getFloatValue(options, "direction"))));
        scrollView->setBounceEnabled(json->getBooleanValue(options, "bounceEnable"));
    }
    // The panel reader has already applied these colours from the same options; this call applies
    // them again after the scroll members are set.
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

}  // namespace lumostudio
