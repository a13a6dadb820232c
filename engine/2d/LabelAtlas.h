#pragma once
// A label drawn from a grid of character images: each byte picks the cell (code - first character)
// mod 256, counted row by row from the top-left of the texture, all cells side by side. Item sizes
// are in points; the cells are cut from the texture at item size x content scale factor pixels,
// or at item size when the node ignores the content scale factor (as the statistics labels do).

#include "engine/2d/AtlasNode.h"
#include "engine/2d/LabelProtocol.h"

#include <string>

namespace lumo2d {

class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // Empty and uninitialised; never fails.
    static LabelAtlas* create();

    bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    // Rebuilds the quads and sets the content size to (item width x length, item height). A
    // longer text grows the capacity; a shorter one keeps it and draws fewer quads.
    void setString(const std::string& label) override;
    const std::string& getString() const override { return m_string; }

    std::string getDescription() const override;
    // The displayed colour and opacity, as they are, on the quads of the text.
    void updateColor() override;
    void updateAtlasValues() override;

protected:
    std::string m_string;
    int m_mapStartChar = 0;
};

}  // namespace lumo2d
