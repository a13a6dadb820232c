#pragma once
// The engine's resource manager, keeping the last text drawn into each texture, so that the
// handset can read what a text widget shows.

#include "game3d/bridge/ResourceLumo.h"
#include "game3d/core/TextureDescription.h"

#include <map>
#include <string>

namespace handset {

class HandsetResource : public ResourceLumo {
public:
    int RenderText(const char* text, TextureDescription* out, STextRequest* request) override {
        m_lastTextOf[out] = text != nullptr ? text : "";
        return ResourceLumo::RenderText(text, out, request);
    }
    // What was last drawn into the texture, or null when nothing was.
    const std::string* LastTextOf(const TextureDescription* texture) const {
        const auto found = m_lastTextOf.find(texture);
        return found != m_lastTextOf.end() ? &found->second : nullptr;
    }

private:
    std::map<const TextureDescription*, std::string> m_lastTextOf;
};

}  // namespace handset
