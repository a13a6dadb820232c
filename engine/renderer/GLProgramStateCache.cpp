/*
 * Maps each program to a single shared state, building the state on first request; the state
 * retains its program, so a key stays valid for as long as its entry exists.
 */
#include "engine/renderer/GLProgramStateCache.h"

#include "engine/renderer/GLProgramState.h"

namespace lumo2d {

namespace {
GLProgramStateCache* s_instance = nullptr;
}  // namespace

GLProgramStateCache* GLProgramStateCache::getInstance() {
    if (s_instance == nullptr) {
        s_instance = new GLProgramStateCache();
    }
    return s_instance;
}

void GLProgramStateCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

GLProgramStateCache::~GLProgramStateCache() {
    removeAllGLProgramState();
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program) {
    auto found = m_glProgramStates.find(program);
    if (found != m_glProgramStates.end()) {
        return found->second;
    }
    auto* state = new GLProgramState();
    state->init(program);
    addGLProgramState(state, program);
    // The cache's own retain in addGLProgramState keeps the state alive after this release. The
    // returned pointer is therefore the cache's, and a caller must retain it to use it past
    // removeAllGLProgramState.
    state->release();
    return state;
}

void GLProgramStateCache::addGLProgramState(GLProgramState* state, GLProgram* program) {
    auto found = m_glProgramStates.find(program);
    if (found != m_glProgramStates.end()) {
        found->second->release();
        m_glProgramStates.erase(found);
    }
    state->retain();
    m_glProgramStates[program] = state;
}

void GLProgramStateCache::removeAllGLProgramState() {
    for (auto& [program, state] : m_glProgramStates) {
        state->release();
    }
    m_glProgramStates.clear();
}

}  // namespace lumo2d
