/*
 * Formats text, parses numbers, and converts and classifies Unicode text, keeping no state between
 * calls. Both UTF directions rest on the strict ConvertUTF converters: the caller's side sizes a
 * generous buffer, the converter moves a pointer through it, and the end position gives the length
 * or the failure. The trimming and search helpers work on single UTF-16 units.
 */
#include "engine/base/StringUtils.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace lumo2d {

namespace {

constexpr size_t kMaxFormattedLength = 100 * 1024;  // buffer size, the zero included
constexpr size_t kNumberCopySize = 256;
constexpr size_t kFractionCharsKept = 7;
constexpr int kBuiltinFpsImageLength = 29330;

}  // namespace

std::string formatString(const char* format, ...) {
    // Short texts never touch the heap; longer ones get one buffer of the exact size.
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string result;
    if (needed < 0) {
        va_end(again);
        return result;
    }
    // The returned length leaves out the zero: 511 characters still fit, 512 go to the heap.
    if (static_cast<size_t>(needed) < sizeof small) {
        result.assign(small, static_cast<size_t>(needed));
        va_end(again);
        return result;
    }
    // A text of 600 characters gets 601 bytes; one of 200000 gets 102400 and is cut. If the
    // allocation fails, the result stays empty.
    const size_t size = std::min(static_cast<size_t>(needed) + 1, kMaxFormattedLength);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
    if (buffer) {
        std::vsnprintf(buffer.get(), size, format, again);
        result.assign(buffer.get(), size - 1);
    }
    va_end(again);
    return result;
}

double utils::atof(const char* text) {
    if (text == nullptr) {
        return 0.0;
    }
    char copy[kNumberCopySize];
    // Reads at most 255 characters, leaving room for the zero.
    const size_t length = strnlen(text, kNumberCopySize - 1);
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    if (const char* point = std::strchr(copy, '.')) {
        // In "1.123456789" the point is at index 1, so cut is 9 and "1.1234567" remains. For a
        // short text cut lies past its end, where the extra zero changes nothing; the test below
        // keeps it inside the buffer.
        const size_t cut = static_cast<size_t>(point - copy) + kFractionCharsKept + 1;
        if (cut < kNumberCopySize) {
            copy[cut] = '\0';
        }
    }
    return std::atof(copy);
}

int nextPowerOfTwo(int x) {
    if (x <= 0) {
        return 0;
    }
    // Taking 1 off first keeps exact powers: 8 becomes 7, the shifts leave 7, and adding 1 gives
    // 8. For 5, binary 100 is filled to 111 and gives 8 too.
    int y = x - 1;
    y |= y >> 1;
    y |= y >> 2;
    y |= y >> 4;
    y |= y >> 8;
    y |= y >> 16;
    return static_cast<int>(static_cast<unsigned>(y) + 1u);  // above 2^30 wraps instead of overflowing
}

int builtinFpsImageLength() {
    return kBuiltinFpsImageLength;
}

bool convertUTF8toWide(int width, const std::string& utf8, char*& result, size_t resultCapacity, const UTF8*& error) {
    const auto* source = reinterpret_cast<const UTF8*>(utf8.data());
    const UTF8* sourceEnd = source + utf8.size();
    ConversionResult status = conversionOK;
    switch (width) {
        case 1: {
            if (!isLegalUTF8String(&source, sourceEnd)) {
                error = source;
                return false;
            }
            // A buffer that is too small is reported at the start of the text, with nothing
            // copied.
            if (utf8.size() > resultCapacity) {
                error = reinterpret_cast<const UTF8*>(utf8.data());
                return false;
            }
            std::memcpy(result, utf8.data(), utf8.size());
            result += utf8.size();
            return true;
        }
        case 2: {
            auto* target = reinterpret_cast<UTF16*>(result);
            // Counted in units, not bytes. For three bytes from utf8ToUtf16 this is min(6, 4) = 4,
            // so the buffer is the real limit.
            const size_t room = std::min(utf8.size() * 2, resultCapacity / sizeof(UTF16));
            status = convertUTF8toUTF16(&source, sourceEnd, &target, target + room, strictConversion);
            result = reinterpret_cast<char*>(target);
            break;
        }
        case 4: {
            auto* target = reinterpret_cast<UTF32*>(result);
            const size_t room = std::min(utf8.size() * 4, resultCapacity / sizeof(UTF32));
            status = convertUTF8toUTF32(&source, sourceEnd, &target, target + room, strictConversion);
            result = reinterpret_cast<char*>(target);
            break;
        }
        default:
            return true;
    }
    if (status != conversionOK) {
        error = source;
        return false;
    }
    return true;
}

