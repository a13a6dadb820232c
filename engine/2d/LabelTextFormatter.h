#pragma once
// Lays out the text of a label whose font is a glyph atlas, working on the label's own fields:
// createStringSprites places every code unit (letter index = code-unit index) and sets the content
// size, multilineText inserts line feeds so that lines fit the label's width, and alignText shifts
// the laid-out lines for centred or right alignment. Pen, glyph metrics and kernings are in pixels,
// letter positions and the box in points. Main thread only.

namespace lumo2d {

class Label;

class LabelTextFormatter {
public:
    // False, with nothing recorded and the content size as it was, for an empty text.
    static bool createStringSprites(Label* theLabel);
    // Breaks before the word that overflows a line (the space before it becomes the line feed),
    // between any two CJK characters, never inside a word; always true.
    static bool multilineText(Label* theLabel);
    // Shifts the letters the last layout recorded, line by line; always true.
    static bool alignText(Label* theLabel);
};

}  // namespace lumo2d
