/*
 * Runs text commands for clients connected over sockets and writes the answers back to the
 * client's descriptor. The constructor fills a table of names, help texts and handlers; a handler
 * receives the descriptor and an argument string. Much of the work on engine objects is wrapped in
 * a lambda and queued for the main thread, and reports printed there send their own prompt,
 * because they run after the handler has returned. Debug text is collected separately under a
 * mutex. Upload differs from the rest: it ignores its argument string and reads the name and data
 * from the socket itself.
 */
#include "engine/base/Console.h"

#include "engine/2d/Node.h"
#include "engine/base/Base64.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/DisplayLinkDirector.h"
#include "engine/base/Scheduler.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/TextureCache.h"
#include "platform/core/Clock.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace lumo2d {

namespace {

// Sends the whole block, however many calls that takes: send may accept only part of it, so the
// pointer and the count move on by what was taken. An interrupted call is repeated; on another
// failure the rest is dropped and the caller is not told.
void sendBytes(int fd, const void* bytes, size_t count) {
    const auto* p = static_cast<const char*>(bytes);
    while (count > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE would by default end the process.
        const ssize_t sent = ::send(fd, p, count, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return;
        }
        p += sent;
        count -= static_cast<size_t>(sent);
    }
}

void sendPrompt(int fd) {
    sendBytes(fd, "> ", 3);  // with its terminating zero
}

// The work runs later, when the caller's locals are gone, so lambdas passed here must capture by
// value.
void queue(std::function<void()> work) {
    Director::getInstance()->getScheduler()->performFunctionInMainThread(work);
}

const char kDirectorHelp[] =
    "available director directives:\n"
    "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
    "\tend, exit this app.\n"
    "\tresume, resume all scheduled timers\n"
    "\tstop, Stops the animation. Nothing will be drawn.\n"
    "\tstart, Restart the animation again, Call this function only if [director stop] was called earlier\n";

const char kTouchHelp[] =
    "available touch directives:\n"
    "\ttap x y: simulate touch tap at (x,y)\n"
    "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n";

const char kInvalidTouch[] = "touch: invalid arguments.\n";

using TouchHandler = void (GLView::*)(int, intptr_t[], float[], float[]);

// One touch of one phase at (x, y) on the director's view, if there is one.
void touchNow(TouchHandler handle, intptr_t id, float x, float y) {
    // Looked up when the touch is delivered, not when it is queued, as the view may have changed
    // in between.
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view == nullptr) {
        return;
    }
    // The view's handlers take parallel arrays of touches, so a single touch goes in as arrays of
    // one.
    intptr_t ids[1] = {id};
    float xs[1] = {x};
    float ys[1] = {y};
    (view->*handle)(1, ids, xs, ys);
}

// The same, queued with its own copy of the values.
void queueTouch(TouchHandler handle, intptr_t id, float x, float y) {
    queue([handle, id, x, y] { touchNow(handle, id, x, y); });
}

}  // namespace

void sendFormatted(int fd, const char* format, ...) {
    char buffer[16386];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the full text would have had, even when it was cut to fit. The
    // min below therefore limits the send to the 16385 characters really in the buffer, without
    // the terminating zero; a negative result, an encoding error, sends nothing.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length > 0) {
        sendBytes(fd, buffer, std::min(static_cast<size_t>(length), sizeof buffer - 1));
    }
}

// Splits at every single space. "tap 1 2" gives three words, but two spaces in a row give an empty
// word between them, which makes a command's word count wrong and gets it refused. A trailing
// space adds no word.
std::vector<std::string> splitArguments(const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t space = text.find(' ', start);
        if (space == std::string::npos) {
            space = text.size();
        }
        words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    return words;
}

bool isFloatText(const std::string& text) {
    // strtof would skip leading white space, so it is turned away here first.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    char* end = nullptr;
    std::strtof(text.c_str(), &end);
    // The number must use up the whole text: "1.5" passes, "1.5x" stops at the x and fails.
    // Whatever else strtof reads, such as "1e3", passes too.
    return end != text.c_str() && *end == '\0';
}

