/*
 * Converts a document by running LibreOffice and keeps the PDF for later requests. Both convert()
 * and convertNow() put convertHere() on one serial queue, so the cache folders and the converter
 * are used by one conversion at a time. convertHere() first looks for a cached PDF with a matching
 * stamp, then checks the file's kind, and only then calls run(), which starts the child in a work
 * folder. The finished PDF is moved into the cache before its stamp is written, and the work
 * folder is removed whether or not the conversion worked.
 */
#include "platform/documents/OfficeConverter.h"

#include "platform/core/ChildProcess.h"
#include "platform/crypto/Md5.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace plat::documents {

namespace fs = std::filesystem;

namespace {

constexpr size_t kOutputTail = 400;  // bytes of the converter's output kept in an error

// The profile's settings entry naming the last LibreOffice version that used it.
constexpr const char* kOfficeProfileVersionItem =
    "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
    "oor:op=\"fuse\"><value>999.0</value></prop></item>\n";

plat::Error converterError(OfficeConverterError code, const std::string& description) {
    return plat::Error{kOfficeConverterErrorDomain, long(code), description, plat::Value()};
}

// Callers may pass null when they do not want the reason.
void setError(plat::Error* error, OfficeConverterError code, const std::string& description) {
    if (error) {
        *error = converterError(code, description);
    }
}

// A private folder (mode 0700) under `parent`.
std::optional<fs::path> makePrivateFolder(const fs::path& parent, const std::string& prefix) {
    std::error_code ignored;
    // The result is ignored because mkdtemp fails anyway if the parent is missing.
    fs::create_directories(parent, ignored);
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        return std::nullopt;
    }
    return fs::path(name.data());
}

