/*
 * Runs the shared office converter against shell scripts standing in for LibreOffice and checks
 * reuse of results, the timeout and refusals, then looks at the LibreOffice profile folder. A
 * conversion test first writes a script's path into the test home's config, then starts a
 * conversion whose callback fills an Outcome. Time comes from a ManualClock, so the timeout is
 * reached by advancing it and not by waiting. Scripts leave traces in the home folder, a line per
 * run or their process ids, which the tests read back.
 */
#include "platform/core/ManualClock.h"
#include "platform/documents/OfficeConverter.h"
#include "tests/support/TestHome.h"
#include "tests/support/graphics/PdfFixture.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

namespace {

using namespace plat::documents;
namespace fs = std::filesystem;

constexpr const char* kZipMagic = "PK\x03\x04";  // enough of a package for the converter to try

// What the callback delivered. The count lets a test see that an answer came once and not twice.
struct Outcome {
    int calls = 0;
    std::optional<fs::path> pdf;
    std::optional<plat::Error> error;
};

// A process that exists and is not a zombie.
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The line reads like "41 (sh) S 1", and the name in parentheses may itself hold spaces or
    // ")". The last ")" is therefore the fixed point: here it is at index 6 and the state letter
    // at 8. A process that is gone leaves the text empty, which gives false.
    auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Converters stood in by shell scripts: one copies a PDF into the output folder, one sleeps.
class OfficeConverterTest : public ::testing::Test {
protected:
    fs::path script(const std::string& name, const std::string& body) {
        fs::path path = home.path() / name;
        // The temporary stream closes at the end of this statement. The file must be closed before
        // it is run, since Linux refuses to execute a file still open for writing.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), 0755);
        return path;
    }
    void useConverter(const std::string& executable) {
        plat::Value settings(Json::objectValue);
        settings["officeConverter"] = executable;
        home.writeConfig(settings);
    }
    Outcome convert(const fs::path& input) {
        // Shared with the callback, so an answer that arrives after the wait below has given up
        // still writes to live memory.
        auto outcome = std::make_shared<Outcome>();
        OfficeConverter::shared().convert(input, [outcome](auto pdf, auto error) {
            ++outcome->calls;
            outcome->pdf = pdf;
            outcome->error = error;
        });
        // An EXPECT, because ASSERT macros cannot be used in a function that returns a value.
        // After a failed wait the caller gets an Outcome with neither a PDF nor an error.
        EXPECT_TRUE(plat::testing::waitUntil([&] { return outcome->calls > 0; }, 30));
        return *outcome;
    }
    // Counts the lines the "copy" script appended, one a run; without the file the count is 0.
    int runs() const {
        std::ifstream in(home.path() / "runs");
        return int(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
    }

    TestHome home;
    plat::testing::ManualClock clock;
};

TEST_F(OfficeConverterTest, ReusesAResultWhileTheInputIsUnchanged) {
    pdffixture::writePdf(home.path() / "made.pdf", {{100, 100, 0, 0, 1}});
    // The loop remembers the previous argument, so the one after --outdir becomes the output
    // folder, and at the end "prev" holds the last argument, taken as the input. For "-Talk.pptx"
    // the copy is named "-Talk.pdf".
    useConverter(script("copy", "echo run >> '" + (home.path() / "runs").string() +
                                    "'\n"
                                    "for a; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; done\n"
                                    "name=$(basename -- \"$prev\")\n"
                                    "cp '" +
                                    (home.path() / "made.pdf").string() + "' \"$out/${name%.*}.pdf\"\n")
                     .string());
    // The leading dash makes a bare file name look like an option, hence the "--" given to
    // basename in the script.
    fs::path input = home.path() / "-Talk.pptx";
    std::ofstream(input) << kZipMagic << "slides";

    Outcome first = convert(input);
    ASSERT_TRUE(first.pdf) << first.error->localizedDescription;
    EXPECT_TRUE(fs::is_regular_file(*first.pdf));
    Outcome again = convert(input);
    EXPECT_EQ(again.pdf, first.pdf);
    EXPECT_EQ(runs(), 1);

    // The path stays the same while size and content change, so a second run can only come from
    // noticing the file's new state.
    std::ofstream(input, std::ios::app) << " changed";
    EXPECT_TRUE(convert(input).pdf);
    EXPECT_EQ(runs(), 2);
}

TEST_F(OfficeConverterTest, TimesOutByKillingTheConvertersGroup) {
    fs::path pids = home.path() / "pids";
    // Two processes on purpose: the shell ($$) and its background sleep ($!). Killing the shell
    // alone would leave the sleep running, and the last check would fail.
    useConverter(script("hang", "sleep 1000 & echo $$ $! > '" + pids.string() + "'\nwait\n").string());
    fs::path input = home.path() / "Report.docx";
    std::ofstream(input) << kZipMagic << "words";

    // The convert helper would block until an answer came, but here the test must move the clock
    // while the conversion hangs.
    auto outcome = std::make_shared<Outcome>();
    OfficeConverter::shared().convert(input, [outcome](auto pdf, auto error) {
        ++outcome->calls;
        outcome->pdf = pdf;
        outcome->error = error;
    });
    pid_t shell = 0;
    pid_t child = 0;
    // The shell creates the file before echo fills it, so the wait lasts until both numbers can be
    // read. It also makes sure the script is running before time moves.
    ASSERT_TRUE(plat::testing::waitUntil([&] {
        std::ifstream in(pids);
        return bool(in >> shell >> child);
    }));
    // Stops one unit short of the limit, where nothing may have happened yet; the next step of 1
    // lands exactly on it.
    clock.advance(OfficeConverter::kTimeout - 1);
    EXPECT_EQ(outcome->calls, 0);
    EXPECT_TRUE(running(shell));

    clock.advance(1);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return outcome->calls > 0; }));
    // Time moves past the limit to show that the callback is not called a second time.
    clock.advance(1);
    EXPECT_EQ(outcome->calls, 1);
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, long(OfficeConverterError::TimedOut));
    EXPECT_TRUE(plat::testing::waitUntil([&] { return !running(shell) && !running(child); }));
}