bool utf8ToUtf16(const std::string& utf8, std::u16string& out) {
    if (utf8.empty()) {
        out.clear();
        return true;
    }
    // No UTF-8 byte yields more than one unit, so length + 1 units always end in a zero.
    std::vector<char16_t> buffer(utf8.size() + 1, u'\0');
    // A separate pointer, because the conversion advances it while the start of the buffer is
    // still needed below. On failure out keeps its old content.
    char* result = reinterpret_cast<char*>(buffer.data());
    const UTF8* error = nullptr;
    if (!convertUTF8toWide(2, utf8, result, buffer.size() * sizeof(char16_t), error)) {
        return false;
    }
    // Reads up to the first zero unit, so the converted length need not be worked out.
    out.assign(buffer.data());
    return true;
}

bool utf16ToUtf8(const std::u16string& utf16, std::string& out) {
    if (utf16.empty()) {
        out.clear();
        return true;
    }
    return convertUTF16toUTF8String(utf16, out);
}

bool convertUTF16toUTF8String(const std::u16string& utf16, std::string& out) {
    if (utf16.empty()) {
        out.clear();
        return true;
    }
    std::u16string swapped;
    const std::u16string* text = &utf16;
    // This is the byte-order mark read with its bytes the wrong way round. Swapping a copy turns
    // 0x4100 into 0x0041 and the mark into 0xFEFF, which is then skipped below.
    if (utf16[0] == 0xFFFE) {
        swapped = utf16;
        for (char16_t& unit : swapped) {
            unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
        }
        text = &swapped;
    }
    const UTF16* source = text->data();
    const UTF16* sourceEnd = source + text->size();
    if (*source == 0xFEFF) {
        ++source;
    }
    // A unit needs at most three bytes and a surrogate pair four, so the target cannot run out.
    out.assign(text->size() * 4 + 1, '\0');
    UTF8* targetStart = reinterpret_cast<UTF8*>(out.data());
    UTF8* target = targetStart;
    if (convertUTF16toUTF8(&source, sourceEnd, &target, targetStart + out.size(), strictConversion) != conversionOK) {
        out.clear();
        return false;
    }
    // Drops the unused tail: a lone 0x00E9 gets 5 bytes and keeps 2.
    out.resize(static_cast<size_t>(target - targetStart));
    return true;
}

bool isUnicodeSpace(char16_t ch) {
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

// Judges one unit at a time, so characters above 0xFFFF, stored as surrogate pairs, do not count
// as CJK.
bool isCJKUnicode(char16_t ch) {
    return (ch >= 0x4E00 && ch <= 0x9FBF) || (ch >= 0x2E80 && ch <= 0x2FDF) || (ch >= 0x2FF0 && ch <= 0x30FF) ||
           (ch >= 0x3100 && ch <= 0x31BF) || (ch >= 0xAC00 && ch <= 0xD7AF) || (ch >= 0xF900 && ch <= 0xFAFF) ||
           (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0x31C0 && ch <= 0x4DFF);
}

void utf16TrimTrailingSpace(std::vector<char16_t>& str) {
    if (str.empty() || !isUnicodeSpace(str.back())) {
        return;
    }
    // Walks back to the start of the run, then erases once: with two letters and two spaces first
    // goes from 3 to 2. A text of spaces alone ends up empty.
    size_t first = str.size() - 1;
    while (first > 0 && isUnicodeSpace(str[first - 1])) {
        --first;
    }
    str.erase(str.begin() + static_cast<std::ptrdiff_t>(first), str.end());
}

unsigned int utf16FindLastNotChar(const std::vector<char16_t>& str, char16_t c) {
    // Counting one above the index keeps the unsigned counter from passing below zero.
    for (size_t i = str.size(); i > 0; --i) {
        if (str[i - 1] != c) {
            return static_cast<unsigned int>(i - 1);
        }
    }
    return static_cast<unsigned int>(-1);
}

}  // namespace lumo2d
