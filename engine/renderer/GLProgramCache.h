#pragma once
// The built-in GL programs by name. The first getInstance compiles and links all eighteen, so it
// must run with the GL context current; destroyInstance releases them (programs still held by
// program states live on until those go).

#include "engine/base/Ref.h"

#include <string>
#include <unordered_map>

namespace lumo2d {

class GLProgram;

class GLProgramCache : public Ref {
public:
    static GLProgramCache* getInstance();
    static void destroyInstance();

    GLProgramCache() = default;
    ~GLProgramCache() override;

    GLProgram* getGLProgram(const std::string& key) const;
    void loadDefaultGLPrograms();
    void loadDefaultGLProgram(GLProgram* program, int type);
    const std::unordered_map<std::string, GLProgram*>& programs() const { return m_programs; }

private:
    std::unordered_map<std::string, GLProgram*> m_programs;  // each retained
};

}  // namespace lumo2d
