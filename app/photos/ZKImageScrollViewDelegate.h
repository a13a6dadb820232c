#pragma once
// What hears a zoomable picture view: the taps on its picture and the scroll and zoom events of
// its inner scroll view. Every method is optional.

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TapDetectingImageView.h"

class ZKImageScrollViewDelegate : public plat::ui::TapDetectingImageViewDelegate,
                                  public plat::ui::ScrollViewDelegate {};
