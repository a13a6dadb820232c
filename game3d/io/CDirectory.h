#pragma once
// Path helpers and a scoped change of the engine's current directory. Resource names that do not
// start with a separator or "./" are resolved under the current directory, which a loader sets to
// the folder of the file it reads, so that names inside a file are relative to that file. One
// current directory serves the whole engine: main thread only.

#include <sys/types.h>
#include <string>

namespace Hollo3D {

class CDirectory {
public:
    // Makes the directory of path current until this guard goes.
    explicit CDirectory(const char* path);
    ~CDirectory();
    CDirectory(const CDirectory&) = delete;
    CDirectory& operator=(const CDirectory&) = delete;

    // The engine's current directory; empty at start.
    static std::string& GetCurrent();
    static void ResetCurrentForTesting();

    // The name under the current directory (names starting with "/", "\", "./" or ".\" as they
    // are), with every separator turned to '/' or, without forwardSlashes, to '\'. Empty for a
    // null or empty name.
    static std::string GetFullname(const char* name, bool forwardSlashes = true);
    // out = path, cut at its last separator unless that is its first character; a directory stays
    // whole. True when path names an existing directory or regular file.
    static bool GetDirectory(const char* path, std::string& out);
    // Removes prefix and one separator after it from the start of text; false when not there.
    static bool TrimPrefixDir(std::string& text, const char* prefix);
    // Removes c when it is the last character.
    static bool TrimPostfixDirSlash(std::string& text, char c);
    static int ReplaceChar(std::string& text, char from, char to);
    // The last '.' of name and what follows, or null.
    static const char* GetExtension(const char* name);
    static void ToLower(std::string& text);
    // The stat mode of path, 0 when it is null, empty or missing; with warn a missing path is
    // reported to the engine's log.
    static mode_t GetFileMode(const char* path, bool warn);

private:
    std::string m_strSaved;
};

}  // namespace Hollo3D
