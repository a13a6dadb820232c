#include "engine/2d/FontCharMap.h"

namespace lumo2d {

FontCharMap* FontCharMap::create(const std::string&) {
    return nullptr;
}

FontCharMap* FontCharMap::create(const std::string&, int, int, int) {
    return nullptr;
}

FontCharMap* FontCharMap::create(Texture2D*, int, int, int) {
    return nullptr;
}

}  // namespace lumo2d
