#pragma once
// Pieces of the ui2 layout reader that several widget kinds share: the image block every picture
// state is read from, the text style tags of the digits and text widgets, and small token helpers.

#include "game3d/io/CIObasic.h"

#include <cstddef>
#include <cstdint>

struct STextRequest;

namespace Hollo3D {

class CBodyImage;
class CWidget;

constexpr size_t kLayoutTokenSize = 256;  // tags, file names (255 characters) and comments
constexpr size_t kLayoutNameSize = 32;    // window and font names (31 characters)

inline bool IsLayoutTag(const char* token, const char* tag) {
    for (; *token != '\0' && *token == *tag; ++token, ++tag) {
    }
    return *token == *tag;
}

// The characters of a UID, up to four, as a terminated text.
struct UIDText {
    explicit UIDText(uint32_t uid) {
        for (int i = 0; i < 4; ++i) {
            text[i] = static_cast<char>((uid >> (8 * i)) & 0xFF);
        }
    }
    char text[5] = {};
};

// An image block: "file name" { image tags }. The body on the cached texture, placed relative to
// the widget's present position; null, the block skipped, when the texture does not load.
CBodyImage* ReadImageBody(CWidget& widget, CIObasic& io);

// One text style tag on style; false, nothing read, for any other token.
bool ReadTextStyle(STextRequest& style, CIObasic& io, const char* token);

// Skips a "{" ... "}" block whole, inner blocks included.
void SkipLayoutBlock(CIObasic& io);

}  // namespace Hollo3D
