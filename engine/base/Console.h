#pragma once
// The engine's remote text console: fourteen named commands, each with a help text and a handler
// that answers on a client socket, and a queue that collects log lines while forwarding is on.
// No transport is attached: nothing listens, so only a caller holding a socket reaches the
// handlers. Work that touches the scene, the director or the GL view is queued to the main thread.

#include "engine/base/Ref.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lumo2d {

class Node;

class Console : public Ref {
public:
    struct Command {
        std::string name;
        std::string help;
        std::function<void(int, const std::string&)> callback;
    };

    Console();
    ~Console() override = default;

    // Queues a copy of the text when forwarding is on; otherwise does nothing.
    void log(const char* text);

    void setSendDebugStrings(bool send) { m_sendDebugStrings = send; }
    std::vector<std::string> queuedDebugStrings();
    const std::map<std::string, Command>& getCommands() const { return m_commands; }

    void commandHelp(int fd, const std::string& args);
    void commandExit(int fd, const std::string& args);
    void commandSceneGraph(int fd, const std::string& args);
    void commandFileUtils(int fd, const std::string& args);
    void commandConfig(int fd, const std::string& args);
    void commandTextures(int fd, const std::string& args);
    void commandResolution(int fd, const std::string& args);
    void commandProjection(int fd, const std::string& args);
    void commandDirector(int fd, const std::string& args);
    void commandTouch(int fd, const std::string& args);
    // Reads "name base64" from the socket and writes the decoded bytes into the writable folder.
    void commandUpload(int fd);

private:
    void addCommand(const std::string& name, const std::string& help,
                    std::function<void(int, const std::string&)> callback);
    void newTouchId();

    std::vector<int> m_clients;
    std::string m_writablePath;
    std::map<std::string, Command> m_commands;
    bool m_sendDebugStrings = false;
    std::mutex m_debugStringsMutex;
    std::vector<std::string> m_debugStrings;  // guarded by m_debugStringsMutex
    intptr_t m_touchId = 0;
};

// Formats (at most 16385 characters) and sends the text without its terminating zero.
void sendFormatted(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Words between single spaces, empty words kept; a trailing space adds none.
std::vector<std::string> splitArguments(const std::string& text);
// The whole text is one float: no leading white space, nothing left over, not empty.
bool isFloatText(const std::string& text);
// Up to count bytes, one at a time; a newline is kept and ends the read. more is true only when
// all count bytes were read. 0 on a closed connection, -1 on an error.
ssize_t readSocketBytes(int fd, void* buffer, size_t count, bool* more);
int printSceneGraph(int fd, Node* node, int level);
void printSceneGraphReport(int fd);
void printFileUtils(int fd);

}  // namespace lumo2d
