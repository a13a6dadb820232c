#pragma once
// One parsed AngelCode BMFont description, text or binary ("BMF" and a version byte): the line
// height, the padding, the letter image's full path, every character's rectangle, offsets and
// advance, and the kerning pairs. Characters and pairs stay in the order read; a repeated id is
// kept twice. Lines or blocks that lack a value leave it at zero; a binary block that claims more
// bytes than remain ends the walk, keeping what came before.

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"

#include <uthash.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace lumo2d {

struct BMFontDef {
    unsigned int charID = 0;
    Rect rect;
    short xOffset = 0;
    short yOffset = 0;
    short xAdvance = 0;
};

struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct tFontDefHashElement {
    unsigned int key;  // the character id
    BMFontDef fontDef;
    UT_hash_handle hh;
};

struct tKerningHashElement {
    int key;  // (first << 16) | (second & 0xffff)
    int amount;
    UT_hash_handle hh;
};

class BMFontConfiguration : public Ref {
public:
    // Autoreleased, or null when the file cannot be read or is empty text.
    static BMFontConfiguration* create(const std::string& FNTfile);

    BMFontConfiguration();
    ~BMFontConfiguration() override;
    bool initWithFNTfile(const std::string& FNTfile);

    // Null when the file cannot be read or is empty text.
    std::set<unsigned int>* parseConfigFile(const std::string& controlFile);
    std::set<unsigned int>* parseBinaryConfigFile(const unsigned char* pData, size_t size,
                                                  const std::string& controlFile);

    void parseInfoArguments(const std::string& line);
    void parseCommonArguments(const std::string& line);
    void parseImageFileName(const std::string& line, const std::string& fntFile);
    void parseCharacterDefinition(const std::string& line, BMFontDef& characterDefinition);
    void parseKerningEntry(const std::string& line);

    tFontDefHashElement* _fontDefDictionary = nullptr;
    int _commonHeight = 0;
    BMFontPadding _padding;
    std::string _atlasName;
    tKerningHashElement* _kerningDictionary = nullptr;
    std::set<unsigned int>* _characterSet = nullptr;

private:
    void addDefinition(const BMFontDef& definition);
    void addKerning(int first, int second, int amount);
};

}  // namespace lumo2d
