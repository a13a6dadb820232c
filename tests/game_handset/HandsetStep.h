#pragma once
// One line of a handset's step file: a verb and its words, the last word running to the end of
// the line (texts keep their spaces). Blank lines and lines starting with '#' are no steps.
//
//   tap <window class> <widget UID>         once the window is in front and the widget enabled
//   auto-tap <window class> <widget UID>    from now on, whenever the window is on top and the
//                                           widget enabled and shown (a question that may come)
//   shake [seconds]                         the accelerometer swung to and fro (default 0.6 s)
//   wait-window <window class>              until a window of the class is open
//   wait-gone <window class>                until no window of the class is on the stack, a
//                                           closing one included
//   wait-text <window class> <UID> <text>   until the window's text widget last drew the text
//   wait-drawn <window class> <UID>         until the text widget drew any text; logs it
//   wait-left                               until the game has ended and its screen is gone
//   signal <name> / wait-signal <name>      a file in the signal folder, made / waited for
//   stamp <name>                            a signal file holding the moment, in seconds of the
//                                           machine's monotonic clock (the same in every process)
//   quit                                    the program's quit, as SIGTERM or a closed window
//                                           makes it; the steps after it are not played
//   stack <card> <card> ...                 the hosting handset's shoe deals these card codes
//                                           (0-51) next; fails on a handset that does not host
//   run <seconds>                           frames only
//   timeout <seconds>                       the bound of the waits after it (default 30 s)

#include <optional>
#include <string>
#include <vector>

namespace handset {

struct HandsetStep {
    enum class Verb {
        Tap,
        AutoTap,
        Shake,
        WaitWindow,
        WaitGone,
        WaitText,
        WaitDrawn,
        WaitLeft,
        Signal,
        WaitSignal,
        Stamp,
        Quit,
        Run,
        Timeout,
        Stack
    };

    Verb verb = Verb::Run;
    std::string window;  // a class name, such as "CUILobby"
    std::string uid;     // four characters
    std::string text;    // a text, or a signal's name
    double seconds = 0.0;
    std::vector<int> cards;  // of a stack step
    int line = 0;            // in the file, from 1
    std::string source;      // the line as written

    // Null with `error` set for a line that is not a step; a blank or comment line gives a step
    // with line 0, which the caller skips.
    static std::optional<HandsetStep> Parse(const std::string& line, int number, std::string* error);
    // Every step of the file; none, with `error` set, when the file cannot be
    // read or a line is wrong (the error names the line).
    static std::optional<std::vector<HandsetStep>> ReadFile(const std::string& path, std::string* error);
};

}  // namespace handset
