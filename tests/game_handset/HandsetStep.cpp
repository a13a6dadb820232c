/*
 * Turns the lines of a step file into HandsetStep values, so that a wrong line is found before any
 * step is played. ReadFile() hands numbered lines to Parse(), which looks up the verb's shape in a
 * table, has SplitStepWords() cut the rest of the line accordingly, and fills the fields that verb
 * uses. A failure comes back as an empty optional, with the reason in the caller's error string.
 */
#include "tests/game_handset/HandsetStep.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace handset {

namespace {

// With optionalSeconds set, Parse() asks for one word in place of `words` and accepts none as
// well.
struct StepShape {
    HandsetStep::Verb verb;
    int words;  // after the verb; the last takes the rest of the line
    bool optionalSeconds;
};

const std::map<std::string, StepShape>& StepShapes() {
    using Verb = HandsetStep::Verb;
    // A verb added here also needs a case in the switch of Parse(), which indexes its words
    // relying on the count given here.
    static const std::map<std::string, StepShape> shapes = {
        {"tap", {Verb::Tap, 2, false}},
        {"auto-tap", {Verb::AutoTap, 2, false}},
        {"shake", {Verb::Shake, 0, true}},
        {"wait-window", {Verb::WaitWindow, 1, false}},
        {"wait-gone", {Verb::WaitGone, 1, false}},
        {"wait-text", {Verb::WaitText, 3, false}},
        {"wait-drawn", {Verb::WaitDrawn, 2, false}},
        {"wait-left", {Verb::WaitLeft, 0, false}},
        {"signal", {Verb::Signal, 1, false}},
        {"wait-signal", {Verb::WaitSignal, 1, false}},
        {"stamp", {Verb::Stamp, 1, false}},
        {"quit", {Verb::Quit, 0, false}},
        {"run", {Verb::Run, 1, false}},
        {"timeout", {Verb::Timeout, 1, false}},
        {"stack", {Verb::Stack, 1, false}},
    };
    return shapes;
}

// The words of the line: `count` at most, the last taking the rest of the line.
std::vector<std::string> SplitStepWords(const std::string& rest, int count) {
    std::vector<std::string> words;
    std::istringstream in(rest);
    // With a count of 3, "CUILobby abcd Your turn" gives "CUILobby", "abcd" and "Your turn". A
    // count of 0 or 1 skips the loop.
    for (int i = 0; i + 1 < count; ++i) {
        std::string word;
        if (!(in >> word)) {
            return words;
        }
        words.push_back(word);
    }
    // Read even for a count of 0, so that "quit now" yields a word and Parse() can refuse it.
    std::string last;
    std::getline(in >> std::ws, last);
    // Lines ending in CRLF leave a '\r' here, which would otherwise become part of a signal's name
    // or an awaited text.
    while (!last.empty() && (last.back() == ' ' || last.back() == '\t' || last.back() == '\r')) {
        last.pop_back();
    }
    if (!last.empty()) {
        words.push_back(last);
    }
    return words;
}

bool ParseSeconds(const std::string& word, double* seconds) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // An unread tail, such as the "s" of "5s", fails. The negated comparison also turns away NaN,
    // which `value < 0.0` would let through.
    if (end == word.c_str() || *end != '\0' || !(value >= 0.0) || value > 3600.0) {
        return false;
    }
    *seconds = value;
    return true;
}

}  // namespace

std::optional<HandsetStep> HandsetStep::Parse(const std::string& line, int number, std::string* error) {
    std::istringstream in(line);
    std::string verb;
    if (!(in >> verb) || verb[0] == '#') {
        // Its line stays 0, which no real step has because ReadFile() counts from 1.
        return HandsetStep{};
    }
    const auto found = StepShapes().find(verb);
    if (found == StepShapes().end()) {
        *error = "line " + std::to_string(number) + ": no step \"" + verb + "\"";
        return std::nullopt;
    }
    std::string rest;
    std::getline(in, rest);
    const StepShape shape = found->second;
    const int wanted = shape.optionalSeconds ? 1 : shape.words;
    std::vector<std::string> words = SplitStepWords(rest, wanted);
    // Only missing words fail here for verbs that take some; surplus ones join the last word. "tap
    // CUILobby abcd x" passes with "abcd x" and is refused by the UID length check below.
    if (static_cast<int>(words.size()) != shape.words && !(shape.optionalSeconds && words.size() <= 1)) {
        *error =
            "line " + std::to_string(number) + ": \"" + verb + "\" takes " + std::to_string(shape.words) + " words";
        return std::nullopt;
    }
    HandsetStep step;
    step.verb = shape.verb;
    step.line = number;
    step.source = line;
    switch (shape.verb) {
        case Verb::Tap:
        case Verb::AutoTap:
        case Verb::WaitDrawn:
            step.window = words[0];
            step.uid = words[1];
            break;
        case Verb::WaitWindow:
        case Verb::WaitGone:
            step.window = words[0];
            break;
        case Verb::WaitText:
            step.window = words[0];
            step.uid = words[1];
            step.text = words[2];
            break;
        case Verb::Signal:
        case Verb::WaitSignal:
        case Verb::Stamp:
            step.text = words[0];
            // The name becomes a file in the signal folder, so it must not lead to another one.
            if (step.text.find('/') != std::string::npos || step.text == "." || step.text == "..") {
                *error = "line " + std::to_string(number) + ": a signal is a plain name";
                return std::nullopt;
            }
            break;
        case Verb::Shake:
            // Holds when no word follows; run and timeout never get this far without one.
            step.seconds = 0.6;
            [[fallthrough]];
        case Verb::Run:
        case Verb::Timeout:
            if (!words.empty() && !ParseSeconds(words[0], &step.seconds)) {
                *error = "line " + std::to_string(number) + ": \"" + words[0] + "\" is no number of seconds";
                return std::nullopt;
            }
            break;
        case Verb::Stack: {
            std::istringstream cards(words[0]);
            for (std::string card; cards >> card;) {
                char* end = nullptr;
                const long code = std::strtol(card.c_str(), &end, 10);
                // The stream never yields an empty card, so an unread character is enough to tell
                // a bad number. strtol clamps a number too big for long, which then fails the
                // range.
                if (*end != '\0' || code < 0 || code > 51) {
                    *error = "line " + std::to_string(number) + ": \"" + card + "\" is no card code";
                    return std::nullopt;
                }
                step.cards.push_back(static_cast<int>(code));
            }
            break;
        }
        case Verb::WaitLeft:
        case Verb::Quit:
            break;
    }
    if (!step.uid.empty() && step.uid.size() != 4) {
        *error = "line " + std::to_string(number) + ": a widget UID has four characters";
        return std::nullopt;
    }
    return step;
}

std::optional<std::vector<HandsetStep>> HandsetStep::ReadFile(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return std::nullopt;
    }
    std::vector<HandsetStep> steps;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The first wrong line discards the steps read so far; its error is already set.
        auto step = Parse(line, number, error);
        if (!step) {
            return std::nullopt;
        }
        if (step->line != 0) {
            steps.push_back(std::move(*step));
        }
    }
    return steps;
}

}  // namespace handset
