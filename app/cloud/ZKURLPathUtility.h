#pragma once
// Repairs of picture addresses by path rules, and the file names such addresses give.
//
// Path rules treat the text as a path: repeated slashes collapse to one and a trailing slash is
// dropped, so "http://host/a/b.png" loses its last component as "http:/host/a", which is then
// mended to "http://host/a" (only "http:/" is mended; "https:/" stays as it is).

#include <optional>
#include <string>

namespace ZKURLPathUtility {

// The text without its last path component, every "http:/" then replaced by "http://".
std::string pathDeletedLastComponentWithCorredtedHttp(const std::string& text);
// An address whose extension begins with "png", "jpg" or "gif" rebuilt to end in exactly that
// extension ("…/c.png?v=2" becomes "…/c.png"); any other text unchanged.
std::string pathWithCorrectedExtension(const std::string& text);

// Every occurrence of `from` (not empty) replaced by `to`, left to right.
std::string replacingOccurrences(std::string text, const std::string& from, const std::string& to);

// Path rules on a text.
std::string lastPathComponent(const std::string& text);
std::string pathExtension(const std::string& text);
std::string deletingPathExtension(const std::string& text);

// The last component of an address's path (query and fragment left out), percent-decoded, when it
// is a safe file name; nothing otherwise.
std::optional<std::string> fileNameOfAddress(const std::string& address);
// A name that cannot leave its folder: not empty, not "." or "..", no "/", "\" or NUL, also once
// percent-decoded.
bool isSafeFileName(const std::string& name);

}  // namespace ZKURLPathUtility