// Reads up to count bytes, stopping after a newline, which is stored as well. One byte is read at
// a time so that nothing beyond the newline is taken from the socket. more is true only when the
// steps ran out with no newline seen; end of stream returns 0 and an error -1, even if some bytes
// were already stored.
ssize_t readSocketBytes(int fd, void* buffer, size_t count, bool* more) {
    auto* bytes = static_cast<char*>(buffer);
    size_t stored = 0;
    for (size_t step = 0; step < count; ++step) {
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got == 1) {
            bytes[stored++] = c;
            if (c == '\n') {
                *more = false;
                return static_cast<ssize_t>(stored);
            }
        } else if (got == 0) {
            *more = false;
            return 0;
        } else if (errno != EINTR) {
            *more = false;
            return -1;
        }
    }
    *more = true;
    return static_cast<ssize_t>(stored);
}

// Prints the node and then its subtree depth first, with one dash per level, and returns the
// number of nodes printed, this one included. A scene with two children, one of which has a child
// of its own, returns 4.
int printSceneGraph(int fd, Node* node, int level) {
    for (int i = 0; i < level; ++i) {
        sendBytes(fd, "-", 1);
    }
    sendFormatted(fd, " %s\n", node->getDescription().c_str());
    int total = 1;
    for (Node* child : node->getChildren()) {
        total += printSceneGraph(fd, child, level + 1);
    }
    return total;
}

void printSceneGraphReport(int fd) {
    sendBytes(fd, "\n", 1);
    Scene* scene = Director::getInstance()->getRunningScene();
    // With no running scene the report still appears, with a total of 0.
    const int total = scene != nullptr ? printSceneGraph(fd, scene, 0) : 0;
    sendFormatted(fd, "Total Nodes: %d\n", total);
    sendPrompt(fd);
}

void printFileUtils(int fd) {
    FileUtils* files = FileUtils::getInstance();
    sendFormatted(fd, "\nSearch Paths:\n");
    for (const std::string& path : files->getSearchPaths()) {
        sendFormatted(fd, "%s\n", path.c_str());
    }
    sendFormatted(fd, "\nResolution Order:\n");
    for (const std::string& order : files->getSearchResolutionsOrder()) {
        sendFormatted(fd, "%s\n", order.c_str());
    }
    sendFormatted(fd, "\nWriteble Path:\n");
    sendFormatted(fd, "%s\n", files->getWritablePath().c_str());
    sendFormatted(fd, "\nFull Path Cache:\n");
    // A copy of its own, so the loop does not depend on the cache staying unchanged while lines
    // are being sent.
    const auto cache = files->getFullPathCache();
    for (const auto& [name, path] : cache) {
        sendFormatted(fd, "%s -> %s\n", name.c_str(), path.c_str());
    }
    sendPrompt(fd);
}

// The writable path is read once, here, and upload uses this stored value. Many handlers hold a
// raw this, so the Console must stay at the same address for as long as its commands can be
// called.
Console::Console() : m_writablePath(FileUtils::getInstance()->getWritablePath()) {
    using namespace std::placeholders;
    addCommand("config", "Print the Configuration object", std::bind(&Console::commandConfig, this, _1, _2));
    addCommand("debugmsg", "Whether or not to forward the debug messages on the console. Args: [on | off]",
               [this](int fd, const std::string& args) {
                   // Only the exact words switch the setting; other text, not just an empty
                   // argument, prints the current state.
                   if (args == "on" || args == "off") {
                       m_sendDebugStrings = args == "on";
                   } else {
                       sendFormatted(fd, "Debug message is: %s\n", m_sendDebugStrings ? "on" : "off");
                   }
               });
    addCommand("exit", "Close connection to the console", std::bind(&Console::commandExit, this, _1, _2));
    addCommand("fileutils", "Flush or print the FileUtils info. Args: [flush | ] ",
               std::bind(&Console::commandFileUtils, this, _1, _2));
    addCommand("fps", "Turn on / off the FPS. Args: [on | off] ", [](int fd, const std::string& args) {
        if (args == "on" || args == "off") {
            const bool on = args == "on";
            // The change is queued while the query below is answered at once, so a query sent
            // right after "fps on" may still report the old state.
            queue([on] { Director::getInstance()->setDisplayStats(on); });
        } else {
            sendFormatted(fd, "FPS is: %s\n", Director::getInstance()->isDisplayStats() ? "on" : "off");
        }
    });
    addCommand("help", "Print this message", std::bind(&Console::commandHelp, this, _1, _2));
    addCommand("projection", "Change or print the current projection. Args: [2d | 3d]",
               std::bind(&Console::commandProjection, this, _1, _2));
    addCommand("resolution", "Change or print the window resolution. Args: [width height resolution_policy | ]",
               std::bind(&Console::commandResolution, this, _1, _2));
    addCommand("scenegraph", "Print the scene graph", std::bind(&Console::commandSceneGraph, this, _1, _2));
    addCommand("texture", "Flush or print the TextureCache info. Args: [flush | ] ",
               std::bind(&Console::commandTextures, this, _1, _2));
    addCommand("director", "director commands, type -h or [director help] to list supported directives",
               std::bind(&Console::commandDirector, this, _1, _2));
    addCommand("touch", "simulate touch event via console, type -h or [touch help] to list supported directives",
               std::bind(&Console::commandTouch, this, _1, _2));
    addCommand("upload", "upload file. Args: [filename base64_encoded_data]",
               [this](int fd, const std::string&) { commandUpload(fd); });
    addCommand("version", "print version string ",
               [](int fd, const std::string&) { sendFormatted(fd, "%s\n", engineVersion); });
}

