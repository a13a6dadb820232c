#pragma once
// Holds what the process writes to standard error while it lives (the descriptor itself, so that
// libraries writing there directly are held too), and gives it back; standard error is restored at
// its end.

#include <cstdio>
#include <string>

#include <unistd.h>

namespace support {

class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = dup(STDERR_FILENO);
        if (m_file != nullptr) {
            dup2(fileno(m_file), STDERR_FILENO);
        }
    }
    ~StderrCapture() {
        restore();
        if (m_file != nullptr) {
            std::fclose(m_file);
        }
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // What was written so far; standard error is the terminal's again from here on.
    std::string text() {
        restore();
        std::string out;
        if (m_file == nullptr) {
            return out;
        }
        std::rewind(m_file);
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;) {
            out.append(buffer, got);
        }
        return out;
    }

private:
    void restore() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
        }
    }

    std::FILE* m_file = nullptr;
    int m_saved = -1;
};

}  // namespace support
