#pragma once
// Quads of one texture drawn in one call. Only what the batch command reads exists yet: the
// texture, and a draw of every quad in use (none).

#include "engine/base/Ref.h"
#include "engine/renderer/Texture2D.h"

namespace lumo2d {

class TextureAtlas : public Ref {
public:
    explicit TextureAtlas(Texture2D* texture = nullptr) : m_texture(texture) {}

    Texture2D* getTexture() const { return m_texture; }
    void drawQuads() {}

private:
    Texture2D* m_texture;  // not retained
};

}  // namespace lumo2d