void Console::addCommand(const std::string& name, const std::string& help,
                         std::function<void(int, const std::string&)> callback) {
    // Adding a name that is already in the table replaces its help text and handler.
    m_commands[name] = Command{name, help, std::move(callback)};
}

// Text that arrives while forwarding is off is dropped, not kept for later.
void Console::log(const char* text) {
    if (!m_sendDebugStrings) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_debugStringsMutex);
    m_debugStrings.emplace_back(text);
}

// Returns a copy made under the lock, so the caller can go through it while other threads keep
// logging. The queue itself is not emptied.
std::vector<std::string> Console::queuedDebugStrings() {
    std::lock_guard<std::mutex> lock(m_debugStringsMutex);
    return m_debugStrings;
}

void Console::commandHelp(int fd, const std::string&) {
    sendBytes(fd, "\nAvailable commands:\n", 22);  // with its terminating zero
    for (const auto& [name, command] : m_commands) {
        std::string line = "\t" + name;
        // Lines up the help texts at 8-column tab stops. After the leading tab "fps" ends at
        // column 11 and its 3 tabs reach column 32; "scenegraph" ends at 18 and gets 3 - 10 / 8 =
        // 2 tabs, reaching 32 too. The max matters for names of 32 characters or more, where a
        // negative count would turn into a huge size.
        const int tabs = std::max(0, 3 - static_cast<int>(name.size() / 8));
        line.append(static_cast<size_t>(tabs), '\t');
        sendFormatted(fd, "%s%s\n", line.c_str(), command.help.c_str());
    }
}

void Console::commandExit(int fd, const std::string&) {
    // Forgotten before it is closed, because the system may hand the same number to a new
    // connection as soon as it is free.
    std::erase(m_clients, fd);
    ::close(fd);
}

void Console::commandSceneGraph(int fd, const std::string&) {
    queue([fd] { printSceneGraphReport(fd); });
}

void Console::commandFileUtils(int fd, const std::string& args) {
    if (args == "flush") {
        FileUtils::getInstance()->purgeCachedEntries();
    } else if (args.empty()) {
        queue([fd] { printFileUtils(fd); });
    } else {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing", args.c_str());
    }
}

void Console::commandConfig(int fd, const std::string&) {
    queue([fd] {
        // Passed through "%s" so that a percent sign in the values is not read as a format
        // directive. Text beyond the buffer of sendFormatted is cut off.
        sendFormatted(fd, "%s", Configuration::getInstance()->getInfo().c_str());
        sendPrompt(fd);
    });
}

void Console::commandTextures(int fd, const std::string& args) {
    if (args == "flush") {
        queue([] { Director::getInstance()->getTextureCache()->removeAllTextures(); });
    } else if (args.empty()) {
        queue([fd] {
            sendFormatted(fd, "%s", Director::getInstance()->getTextureCache()->getCachedTextureInfo().c_str());
            sendPrompt(fd);
        });
    } else {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing", args.c_str());
    }
}