// Each refusal comes with a clear error and starts nothing.
TEST_F(OfficeConverterTest, RefusesWhatItCannotConvert) {
    fs::path office = home.path() / "Sheet.xlsx";
    std::ofstream(office) << kZipMagic << "cells";
    // Has an office extension but not the package's first bytes, so the name alone must not be
    // enough to start a conversion.
    fs::path text = home.path() / "Notes.pptx";
    std::ofstream(text) << "just text\n";
    // Exits with success yet writes no PDF, so the exit status alone must not count as a result.
    fs::path copy = script("copy", "exit 0\n");
    struct Case {
        std::string converter;
        fs::path input;
        OfficeConverterError code;
        std::string says;
    };
    const Case cases[] = {
        {(home.path() / "no-such-soffice").string(), office, OfficeConverterError::NotInstalled,
         "LibreOffice is not installed"},
        {copy.string(), text, OfficeConverterError::Failed, "could not be converted"},
        {copy.string(), home.path() / "Missing.docx", OfficeConverterError::NoInput, "could not be found"},
        {copy.string(), office, OfficeConverterError::Failed, "could not be converted"},  // no PDF came out
    };
    for (const auto& c : cases) {
        useConverter(c.converter);
        // The counter belongs to the shared converter and may already hold earlier conversions, so
        // only the difference is compared.
        long started = OfficeConverter::shared().conversionsStarted();
        Outcome outcome = convert(c.input);
        ASSERT_TRUE(outcome.error) << c.input;
        EXPECT_EQ(outcome.error->code, long(c.code)) << c.input;
        EXPECT_NE(outcome.error->localizedDescription.find(c.says), std::string::npos) << c.input;
        // Only the last case reaches the script and counts 1. The text file also ends in Failed,
        // but with a different input, so it expects 0 like the other two.
        EXPECT_EQ(OfficeConverter::shared().conversionsStarted() - started,
                  c.code == OfficeConverterError::Failed && c.input == office ? 1 : 0);
    }
}

// The profile is marked as last used by a later LibreOffice (no self-test at start), in a fresh
// folder and in settings LibreOffice wrote itself, once, keeping what was there.
TEST_F(OfficeConverterTest, ProfileSaysALaterVersionUsedIt) {
    auto marks = [](const fs::path& profile) {
        std::ifstream in(profile / "user" / "registrymodifications.xcu");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t count = 0;
        for (size_t at = text.find("ooSetupLastVersion"); at != std::string::npos;
             at = text.find("ooSetupLastVersion", at + 1)) {
            ++count;
        }
        // The version item must be the last one, directly before the closing tag, or the settings
        // file would not be well formed.
        EXPECT_NE(text.find("<value>999.0</value></prop></item>\n</oor:items>"), std::string::npos) << text;
        return std::make_pair(count, text);
    };
    const fs::path profile = OfficeConverter::profile();
    struct stat info {};
    ASSERT_EQ(stat(profile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(marks(profile).first, 1u);

    // Replaces the settings with a file that lacks the mark. The first profile() call below has to
    // add it and the second has to leave it alone, which gives a count of 1 with FirstRun still
    // there.
    std::ofstream(profile / "user" / "registrymodifications.xcu", std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\">\n"
           "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" "
           "oor:op=\"fuse\"><value>false</value></prop></item>\n</oor:items>\n";
    EXPECT_EQ(OfficeConverter::profile(), profile);
    EXPECT_EQ(OfficeConverter::profile(), profile);
    auto [count, text] = marks(profile);
    EXPECT_EQ(count, 1u);
    EXPECT_NE(text.find("FirstRun"), std::string::npos);
}

}  // namespace