// The input's size and modification time, as the cached result remembers them.
std::optional<std::string> stampOf(const fs::path& input) {
    struct stat info {};
    // stat follows links, so a link to a regular file counts, while folders and devices give no
    // stamp.
    if (stat(input.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::ostringstream stamp;
    // The nanoseconds tell apart two saves of equal size within one second.
    stamp << info.st_size << ' ' << info.st_mtim.tv_sec << '.' << info.st_mtim.tv_nsec;
    return stamp.str();
}

// Office files are zip packages (the newer and the iWork kinds) or OLE2 compound files (the
// older Microsoft kinds). LibreOffice would happily turn any text file into a document, so a file
// that is neither is refused before it starts.
bool looksLikeOfficeFile(const fs::path& input) {
    std::ifstream in(input, std::ios::binary);
    unsigned char magic[4] = {};
    in.read(reinterpret_cast<char*>(magic), sizeof magic);
    bool zip = magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4;
    bool compound = magic[0] == 0xD0 && magic[1] == 0xCF && magic[2] == 0x11 && magic[3] == 0xE0;
    // A file shorter than four bytes puts the stream in a failed state, so testing it refuses such
    // files.
    return in && (zip || compound);
}

std::string readTail(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() > kOutputTail) {
        // Keeps the end, where a program's last messages stand: of 1000 bytes, those from offset
        // 600 on.
        text = text.substr(text.size() - kOutputTail);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    return text;
}

}  // namespace

// Can be called again and again: once the settings name a last version, the file is left alone.
// Otherwise the entry is added to the existing settings, or to a new empty document, so other
// settings in the file survive.
fs::path OfficeConverter::profile() {
    fs::path folder = plat::paths::caches() / "OfficeProfile";
    std::error_code ignored;
    fs::create_directories(folder / "user", ignored);
    // Set on each call, so a folder that already existed with wider permissions is narrowed too.
    chmod(folder.c_str(), 0700);
    const fs::path settings = folder / "user" / "registrymodifications.xcu";
    std::string text;
    {
        std::ifstream in(settings, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (text.find("ooSetupLastVersion") != std::string::npos) {
        return folder;
    }
    const std::string end = "</oor:items>";
    // The entry has to stand inside the root element, so it goes just before the last closing tag.
    // Without such a tag the text is replaced by an empty skeleton and the position is looked up
    // again.
    auto at = text.rfind(end);
    if (at == std::string::npos) {
        text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
            "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n" +
            end + "\n";
        at = text.rfind(end);
    }
    text.insert(at, kOfficeProfileVersionItem);
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
    return folder;
}

OfficeConverter& OfficeConverter::shared() {
    static OfficeConverter converter;
    return converter;
}

OfficeConverter::OfficeConverter() : m_queue(plat::DispatchQueue::serial("OfficeConverter")) {}

bool OfficeConverter::isOfficeFile(const fs::path& path) {
    std::string extension = path.extension().string();
    // Lower-casing makes "Report.DOCX" match ".docx"; the leading dot is part of both sides.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    static const char* const kKinds[] = {".doc",  ".docx",  ".xls",     ".xlsx", ".ppt",
                                         ".pptx", ".pages", ".numbers", ".key"};
    return std::any_of(std::begin(kKinds), std::end(kKinds), [&](const char* kind) { return extension == kind; });
}

void OfficeConverter::convert(const fs::path& input, Completion completion) {
    // The bare this is sound because the constructor is private and the one instance is a static
    // in shared().
    m_queue.async([this, input, completion = std::move(completion)] {
        plat::Error error;
        auto pdf = convertHere(input, &error);
        // Results are captured by value, since the outer task's locals are gone by the time the
        // main queue runs this. The completion gets either a PDF or an error, not both.
        plat::DispatchQueue::main().async([completion, pdf, error] {
            if (pdf) {
                completion(pdf, std::nullopt);
            } else {
                completion(std::nullopt, error);
            }
        });
    });
}

std::optional<fs::path> OfficeConverter::convertNow(const fs::path& input, plat::Error* error) {
    std::optional<fs::path> pdf;
    plat::Error failure;
    // Capturing by reference works because sync returns only after the block has run.
    m_queue.sync([&] { pdf = convertHere(input, &failure); });
    if (!pdf && error) {
        *error = failure;
    }
    return pdf;
}

std::optional<fs::path> OfficeConverter::convertHere(const fs::path& given, plat::Error* error) {
    std::error_code failed;
    // The cache key is made from this path, so a relative path, or one through a link, shares the
    // entry of the file it leads to.
    fs::path input = fs::weakly_canonical(fs::absolute(given, failed), failed);
    // Taken before the conversion: if the file changes while LibreOffice reads it, the stored
    // stamp no longer matches and the next request converts again.
    auto stamp = stampOf(input);
    if (failed || !stamp) {
        setError(error, OfficeConverterError::NoInput, plat::localized("The document could not be found."));
        return std::nullopt;
    }
    fs::path cache = plat::paths::caches() / "OfficeDocuments" / plat::md5Hex(input.string());
    fs::path pdf = cache / "document.pdf";
    fs::path stampFile = cache / "source";
    {
        std::ifstream in(stampFile);
        std::string kept;
        std::getline(in, kept);
        // Both must hold, as the stamp can outlast a PDF deleted from Caches. A missing stamp file
        // reads as an empty line, which matches no stamp.
        if (kept == *stamp && fs::is_regular_file(pdf)) {
            return pdf;
        }
    }
    if (!looksLikeOfficeFile(input)) {
        setError(error, OfficeConverterError::Failed, plat::localized("The document could not be converted."));
        return std::nullopt;
    }
    auto outDir = makePrivateFolder(plat::paths::caches() / "OfficeWork", "out-");
    if (!outDir) {
        setError(error, OfficeConverterError::Failed, plat::localized("The document could not be converted."));
        return std::nullopt;
    }
    auto converted = run(input, *outDir, error);
    std::optional<fs::path> result;
    if (converted) {
        fs::create_directories(cache, failed);
        // The work folder also lies under Caches, so this is normally a move within one file
        // system, which replaces an older PDF in one step.
        fs::rename(*converted, pdf, failed);
        if (!failed) {
            // Written last: if the program stops before this, the old or absent stamp does not
            // match and the file is converted again.
            std::ofstream(stampFile, std::ios::trunc) << *stamp << '\n';
            result = pdf;
        } else {
            setError(error, OfficeConverterError::Failed, plat::localized("The document could not be converted."));
        }
    }
    // Also removes the converter's log, so run() has to read what it needs from it before
    // returning.
    fs::remove_all(*outDir, failed);
    return result;
}

std::optional<fs::path> OfficeConverter::run(const fs::path& input, const fs::path& outDir, plat::Error* error) {
    std::string executable = plat::Settings::shared().string(plat::SettingKeys::officeConverter, "soffice");
    const fs::path profile = OfficeConverter::profile();

    plat::ChildProcess::Options options;
    // The separate UserInstallation keeps this run apart from a LibreOffice the user has open,
    // which could otherwise take over the request.
    options.arguments = {executable,     "-env:UserInstallation=file://" + profile.string(),
                         "--headless",   "--norestore",
                         "--convert-to", "pdf",
                         "--outdir",     outDir.string(),
                         input.string()};
    fs::path output = outDir / "converter.log";
    options.output = plat::ChildProcess::Output::File;
    options.outputFile = output;
    options.ownProcessGroup = true;  // the converter starts helpers of its own
    auto child = plat::ChildProcess::start(options);
    if (!child) {
        setError(error, OfficeConverterError::NotInstalled,
                 plat::localized("LibreOffice is not installed, so office documents cannot be shown."));
        return std::nullopt;
    }
    // Counted only once the child has started, so a missing LibreOffice does not add to it.
    ++m_started;

    // wait() gives false when the limit passes. The second wait, after the kill, has no limit and
    // collects the ended child before its status is read.
    bool timedOut = !child->wait(kTimeout);
    if (timedOut) {
        child->kill(SIGKILL);
        child->wait();
    }
    int status = child->status();

    if (timedOut) {
        plat::log("office converter timed out");
        setError(error, OfficeConverterError::TimedOut, plat::localized("Converting the document took too long."));
        return std::nullopt;
    }
    // LibreOffice names its output after the input with only the last extension replaced:
    // "q1.report.docx" becomes "q1.report.pdf".
    fs::path pdf = outDir / (input.stem().string() + ".pdf");
    // An exit code of 0 is not enough, since LibreOffice can end normally without writing a PDF;
    // the file itself has to be there.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::is_regular_file(pdf)) {
        std::string tail = readTail(output);
        setError(error, OfficeConverterError::Failed,
                 plat::localized("The document could not be converted.") + (tail.empty() ? "" : " " + tail));
        return std::nullopt;
    }
    return pdf;
}

}  // namespace plat::documents