void Console::commandResolution(int fd, const std::string& args) {
    // Without arguments the current sizes are printed; a missing view shows as zeros in the view's
    // own fields. The casts are needed because %d takes an int, and they drop fractions.
    if (args.empty()) {
        Director* director = Director::getInstance();
        const Size points = director->getWinSize();
        const Size pixels = director->getWinSizeInPixels();
        GLView* view = director->getOpenGLView();
        const Size design = view != nullptr ? view->getDesignResolutionSize() : Size::ZERO;
        const int policy = view != nullptr ? static_cast<int>(view->getResolutionPolicy()) : 0;
        const Rect visible = view != nullptr ? view->getVisibleRect() : Rect::ZERO;
        sendFormatted(fd,
                      "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                      "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                      static_cast<int>(points.width), static_cast<int>(points.height), static_cast<int>(pixels.width),
                      static_cast<int>(pixels.height), static_cast<int>(design.width), static_cast<int>(design.height),
                      policy, static_cast<int>(visible.origin.x), static_cast<int>(visible.origin.y),
                      static_cast<int>(visible.size.width), static_cast<int>(visible.size.height));
        return;
    }
    std::istringstream in(args);
    int width = 0;
    int height = 0;
    int policy = 0;
    // Text after the third number is ignored: "960 640 1 x" is taken as 960 by 640 with policy 1.
    if (!(in >> width >> height >> policy)) {
        return;  // not three integers: nothing changes
    }
    queue([width, height, policy] {
        // Tested inside the job, since the view may be gone by the time it runs.
        if (GLView* view = Director::getInstance()->getOpenGLView()) {
            view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                          static_cast<ResolutionPolicy>(policy));
        }
    });
}

void Console::commandProjection(int fd, const std::string& args) {
    if (args.empty()) {
        // Stays in place if the projection matches none of the cases below.
        const char* name = "unknown";
        switch (Director::getInstance()->getProjection()) {
            case Director::Projection::_2D:
                name = "2d";
                break;
            case Director::Projection::_3D:
                name = "3d";
                break;
            case Director::Projection::CUSTOM:
                name = "custom";
                break;
        }
        sendFormatted(fd, "Current projection: %s\n", name);
    } else if (args == "2d" || args == "3d") {
        const auto projection = args == "2d" ? Director::Projection::_2D : Director::Projection::_3D;
        queue([projection] { Director::getInstance()->setProjection(projection); });
    } else {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: '2d' or '3d'\n", args.c_str());
    }
}

// Pause and stop are queued, while resume, start and end are called right here and so do not wait
// for the scheduler to run queued work. An unknown directive is ignored without an answer.
void Console::commandDirector(int fd, const std::string& args) {
    Director* director = Director::getInstance();
    if (args == "help" || args == "-h") {
        sendBytes(fd, kDirectorHelp, sizeof kDirectorHelp - 1);
    } else if (args == "pause") {
        queue([] { Director::getInstance()->pause(); });
    } else if (args == "resume") {
        director->resume();
    } else if (args == "stop") {
        queue([] { Director::getInstance()->stopAnimation(); });
    } else if (args == "start") {
        director->startAnimation();
    } else if (args == "end") {
        director->end();
    }
}

void Console::newTouchId() {
    // The seed alone decides the id, so two calls that see the same clock value produce the same
    // one.
    std::srand(static_cast<unsigned>(plat::Clock::wallNow()));
    m_touchId = std::rand();
}

