#pragma once
// Goodbyes still on their way out of the process: a socket's close draining its last writes, a
// session's last messages to a peer. Whoever sends one holds a Token until it has left (or was
// given up); the app's quit waits for the tokens, and only for them, up to its grace.

namespace plat {

class Farewells {
public:
    // Held while one goodbye is on its way; destroying it (or done()) says it has left.
    class Token {
    public:
        Token() = default;
        ~Token() { done(); }
        Token(Token&& other) noexcept;
        Token& operator=(Token&& other) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;

        void done();
        bool isHeld() const { return m_held; }

    private:
        friend class Farewells;
        bool m_held = false;
    };

    // A held token: one more goodbye on its way.
    static Token begin();

    // Goodbyes on their way now.
    static int pending();
    // Runs the main run loop until no goodbye is on its way or `grace` seconds of plat::Clock have
    // passed; returns at once when none is. True when every goodbye left. Main thread only.
    static bool runUntilGone(double grace);
};

}  // namespace plat
