/*
 * Reads a BMFont description into lookup tables that a text layout can query. parseConfigFile
 * loads the bytes and picks the form: data that opens with "BMF" is walked block by block, and
 * everything else is split into lines, each handed to the parser for its prefix. Both paths fill
 * the same fields, send characters through addDefinition and kerning pairs through addKerning, and
 * return a new set of the ids seen. The two uthash tables and, after initWithFNTfile, that set
 * belong to the configuration until its destructor frees them.
 */
#include "engine/2d/BMFontConfiguration.h"

#include "engine/platform/FileUtils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lumo2d {

namespace {

// Reads the text from `key` up to the next space with `format` (which starts with the key); a
// missing key leaves the outputs as they are.
template <class... Out>
void readValue(const std::string& line, const char* key, const char* format, Out*... out) {
    // The first match wins, so a key carries its "=": "x=" then cannot match inside "xoffset=".
    // For "char id=65 x=10 y=3" and "x=", at is 11 and end is 15, so sscanf sees only "x=10".
    const size_t at = line.find(key);
    if (at == std::string::npos) {
        return;
    }
    const size_t end = line.find(' ', at);
    // The last value on a line has no space after it and runs to the line's end; a trailing
    // carriage return does no harm, since a number conversion stops there.
    const std::string value = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::sscanf(value.c_str(), format, out...);
}

bool startsWith(const std::string& line, const char* prefix) {
    // A line shorter than the prefix compares unequal, so short and empty lines need no check of
    // their own.
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

uint16_t u16(const unsigned char* p) {
    // Low byte first, whatever the byte order of the machine: 0x34 0x12 gives 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t u32(const unsigned char* p) {
    // Each byte is widened before its shift; as a plain int, a high byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

template <class T>
T* allocateEntry() {
    // Comes from calloc because freeTable gives entries back with free. Running out of memory ends
    // the process, so callers use the result unchecked.
    auto* entry = static_cast<T*>(std::calloc(1, sizeof(T)));
    if (entry == nullptr) {
        std::exit(-1);
    }
    return entry;
}

// Frees every entry of a uthash table and leaves it empty.
template <class T>
void freeTable(T*& table) {
    T* current = nullptr;
    T* next = nullptr;
    // HASH_ITER fetches the next entry before the body runs, so current can be unlinked and freed.
    // The table is passed by reference because HASH_DEL moves its head, which ends as null.
    HASH_ITER(hh, table, current, next) {
        HASH_DEL(table, current);
        std::free(current);
    }
}

}  // namespace

BMFontConfiguration* BMFontConfiguration::create(const std::string& FNTfile) {
    auto* configuration = new BMFontConfiguration();
    if (configuration->initWithFNTfile(FNTfile)) {
        configuration->autorelease();
        return configuration;
    }
    configuration->release();
    return nullptr;
}

BMFontConfiguration::BMFontConfiguration() = default;

BMFontConfiguration::~BMFontConfiguration() {
    freeTable(_fontDefDictionary);
    freeTable(_kerningDictionary);
    _atlasName.clear();
    delete _characterSet;
}

bool BMFontConfiguration::initWithFNTfile(const std::string& FNTfile) {
    _characterSet = parseConfigFile(FNTfile);
    // Only a null set counts as failure. A non-empty text file without one recognised line gives
    // an empty set and still succeeds.
    return _characterSet != nullptr;
}

void BMFontConfiguration::addDefinition(const BMFontDef& definition) {
    auto* element = allocateEntry<tFontDefHashElement>();
    // The key has to be in place before HASH_ADD_INT, which hashes it while linking the entry.
    element->key = definition.charID;
    element->fontDef = definition;
    HASH_ADD_INT(_fontDefDictionary, key, element);
}

void BMFontConfiguration::addKerning(int first, int second, int amount) {
    auto* element = allocateEntry<tKerningHashElement>();
    // Packs the pair into one int: first 65 and second 86 give 65 * 65536 + 86 = 4259926. The mask
    // keeps a second above 0xffff, or a negative one, out of the upper half, and the unsigned
    // casts avoid shifting a signed value. A lookup must build its key the same way.
    element->key = static_cast<int>((static_cast<unsigned>(first) << 16) | (static_cast<unsigned>(second) & 0xffff));
    element->amount = amount;
    HASH_ADD_INT(_kerningDictionary, key, element);
}

// The returned set is newly allocated and the caller owns it; the other results go straight into
// the fields.
std::set<unsigned int>* BMFontConfiguration::parseConfigFile(const std::string& controlFile) {
    const std::string fullpath = FileUtils::getInstance()->fullPathForFilename(controlFile);
    const Data data = FileUtils::getInstance()->getDataFromFile(fullpath);
    if (data.getSize() >= 3 && std::memcmp("BMF", data.getBytes(), 3) == 0) {
        return parseBinaryConfigFile(data.getBytes(), static_cast<size_t>(data.getSize()), controlFile);
    }
    // Has to come before the string is built, which needs a real pointer.
    if (data.isNull()) {
        return nullptr;
    }
    const std::string contents(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
    auto* validCharsString = new std::set<unsigned int>();
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) {
            end = contents.size();
        }
        const std::string line = contents.substr(start, end - start);
        start = end + 1;
        // The order of the tests matters: "chars count=" also begins with "char", and without its
        // own branch it would be stored as a character with id 0.
        if (startsWith(line, "info face")) {
            parseInfoArguments(line);
        } else if (startsWith(line, "common lineHeight")) {
            parseCommonArguments(line);
        } else if (startsWith(line, "page id")) {
            parseImageFileName(line, fullpath);
        } else if (startsWith(line, "chars c")) {
            // the count line
        } else if (startsWith(line, "char")) {
            BMFontDef characterDefinition;
            parseCharacterDefinition(line, characterDefinition);
            addDefinition(characterDefinition);
            validCharsString->insert(characterDefinition.charID);
        } else if (startsWith(line, "kerning first")) {
            parseKerningEntry(line);
        }
    }
    return validCharsString;
}

std::set<unsigned int>* BMFontConfiguration::parseBinaryConfigFile(const unsigned char* pData, size_t size,
                                                                   const std::string& controlFile) {
    if (size < 4) {
        return nullptr;
    }
    auto* validCharsString = new std::set<unsigned int>();
    // Steps over "BMF" and the version byte, whose value is not checked. What follows are blocks
    // of one id byte, a four-byte size and that many bytes of content.
    size_t remains = size - 4;
    const unsigned char* p = pData + 4;
    while (remains >= 5) {
        const unsigned char blockId = p[0];
        const uint32_t blockSize = u32(p + 1);
        // The loop condition guarantees five bytes, so the subtraction cannot wrap below zero;
        // comparing this way also avoids adding 5 to a size close to the 32-bit limit.
        if (blockSize > remains - 5) {
            break;  // runs past the end
        }
        const unsigned char* block = p + 5;
        if (blockId == 1 && blockSize >= 11) {
            _padding.top = block[7];
            _padding.right = block[8];
            _padding.bottom = block[9];
            _padding.left = block[10];
        } else if (blockId == 2 && blockSize >= 2) {
            _commonHeight = u16(block);
        } else if (blockId == 3) {
            // The name ends at the first zero byte, or at the block's end if there is none, so
            // only the first name in a block is used.
            const size_t length = strnlen(reinterpret_cast<const char*>(block), blockSize);
            const std::string name(reinterpret_cast<const char*>(block), length);
            _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(name, controlFile);
        } else if (blockId == 4) {
            // Records are 20 bytes and the division drops an incomplete last one: a block of 45
            // bytes yields two characters, and its last 5 bytes are skipped with the block.
            for (uint32_t record = 0; record < blockSize / 20; ++record) {
                const unsigned char* c = block + record * 20;
                BMFontDef definition;
                definition.charID = u32(c);
                definition.rect = Rect(u16(c + 4), u16(c + 6), u16(c + 8), u16(c + 10));
                // The cast brings back the sign: 0xFFFE becomes -2.
                definition.xOffset = static_cast<short>(u16(c + 12));
                definition.yOffset = static_cast<short>(u16(c + 14));
                definition.xAdvance = static_cast<short>(u16(c + 16));
                addDefinition(definition);
                validCharsString->insert(definition.charID);
            }
        } else if (blockId == 5) {
            for (uint32_t record = 0; record < blockSize / 10; ++record) {
                const unsigned char* k = block + record * 10;
                addKerning(static_cast<int>(u32(k)), static_cast<int>(u32(k + 4)), static_cast<short>(u16(k + 8)));
            }
        }
        p += 5 + blockSize;
        remains -= 5 + blockSize;
    }
    return validCharsString;
}

void BMFontConfiguration::parseImageFileName(const std::string& line, const std::string& fntFile) {
    const size_t open = line.find('"');
    // Taking the text between quotes, not up to a space, lets file names contain spaces. A line
    // without both quotes leaves _atlasName alone; a later page line replaces an earlier name.
    const size_t close = open == std::string::npos ? std::string::npos : line.find('"', open + 1);
    if (close == std::string::npos) {
        return;
    }
    const std::string fileName = line.substr(open + 1, close - open - 1);
    _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(fileName, fntFile);
}

void BMFontConfiguration::parseInfoArguments(const std::string& line) {
    // The file's order is top, right, bottom, left, unlike the struct's: "padding=1,2,3,4" sets
    // left to 4.
    readValue(line, "padding=", "padding=%d,%d,%d,%d", &_padding.top, &_padding.right, &_padding.bottom,
              &_padding.left);
}

void BMFontConfiguration::parseCommonArguments(const std::string& line) {
    readValue(line, "lineHeight=", "lineHeight=%d", &_commonHeight);
}

void BMFontConfiguration::parseCharacterDefinition(const std::string& line, BMFontDef& characterDefinition) {
    // Each key is searched from the start of the line, so the order of the values is free and a
    // missing one keeps the definition's default.
    readValue(line, "id=", "id=%u", &characterDefinition.charID);
    readValue(line, "x=", "x=%f", &characterDefinition.rect.origin.x);
    readValue(line, "y=", "y=%f", &characterDefinition.rect.origin.y);
    readValue(line, "width=", "width=%f", &characterDefinition.rect.size.width);
    readValue(line, "height=", "height=%f", &characterDefinition.rect.size.height);
    readValue(line, "xoffset=", "xoffset=%hd", &characterDefinition.xOffset);
    readValue(line, "yoffset=", "yoffset=%hd", &characterDefinition.yOffset);
    readValue(line, "xadvance=", "xadvance=%hd", &characterDefinition.xAdvance);
}

void BMFontConfiguration::parseKerningEntry(const std::string& line) {
    int first = 0;
    int second = 0;
    int amount = 0;
    readValue(line, "first=", "first=%d", &first);
    readValue(line, "second=", "second=%d", &second);
    readValue(line, "amount=", "amount=%d", &amount);
    addKerning(first, second, amount);
}

}  // namespace lumo2d
