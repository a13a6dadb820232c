/*
 * Writes the deck as one flat XML file, each slide a page with a single text box, and then has a
 * headless soffice convert it, waiting until that process has ended. The file name of the source
 * decides that of the result: deck.fodp becomes deck.pptx in the same folder.
 */
#pragma once
// A presentation for the document benches: a flat ODF deck of `slides` slides written into
// `folder` and turned into a .pptx by LibreOffice itself (its profile in the folder).

#include "bench/RunProgram.h"

#include <filesystem>
#include <fstream>
#include <string>

// `folder` is created when it does not exist, and should be absolute because it becomes part of a
// file URL below.
inline std::filesystem::path makeSlideDeck(const std::filesystem::path& folder, int slides) {
    std::filesystem::create_directories(folder);
    std::ofstream fodp(folder / "deck.fodp");
    fodp << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
            "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
            "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\" "
            "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:body>"
            "<office:presentation>";
    for (int i = 1; i <= slides; ++i) {
        fodp << "<draw:page draw:name=\"S" << i << "\"><draw:frame svg:width=\"20cm\" svg:height=\"3cm\" "
             << "svg:x=\"2cm\" svg:y=\"4cm\"><draw:text-box><text:p>Slide " << i
             << "</text:p></draw:text-box></draw:frame></draw:page>";
    }
    fodp << "</office:presentation></office:body></office:document>\n";
    // Flushes the text to disk before the converter opens it; otherwise the end of the XML could
    // still sit in the stream's buffer.
    fodp.close();
    // The separate profile keeps the conversion apart from the user's own LibreOffice settings and
    // from an instance already running on them.
    runProgram({"soffice", "-env:UserInstallation=file://" + (folder / "maker").string(), "--headless", "--norestore",
                "--convert-to", "pptx", "--outdir", folder.string(), (folder / "deck.fodp").string()});
    return folder / "deck.pptx";
}
