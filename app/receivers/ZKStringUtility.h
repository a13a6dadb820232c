#pragma once
// Tests and transformations of text: address checks, the hex reader, and the file-kind tests that
// decide from a path, a file name or a bare extension what a file holds. A text without an
// extension of its own is taken as the extension; extensions compare without regard to case.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ZKStringUtility {

const std::vector<std::string>& allowedMovieFileTypes();
const std::vector<std::string>& allowedAudioFileTypes();

bool isExtPDFFile(std::string_view text);
bool isExtWordFile(std::string_view text);
bool isExtExcelFile(std::string_view text);
bool isExtPPTFile(std::string_view text);
bool isExtPagesFile(std::string_view text);
bool isExtNumbersFile(std::string_view text);
bool isExtKeynotesFile(std::string_view text);
bool isExtImageFile(std::string_view text);
bool isMovieFile(std::string_view text);
bool isAudioFile(std::string_view text);

// True when the text has no path extension of its own.
bool isPathExtension(std::string_view text);

// Dotted-quad IPv4 or IPv6 presentation form. isValidIPv4Address gives the same answer: IPv6
// texts pass it too, as callers have always seen.
bool isValidIPAddress(const std::string& text);
bool isValidIPv4Address(const std::string& text);

// The text without its last character when it holds a U+0000 anywhere; else the text itself.
std::string stringByRemovingEndingChar(const std::string& text);

// The leading hexadecimal number, after white space and an optional "0x"; 0xFFFFFFFF when it does
// not fit in 32 bits, 0 when the text has no leading hex digit.
uint32_t hexIntValue(std::string_view text);

// "dir/photo.jpg" with suffix "thumbnail" gives "dir/photo_thumbnail.jpg".
std::string thumbnailPath(std::string_view path);
std::string thumbnailPathWithSuffix(std::string_view path, std::string_view suffix);

}  // namespace ZKStringUtility
