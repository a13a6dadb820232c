#pragma once
// Fills a slider from a UI file node: nine-slice, percent, the track, thumb and progress images,
// and the track length of a nine-sliced slider. A JSON nine-sliced slider without a length is 290
// wide, a binary one 0; a binary node applies its length and percent after all its attributes and
// keeps the slider's percent unless it names one. Cap insets are never read. One instance for the
// process.

#include "engine/studio/WidgetReader.h"

namespace lumostudio {

class SliderReader : public WidgetReader {
public:
    static SliderReader* getInstance();

    void setPropsFromJson(lumo2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader, const UibNode* options) override;

private:
    SliderReader() = default;
};

}  // namespace lumostudio
