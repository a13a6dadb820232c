#pragma once
// One program state per program, made on first request and retained by the cache until it is
// emptied or destroyed.

#include <unordered_map>

namespace lumo2d {

class GLProgram;
class GLProgramState;

class GLProgramStateCache {
public:
    static GLProgramStateCache* getInstance();
    static void destroyInstance();

    ~GLProgramStateCache();

    GLProgramState* getGLProgramState(GLProgram* program);
    void removeAllGLProgramState();

private:
    GLProgramStateCache() = default;
    void addGLProgramState(GLProgramState* state, GLProgram* program);

    std::unordered_map<GLProgram*, GLProgramState*> m_glProgramStates;  // each retained
};

}  // namespace lumo2d
