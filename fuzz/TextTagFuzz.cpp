// The token grammar every text file of the 3D engine shares, over a reader of the bytes in memory:
// each token is read, and a "*" tag is followed by the value reader that the tag's length picks
// (integer, "%d", float pairs and triples, a quoted text, a quoted identifier, a skip to a
// closing brace), as the format readers call them; anything else goes through the comment rule.
// Small buffers make the cutting of long tokens and texts run too.

#include "game3d/io/CIOmemory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) {
        return 0;  // an empty file never opens: its reader stays closed
    }
    Hollo3D::CIOmemory io;
    io.SetBuffer(data, static_cast<int>(size));
    char token[16];
    char text[8];
    int a = 0, b = 0, c = 0;
    float x = 0, y = 0, z = 0;
    while (io.ReadString(token, sizeof token) == 1) {
        if (token[0] != '*') {
            io.SkipComment(token);
            continue;
        }
        switch (std::strlen(token) % 8) {
            case 0:
                io.ReadInteger(&a);
                break;
            case 1:
                io.ReadInt3(&a, &b, &c);
                break;
            case 2:
                io.ReadFloat(&x);
                break;
            case 3:
                io.ReadFloat3(&x, &y, &z);
                break;
            case 4:
                io.ReadDelimited(text, sizeof text, '"');
                break;
            case 5:
                (void)io.ReadUID('\'');
                break;
            case 6:
                io.SkipTo("}");
                break;
            default:
                io.ReadFloat2(&x, &y);
                io.ReadInt2(&a, &b);
                break;
        }
    }
    return 0;
}
