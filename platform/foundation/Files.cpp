/*
 * Reads whole files into memory and replaces files through a temporary one that is written,
 * synced, closed and then renamed. The rename goes through a process-wide override that tests can
 * set, guarded by its own mutex.
 */
#include "platform/foundation/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

namespace plat::files {

namespace {

std::mutex& renameMutex() {
    static std::mutex m;
    return m;
}

RenameFunction& renameOverride() {
    static RenameFunction f;
    return f;
}

int renameFile(const char* from, const char* to) {
    // Copied under the lock but called outside it, so a replacement may itself call
    // setRenameForTesting without deadlock.
    RenameFunction f;
    {
        std::lock_guard<std::mutex> lock(renameMutex());
        f = renameOverride();
    }
    return f ? f(from, to) : std::rename(from, to);
}

// One write may take only part of the bytes, so the loop moves on by what was taken, and starts
// again after a signal.
bool writeAll(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<Data> readFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    // Sized from the file's length in one allocation; a file that reports none (or grows) is read on.
    struct stat status {};
    Data bytes;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        bytes.resize(size_t(status.st_size));
    }
    size_t filled = 0;
    for (;;) {
        uint8_t more[16 * 1024];
        // With the buffer full, reading goes to a spare block. A 10-byte file is read in full,
        // then a read of 0 bytes into the spare confirms the end without growing the buffer.
        const bool full = filled == bytes.size();
        const ssize_t got =
            full ? ::read(fd, more, sizeof more) : ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ::close(fd);
            if (got < 0) {
                return std::nullopt;
            }
            // Cuts off the unfilled tail if the file turned out shorter than its reported length.
            bytes.resize(filled);
            return bytes;
        }
        if (full) {
            bytes.insert(bytes.end(), more, more + got);
        }
        filled += size_t(got);
    }
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view text) {
    return writeFileAtomically(path, Data(text.begin(), text.end()));
}

bool writeFileAtomically(const std::filesystem::path& path, const Data& bytes) {
    static std::atomic<unsigned> counter{0};
    auto temporary = path;
    // Process id and counter keep concurrent writers apart: "a.json" might use "a.json.tmp.812.0".
    // Staying in the same folder lets the rename replace the target in one step.
    temporary += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // Synced before the rename, so the target's name does not move to contents that have yet to
    // reach the disk.
    bool written = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // close stands first so that it runs even when writing failed.
    written = ::close(fd) == 0 && written;
    if (!written || renameFile(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

void setRenameForTesting(RenameFunction rename) {
    std::lock_guard<std::mutex> lock(renameMutex());
    renameOverride() = std::move(rename);
}

}  // namespace plat::files