void Console::commandTouch(int fd, const std::string& args) {
    if (args == "help" || args == "-h") {
        sendBytes(fd, kTouchHelp, sizeof kTouchHelp - 1);
        return;
    }
    const std::vector<std::string> words = splitArguments(args);
    if (words.empty()) {
        return;
    }
    if (words[0] == "tap") {
        // The word count includes "tap" itself, so exactly two coordinates must follow.
        if (words.size() != 3 || !isFloatText(words[1]) || !isFloatText(words[2])) {
            sendBytes(fd, kInvalidTouch, sizeof kInvalidTouch - 1);
            return;
        }
        const auto x = static_cast<float>(utils::atof(words[1].c_str()));
        const auto y = static_cast<float>(utils::atof(words[2].c_str()));
        newTouchId();
        // A local copy lets the lambda work without this, and a later touch command cannot change
        // the id of one already queued.
        const intptr_t id = m_touchId;
        // Both phases go into one job, so no other queued work can come between the press and the
        // release.
        queue([id, x, y] {
            touchNow(&GLView::handleTouchesBegin, id, x, y);
            touchNow(&GLView::handleTouchesEnd, id, x, y);
        });
    } else if (words[0] == "swipe") {
        if (words.size() != 5) {
            sendBytes(fd, kInvalidTouch, sizeof kInvalidTouch - 1);
            return;
        }
        // All four coordinates are checked before anything is queued, so a bad one cannot leave a
        // touch that begins and never ends.
        for (size_t i = 1; i < 5; ++i) {
            if (!isFloatText(words[i])) {
                sendBytes(fd, kInvalidTouch, sizeof kInvalidTouch - 1);
                return;
            }
        }
        const auto x1 = static_cast<float>(utils::atof(words[1].c_str()));
        const auto y1 = static_cast<float>(utils::atof(words[2].c_str()));
        const auto x2 = static_cast<float>(utils::atof(words[3].c_str()));
        const auto y2 = static_cast<float>(utils::atof(words[4].c_str()));
        newTouchId();
        // Each phase is a job of its own, queued in the order begin, moves, end. They carry the
        // same id, which is what ties them together as one touch.
        queueTouch(&GLView::handleTouchesBegin, m_touchId, x1, y1);
        float dx = std::fabs(x1 - x2);
        float dy = std::fabs(y1 - y2);
        float px = x1;
        float py = y1;
        // Gives the step the sign of the direction of travel, or 0 when the two coordinates are
        // equal.
        auto toward = [](float from, float to, float step) { return from < to ? step : from > to ? -step : 0.0f; };
        // The longer axis sets the number of moves, one per unit. From (0, 0) to (4, 0), dx runs
        // through 4, 3 and 2, which queues moves at x = 1, 2 and 3, and the loop stops at 1. The
        // divisor is above 1 whenever the loop body runs.
        if (dx > dy) {
            while (dx > 1) {
                px += toward(x1, x2, 1);
                py += toward(y1, y2, dy / dx);
                queueTouch(&GLView::handleTouchesMove, m_touchId, px, py);
                dx -= 1;
            }
        } else {
            // Also taken when both distances are equal. If neither exceeds 1 there are no moves,
            // and a swipe of no length is just a begin and an end.
            while (dy > 1) {
                px += toward(x1, x2, dx / dy);
                py += toward(y1, y2, 1);
                queueTouch(&GLView::handleTouchesMove, m_touchId, px, py);
                dy -= 1;
            }
        }
        // Ends at the requested point itself, not at the position added up by the moves.
        queueTouch(&GLView::handleTouchesEnd, m_touchId, x2, y2);
    }
}

// Takes the file name up to the first space, then Base64 text in groups of four characters until a
// newline, the end of the stream or an error. Each group is decoded and written by itself, so the
// data must be on one line and padded to a multiple of four.
void Console::commandUpload(int fd) {
    static const char kRefused[] = ":/\\?%*<>\"|\r\n\t";
    std::string name;
    for (int attempt = 0; attempt < 511; ++attempt) {
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || c == ' ') {
            break;
        }
        // strchr also finds the terminating zero of the list, so a zero byte has to be excluded
        // for the test to mean "is in the list".
        if (c != '\0' && std::strchr(kRefused, c) != nullptr) {
            // The count includes the terminating zero, as in sendPrompt; the same goes for the
            // message below.
            sendBytes(fd, "upload: invalid file name!\n", 28);
            return;
        }
        name.push_back(c);
    }
    // Opening for writing empties an existing file of that name before any data has arrived.
    FILE* file = std::fopen((m_writablePath + name).c_str(), "wb");
    if (file == nullptr) {
        sendBytes(fd, "can't create file!\n", 20);
        return;
    }
    while (true) {
        unsigned char group[4] = {'=', '=', '=', '='};
        bool more = false;
        const ssize_t got = readSocketBytes(fd, group, 4, &more);
        // A newline among the four bytes clears more, so an incomplete last group is dropped, not
        // decoded.
        if (got != 4 || !more) {
            break;
        }
        unsigned char* decoded = nullptr;
        const int length = base64Decode(group, 4, &decoded);
        // "TWFu" yields three bytes and "TQ==" one; a group that yields none writes nothing.
        if (length > 0) {
            std::fwrite(decoded, 1, static_cast<size_t>(length), file);
        }
        // Needed even when the length is 0, because base64Decode can still have left a block;
        // freeing null does nothing.
        std::free(decoded);
    }
    std::fclose(file);
}

}  // namespace lumo2d
