#pragma once
// Holds the script engine, if any. No engine is set in this program, so nodes and components keep
// script type 0 and no hook reaches one.

#include "engine/base/ScriptEngineProtocol.h"

namespace lumo2d {

class Node;

class ScriptEngineManager {
public:
    static ScriptEngineManager* getInstance();
    static void destroyInstance();

    // The engine of the current manager, without making a manager; safe on the texture loader thread.
    static ScriptEngineProtocol* currentScriptEngine();

    ScriptEngineProtocol* getScriptEngine() const { return m_scriptEngine; }
    void setScriptEngine(ScriptEngineProtocol* engine);  // takes ownership

    // Node events, for nodes whose script type is set; a call that comes from script is not echoed back.
    static bool sendNodeEventGuarded(Node* node, int action);
    static bool sendNodeEventGuardedExtended(Node* node, int action);
    static void sendNodeEventDirect(Node* node, int action);

private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager();

    ScriptEngineProtocol* m_scriptEngine = nullptr;
};

}  // namespace lumo2d
