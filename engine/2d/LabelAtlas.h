#pragma once
// A label drawn from a grid of character images: each character picks the cell (code - first
// character) mod 256, counted row by row from the top-left of the texture. The statistics labels
// are of this kind.

#include "engine/2d/AtlasNode.h"

#include <string>

namespace lumo2d {

class LabelAtlas : public AtlasNode {
public:
    // Empty and uninitialised; never fails.
    static LabelAtlas* create();

    bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    // Rebuilds the quads and sets the content size to (item width x length, item height).
    virtual void setString(const std::string& label);
    const std::string& getString() const { return m_string; }

    void updateAtlasValues() override;

protected:
    std::string m_string;
    int m_mapStartChar = 0;
};

}  // namespace lumo2d
