#pragma once
// The builder of UI files older than version 250, JSON only: a fixed table of class names gives each
// node's widget and its option reader; children join their parent as they are. The option readers
// apply nothing yet.

#include "engine/studio/WidgetPropertiesReader.h"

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

    virtual void setPropsForWidgetFromJsonDictionary(lumo2d::ui::Widget*, const rapidjson::Value&) {}
    virtual void setColorPropsForWidgetFromJsonDictionary(lumo2d::ui::Widget*, const rapidjson::Value&) {}
    virtual void setPropsForButtonFromJsonDictionary(lumo2d::ui::Widget*, const rapidjson::Value&) {}
    virtual void setPropsForCheckBoxFromJsonDictionary(lumo2d::ui::Widget*, const rapidjson::Value&) {}
    virtual void setPropsForImageViewFromJsonDictionary(lumo2d::ui::Widget*, const rapidjson::Value&) {}
    virtual void setPropsForLabelFromJsonDictionary(lumo2d::ui::Widget*, const rapidjson::Value&) {}
    virtual void setPropsForLabelAtlasFromJsonDictionary(lumo2d::ui::Widget*, const rapidjson::Value&) {}
    virtual void setPropsForLabelBMFontFromJsonDictionary(lumo2d::ui::Widget*, const rapidjson::Value&) {}
    virtual void setPropsForLoadingBarFromJsonDictionary(lumo2d::ui::Widget*, const rapidjson::Value&) {}
    virtual void setPropsForSliderFromJsonDictionary(lumo2d::ui::Widget*, const rapidjson::Value&) {}
    virtual void setPropsForTextFieldFromJsonDictionary(lumo2d::ui::Widget*, const rapidjson::Value&) {}
    virtual void setPropsForLayoutFromJsonDictionary(lumo2d::ui::Widget*, const rapidjson::Value&) {}
    virtual void setPropsForScrollViewFromJsonDictionary(lumo2d::ui::Widget*, const rapidjson::Value&) {}
};

}  // namespace lumostudio
