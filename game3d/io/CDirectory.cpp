/*
 * Keeps one current directory for the whole process and builds full names from it. A CDirectory
 * object switches it for a scope: the constructor saves the old value and sets the directory of
 * its path, and the destructor puts the old one back, so nested objects must end in reverse order.
 * The static helpers edit the caller's string in place.
 */
#include "game3d/io/CDirectory.h"

#include "game3d/io/CIOfile.h"

#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cstring>

namespace Hollo3D {
namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

CDirectory::CDirectory(const char* path) : m_strSaved(GetCurrent()) {
    // The shared string is itself the output, so it changes even when the path does not exist.
    GetDirectory(path, GetCurrent());
}

CDirectory::~CDirectory() {
    GetCurrent() = m_strSaved;
}

std::string& CDirectory::GetCurrent() {
    static std::string current;
    return current;
}

void CDirectory::ResetCurrentForTesting() {
    GetCurrent().clear();
}

std::string CDirectory::GetFullname(const char* name, bool forwardSlashes) {
    if (name == nullptr || name[0] == '\0') {
        return {};
    }
    // With "res" current, "a.png" becomes "res/a.png", while "/a.png" and "./a.png" stay as they
    // are. Reading name[1] is within bounds, as the name is not empty.
    const bool asIs = isSeparator(name[0]) || (name[0] == '.' && isSeparator(name[1]));
    const std::string& current = GetCurrent();
    std::string full = asIs || current.empty() ? std::string(name) : current + "/" + name;
    if (forwardSlashes) {
        ReplaceChar(full, '\\', '/');
    } else {
        ReplaceChar(full, '/', '\\');
    }
    return full;
}

bool CDirectory::GetDirectory(const char* path, std::string& out) {
    out = path != nullptr ? path : "";
    const mode_t mode = GetFileMode(path, false);
    // A missing path has mode 0, which is neither directory nor file; its last part is still cut
    // off, but the result is false.
    if (S_ISDIR(mode)) {
        return true;
    }
    const size_t cut = out.find_last_of("/\\");
    // "res/a.png" becomes "res". A separator at position 0 is left alone, since cutting there
    // would leave nothing.
    if (cut != std::string::npos && cut != 0) {
        out.resize(cut);
    }
    return S_ISREG(mode);
}

bool CDirectory::TrimPrefixDir(std::string& text, const char* prefix) {
    if (prefix == nullptr || text.compare(0, std::strlen(prefix), prefix) != 0) {
        return false;
    }
    size_t cut = std::strlen(prefix);
    if (cut < text.size() && isSeparator(text[cut])) {
        ++cut;
    }
    text.erase(0, cut);
    return true;
}

bool CDirectory::TrimPostfixDirSlash(std::string& text, char c) {
    if (text.empty() || text.back() != c) {
        return false;
    }
    text.pop_back();
    return true;
}

int CDirectory::ReplaceChar(std::string& text, char from, char to) {
    if (from == to) {
        return 0;
    }
    int count = 0;
    for (char& c : text) {
        if (c == from) {
            c = to;
            ++count;
        }
    }
    return count;
}

const char* CDirectory::GetExtension(const char* name) {
    // The result points into name, dot included, and lives only as long as it does.
    return name != nullptr ? std::strrchr(name, '.') : nullptr;
}

void CDirectory::ToLower(std::string& text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
}

mode_t CDirectory::GetFileMode(const char* path, bool warn) {
    if (path == nullptr || path[0] == '\0') {
        return 0;
    }
    struct stat info {};
    if (::stat(path, &info) != 0) {
        if (warn) {
            CIOfile::GetLog().Printf("Warning: \"%s\" file not found.\n", path);
        }
        return 0;
    }
    return info.st_mode;
}

}  // namespace Hollo3D
