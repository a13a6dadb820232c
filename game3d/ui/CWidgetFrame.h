#pragma once
// A nine-part frame: the image's 3 x 3 sprite sheet drawn over the widget with the corners kept at
// their cell size and the edges and centre stretched. A sheet of one column or one row draws only
// its first band that way.

#include "game3d/ui/CWidgetPicture.h"

namespace Hollo3D {

class CWidgetFrame : public CWidgetPicture {
public:
    static constexpr uint32_t kTagFrame = MakeUID("frm");

    explicit CWidgetFrame(CWinUI* owner);

    CWidget* Clone(uint32_t uid) override;
    void Draw() override;
};

}  // namespace Hollo3D
