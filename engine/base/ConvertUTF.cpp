/*
 * Converts text between the three encodings and checks UTF-8 for legality, keeping no state
 * between calls. Both conversions from UTF-8 share one loop that decodes a sequence, then lets a
 * small lambda write the target units; the way back from UTF-16 has its own loop. Each loop
 * converts whole characters or nothing, so when it stops, the source pointer stands at the first
 * unconverted character and the target pointer just past the last complete output, ready for
 * another call.
 */
#include "engine/base/ConvertUTF.h"

namespace lumo2d {

namespace {

// Subtracted after accumulating a sequence of 1 to 6 bytes: removes the lead and continuation marks.
constexpr UTF32 kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};
// Lead-byte mark for an encoded length of 0 to 4 bytes.
constexpr UTF8 kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

constexpr UTF32 kReplacementChar = 0xFFFD;
constexpr UTF32 kMaxBmp = 0xFFFF;
constexpr UTF32 kMaxLegalUTF32 = 0x10FFFF;
constexpr UTF32 kSurrogateHighStart = 0xD800;
constexpr UTF32 kSurrogateHighEnd = 0xDBFF;
constexpr UTF32 kSurrogateLowStart = 0xDC00;
constexpr UTF32 kSurrogateLowEnd = 0xDFFF;

bool isSurrogate(UTF32 ch) {
    return ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd;
}

// Decodes one sequence at *source for the two UTF-8 readers. On success *source is past the
// sequence and the code point is in ch.
ConversionResult readUTF8(const UTF8** source, const UTF8* sourceEnd, UTF32& ch) {
    const UTF8* p = *source;
    const int extra = trailingBytesForUTF8(*p);
    // Comes before the legality test, which reads the whole sequence: when the lead announces 2
    // more bytes and only 2 are left in all, 2 >= 2 reports exhaustion.
    if (extra >= sourceEnd - p) {
        return sourceExhausted;
    }
    if (!isLegalUTF8(p, extra + 1)) {
        return sourceIllegal;
    }
    ch = 0;
    // Sums the bytes with their marks still on, then removes the marks in one subtraction. E2 82
    // AC gives 0xE2 * 4096 + 0x82 * 64 + 0xAC = 0xE412C, and less 0xE2080 that is 0x20AC.
    for (int i = 0; i <= extra; ++i) {
        ch = ch * 64 + p[i];
    }
    ch -= kOffsetsFromUTF8[extra];
    *source = p + extra + 1;
    return conversionOK;
}

// Decodes sequence by sequence and hands each code point to emit, which writes it or says why it
// cannot. Whenever conversion stops, the source is left at the start of that sequence.
template <typename Unit, typename Emit>
ConversionResult convertFromUTF8(const UTF8** sourceStart, const UTF8* sourceEnd, Unit** targetStart, Unit* targetEnd,
                                 ConversionFlags flags, Emit emit) {
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    Unit* target = *targetStart;
    while (source < sourceEnd) {
        const UTF8* sequence = source;
        UTF32 ch = 0;
        result = readUTF8(&source, sourceEnd, ch);
        // Room is tested only once a sequence has decoded, so a target filled exactly by the last
        // character still ends as conversionOK, and emit can count on one free unit.
        if (result == conversionOK && target >= targetEnd) {
            result = targetExhausted;
        }
        if (result == conversionOK && (isSurrogate(ch) || ch > kMaxLegalUTF32)) {
            if (flags == strictConversion) {
                result = sourceIllegal;
            } else {
                ch = kReplacementChar;
            }
        }
        if (result == conversionOK) {
            result = emit(ch, target, targetEnd);
        }
        if (result != conversionOK) {
            source = sequence;
            break;
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

}  // namespace

// Goes by the lead alone: a stray continuation byte such as 0x80 counts as 0 and 0xF8 or more as 4
// or 5, and isLegalUTF8 turns both down.
int trailingBytesForUTF8(UTF8 lead) {
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

// Reads length bytes without knowing where the text ends, so the caller must first check that so
// many are there.
bool isLegalUTF8(const UTF8* source, int length) {
    if (length < 1 || length > 4) {
        return false;
    }
    for (int i = 1; i < length; ++i) {
        if (source[i] < 0x80 || source[i] > 0xBF) {
            return false;
        }
    }
    if (length >= 2) {
        const UTF8 second = source[1];
        // These four leads narrow the second byte. E0 9F BF would be an overlong 0x7FF, ED A0 80
        // the surrogate 0xD800, F0 8F BF BF an overlong 0xFFFF and F4 90 80 80 the value 0x110000,
        // past the last code point.
        switch (source[0]) {
            case 0xE0:
                if (second < 0xA0)
                    return false;
                break;
            case 0xED:
                if (second > 0x9F)
                    return false;
                break;
            case 0xF0:
                if (second < 0x90)
                    return false;
                break;
            case 0xF4:
                if (second > 0x8F)
                    return false;
                break;
            default:
                break;
        }
    }
    // Leads 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong ASCII,
    // and leads above 0xF4 exceed 0x10FFFF.
    return !(source[0] >= 0x80 && source[0] < 0xC2) && source[0] <= 0xF4;
}

bool isLegalUTF8String(const UTF8** source, const UTF8* sourceEnd) {
    // Inequality suffices because a length beyond the remaining bytes is refused below, so the
    // pointer cannot jump over the end. Empty text is legal.
    while (*source != sourceEnd) {
        const int length = trailingBytesForUTF8(**source) + 1;
        if (length > sourceEnd - *source || !isLegalUTF8(*source, length)) {
            return false;
        }
        *source += length;
    }
    return true;
}

ConversionResult convertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    UTF16* targetEnd, ConversionFlags flags) {
    return convertFromUTF8(sourceStart, sourceEnd, targetStart, targetEnd, flags,
                           [](UTF32 ch, UTF16*& target, UTF16* targetEnd) {
                               if (ch <= kMaxBmp) {
                                   *target++ = static_cast<UTF16>(ch);
                                   return conversionOK;
                               }
                               if (targetEnd - target < 2) {
                                   return targetExhausted;
                               }
                               // 0x1F600 becomes 0xF600 here, whose upper ten bits 0x3D give
                               // 0xD83D and lower ten bits 0x200 give 0xDE00.
                               ch -= 0x10000;
                               *target++ = static_cast<UTF16>((ch >> 10) + kSurrogateHighStart);
                               *target++ = static_cast<UTF16>((ch & 0x3FF) + kSurrogateLowStart);
                               return conversionOK;
                           });
}

ConversionResult convertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart,
                                    UTF32* targetEnd, ConversionFlags flags) {
    return convertFromUTF8(sourceStart, sourceEnd, targetStart, targetEnd, flags, [](UTF32 ch, UTF32*& target, UTF32*) {
        *target++ = ch;
        return conversionOK;
    });
}

ConversionResult convertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart,
                                    UTF8* targetEnd, ConversionFlags flags) {
    ConversionResult result = conversionOK;
    const UTF16* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd) {
        const UTF16* character = source;
        UTF32 ch = *source++;
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd) {
            // The other half may come with the next chunk, so both modes report exhaustion rather
            // than an error.
            if (source == sourceEnd) {
                source = character;
                result = sourceExhausted;
                break;
            }
            const UTF32 low = *source;
            if (low >= kSurrogateLowStart && low <= kSurrogateLowEnd) {
                ch = ((ch - kSurrogateHighStart) << 10) + (low - kSurrogateLowStart) + 0x10000;
                ++source;
            } else if (flags == strictConversion) {
                source = character;
                result = sourceIllegal;
                break;
            }
        } else if (flags == strictConversion && ch >= kSurrogateLowStart && ch <= kSurrogateLowEnd) {
            source = character;
            result = sourceIllegal;
            break;
        }
        int bytesToWrite = 4;
        if (ch < 0x80) {
            bytesToWrite = 1;
        } else if (ch < 0x800) {
            bytesToWrite = 2;
        } else if (ch < 0x10000) {
            bytesToWrite = 3;
        }
        if (targetEnd - target < bytesToWrite) {
            source = character;
            result = targetExhausted;
            break;
        }
        // Writes backwards from the end, six low bits at a time, and leaves the rest for the lead.
        // 0x20AC needs 3 bytes: AC, then 82, then 2 | 0xE0 = E2.
        target += bytesToWrite;
        UTF8* p = target;
        for (int i = bytesToWrite; i > 1; --i) {
            *--p = static_cast<UTF8>((ch | 0x80) & 0xBF);
            ch >>= 6;
        }
        *--p = static_cast<UTF8>(ch | kFirstByteMark[bytesToWrite]);
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

}  // namespace lumo2d
