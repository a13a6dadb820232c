#pragma once
// The system volume slider's place on screen; on Linux it shows nothing and does nothing.

#include "platform/ui/View.h"

namespace plat::ui {

class VolumeView : public View {
public:
    using View::View;
    std::string className() const override { return "MPVolumeView"; }
};

}  // namespace plat::ui
