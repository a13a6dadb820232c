#pragma once
// The builder of UI files older than version 250, JSON only: a fixed table of class names gives each
// node's widget and its option reader; children join their parent as they are. Every class reader
// takes the common options first and the colour options last. Image options are plain names: a
// sprite-frame name as it stands when "useMergedTexture" is true, else a file in the UI file's folder.

#include "engine/studio/WidgetPropertiesReader.h"
#include "engine/ui/Widget.h"

#include <string>

namespace lumostudio {

class WidgetPropertiesReader0250 : public WidgetPropertiesReader {
public:
    lumo2d::ui::Widget* widgetFromJsonDictionary(const rapidjson::Value& dic) override;
    void setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol*, lumo2d::ui::Widget*,
                                                const rapidjson::Value&) override {}
    void setPropsForAllCustomWidgetFromJsonDictionary(const std::string&, lumo2d::ui::Widget*,
                                                      const rapidjson::Value&) override {}
    lumo2d::ui::Widget* createWidgetFromBinary(const UibLoader*, const UibNode*, const char*) override {
        return nullptr;
    }
    lumo2d::ui::Widget* widgetFromBinary(const UibLoader*, const UibNode*) override { return nullptr; }
    void setPropsForAllWidgetFromBinary(WidgetReaderProtocol*, lumo2d::ui::Widget*, const UibLoader*,
                                        const UibNode*) override {}

    virtual void setPropsForWidgetFromJsonDictionary(lumo2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setColorPropsForWidgetFromJsonDictionary(lumo2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForButtonFromJsonDictionary(lumo2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForCheckBoxFromJsonDictionary(lumo2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForImageViewFromJsonDictionary(lumo2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLabelFromJsonDictionary(lumo2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLabelAtlasFromJsonDictionary(lumo2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLabelBMFontFromJsonDictionary(lumo2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLoadingBarFromJsonDictionary(lumo2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForSliderFromJsonDictionary(lumo2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForTextFieldFromJsonDictionary(lumo2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLayoutFromJsonDictionary(lumo2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForScrollViewFromJsonDictionary(lumo2d::ui::Widget* widget, const rapidjson::Value& options);

private:
    struct LegacyImage {
        std::string name;
        lumo2d::ui::Widget::TextureResType type;
    };
    // The image an option names, by the "useMergedTexture" rule; an absent or empty name, or a file
    // name that leaves the UI file's folder, gives the empty name.
    LegacyImage imageFromJson(const rapidjson::Value& options, const char* key) const;
};

}  // namespace lumostudio
