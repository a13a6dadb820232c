#pragma once
// Turns office and iWork files into PDF with LibreOffice, run as a child process: one conversion
// at a time on a serial queue, completions on the main queue. The converter runs with a reused
// profile in Caches, a private output folder and a process group of its own; after kTimeout of
// plat::Clock the group is killed. Results stay in Caches under the MD5 of the input's path and
// are reused while the input's size and modification time hold.
//
// The executable is the setting "officeConverter" (default "soffice"). The input reaches it only
// as one absolute path, so no file name can pass for an option.
//
// LibreOffice runs a graphics self-test of about ten seconds whenever it takes its profile for one
// left by an older version, and a headless conversion never records the version it ran as, so it
// did so on every start. The profile says it was last used by a later version than any installed.

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Error.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace plat::documents {

inline const std::string kOfficeConverterErrorDomain = "OfficeConverterErrorDomain";

enum class OfficeConverterError : long {
    NotInstalled = 1,
    Failed = 2,
    TimedOut = 3,
    NoInput = 4,
};

class OfficeConverter {
public:
    static constexpr double kTimeout = 120.0;
    using Completion = std::function<void(std::optional<std::filesystem::path> pdf, std::optional<plat::Error> error)>;

    static OfficeConverter& shared();

    // doc, docx, xls, xlsx, ppt, pptx, pages, numbers and key, by extension without case.
    static bool isOfficeFile(const std::filesystem::path& path);

    // The completion runs on the main queue, once.
    void convert(const std::filesystem::path& input, Completion completion);
    // The same, waiting for the conversion's turn and its end (not on the main thread).
    std::optional<std::filesystem::path> convertNow(const std::filesystem::path& input, plat::Error* error);

    // The converter's profile folder (mode 0700), made and marked as above if need be. Whoever else
    // runs LibreOffice with it (tests making office files) takes it from here.
    static std::filesystem::path profile();

    // Conversions started since the program began (results taken from Caches do not count).
    long conversionsStarted() const { return m_started; }

private:
    OfficeConverter();
    // On the converter's queue.
    std::optional<std::filesystem::path> convertHere(const std::filesystem::path& input, plat::Error* error);
    std::optional<std::filesystem::path> run(const std::filesystem::path& input, const std::filesystem::path& outDir,
                                             plat::Error* error);

    plat::DispatchQueue m_queue;
    std::atomic<long> m_started{0};
};

}  // namespace plat::documents
