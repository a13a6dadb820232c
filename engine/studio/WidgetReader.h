#pragma once
// The reader of the options every widget shares (size and position with their percent forms, name,
// tags, touch, scale, rotation, visibility, z-order, layout rule; colour, opacity, anchor and flips
// in a second pass), and the base of the per-widget readers. Each reader class has one instance for
// the process. A binary node's size, percents, position, colour, opacity and anchor are gathered in
// the reader and applied at the end of the node; a node that lacks the size, the percents or the
// adapt-screen flag takes the JSON defaults (0, and off). Main thread only; one load at a time.

#include "engine/base/Color.h"
#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"
#include "engine/studio/WidgetReaderProtocol.h"

#include <rapidjson/document.h>

#include <functional>
#include <span>
#include <string>

namespace lumostudio {

class WidgetReader : public lumo2d::Ref, public WidgetReaderProtocol {
public:
    static WidgetReader* getInstance();

    void setPropsFromJson(lumo2d::ui::Widget* widget, const rapidjson::Value& options) override;
    virtual void setColorPropsFromJson(lumo2d::ui::Widget* widget, const rapidjson::Value& options);
    void setPropsFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader, const UibNode* options) override;

    // The image a resource object names: a file (type 0) in the UI file's folder, or a sprite-frame
    // name (type 1) as it stands; the empty path for an absent member, another type, or a file name
    // that leaves the folder.
    std::string getResourcePath(const rapidjson::Value& dict, const char* key, int resourceType) const;
    // The same from a binary resource object, whose first member is the name; names shorter than
    // three characters give the empty path.
    std::string getResourcePathFromBinary(const UibLoader* loader, const UibNode* resource, int resourceType) const;
    // Sets the anchor from "anchorPointX" and "anchorPointY", keeping the current value of one that
    // is absent; with neither, nothing changes.
    void setAnchorPointForWidget(lumo2d::ui::Widget* widget, const rapidjson::Value& options) const;

    // A font a file names: the file of that name in the UI file's folder when there is one, else
    // the name as given (a system font, or a file the widget finds under the search paths). An
    // absolute name or one that climbs above the search paths gives the widgets' default font.
    static constexpr const char* kDefaultFontName = "Thonburi";
    static std::string getFontName(const std::string& name);

    void beginSetBasicProperties(lumo2d::ui::Widget* widget);
    void endSetBasicProperties(lumo2d::ui::Widget* widget);

protected:
    // An image a node names, with where its name comes from (0 a file, 1 a sprite frame).
    struct Resource {
        std::string path;
        int type = 0;
    };
    // One attribute a widget's own reader knows, applied with the member node and its text.
    struct BinaryAttribute {
        const char* name;
        std::function<void(const UibNode& member, const char* value)> apply;
    };

    WidgetReader();

    // The pass of a widget's reader over a node's attributes, in file order: each name is matched
    // against the common names, then the eight colour attributes, then the reader's own table; a
    // name that matches none is skipped. Runs between beginSetBasicProperties and
    // endSetBasicProperties, which the caller makes.
    void setAttributesFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader, const UibNode* options,
                                 std::span<const BinaryAttribute> own);
    // A second pass over a node's attributes, in file order, that applies only the reader's own
    // table (the chained readers' own options after their base reader's pass).
    void setOwnAttributesFromBinary(const UibLoader* loader, const UibNode* options,
                                    std::span<const BinaryAttribute> own) const;
    // A reader's own table, or none when the widget is not of the reader's class (`widgetOfClass`
    // is null): such a widget still takes the common and colour attributes.
    static std::span<const BinaryAttribute> attributesFor(const void* widgetOfClass,
                                                          std::span<const BinaryAttribute> own) {
        return widgetOfClass != nullptr ? own : std::span<const BinaryAttribute>();
    }
    // The resource object `key` of JSON options: its "resourceType" (0 when absent) and its path.
    Resource getResourceFromJson(const rapidjson::Value& options, const char* key) const;
    // A binary resource object: the type is its third member (0 when it has fewer than three).
    Resource getResourceFromBinary(const UibLoader* loader, const UibNode* resource) const;

    // Binary values are text: ints by atoi, true only for the int 1, floats by the engine's atof.
    std::function<int(const char*)> valueToInt;
    std::function<bool(const char*)> valueToBool;
    std::function<float(const char*)> valueToFloat;

    float m_sizePercentX = 0;
    float m_sizePercentY = 0;
    float m_positionPercentX = 0;
    float m_positionPercentY = 0;
    float m_width = 0;
    float m_height = 0;
    lumo2d::Color3B m_color{0, 0, 0};
    int m_opacity = 255;
    lumo2d::Vec2 m_position;
    bool m_isAdaptScreen = false;  // set by the panel's reader only
    lumo2d::Vec2 m_anchorPoint;

private:
    bool setBasicAttributeFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader, const char* name,
                                     const UibNode& member);
    bool setColorAttributeFromBinary(lumo2d::ui::Widget* widget, const char* name, const char* value);
    void setLayoutParameterFromJson(lumo2d::ui::Widget* widget, const rapidjson::Value& options) const;
    void setLayoutParameterFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader,
                                      const UibNode* parameter) const;
};

}  // namespace lumostudio
