#pragma once
// Rules every reader of the editors' files follows for values it takes from a file: numbers become
// ints without overflow, and a resource a file names stays inside the file's folder or the search
// paths.

#include <string>

namespace lumostudio::ReaderHelpers {

// Truncates towards zero, saturating at the int range; NaN gives 0.
int truncateToInt(double value);

// The file's directory followed by the name, as the readers join them; the empty path when the name
// is absolute, or when the joined path, taken lexically, leaves the directory and every search path
// of the engine's file utilities. A relative joined path is looked up under the search paths, so it
// may not climb above them.
std::string resourcePath(const std::string& fileDirectory, const std::string& name);

}  // namespace lumostudio::ReaderHelpers
