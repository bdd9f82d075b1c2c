// vibdesc plot --compare OLD NEW: what the library reads from two description files, drawn on the
// same charts, so that a retuned wave shows over the one it replaces.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/arguments.h"
#include "core/log_sink.h"
#include "core/output.h"
#include "core/read_file.h"
#include "core/standard_output.h"
#include "core/text.h"
#include "kel_vibrator_desc.h"
#include "plot/compare.h"
#include "plot/compare_picture.h"
#include "plot/folder.h"
#include "plot/index_html.h"
#include "plot/options.h"
#include "plot/picture.h"

namespace vibdesc {
namespace {

// What changed of a pair that differs, for the folder's index: "added", "removed", "3 changes",
// or its move first ("moved from 2 to 1", "moved from 2 to 1 and 2 other changes").
std::string PairStatus(const RecordPair& pair, const std::vector<const Change*>& changes) {
    // A pair that lacks one side is settled by that alone, before its changes are looked at, so an
    // added or removed vibrator never shows a count of changes.
    if (pair.oldRecord == nullptr) return "added";
    if (pair.newRecord == nullptr) return "removed";
    // Only the first change is tested for a move, so this relies on the move standing at the head
    // of its pair's list; a move further down would be counted as one more change.
    if (changes.empty() || changes[0]->kind != ChangeKind::kMoved) {
        return Count(changes.size(), "change", "changes");
    }
    // The indexes count from 0 and the text from 1: oldIndex 1 and newIndex 0 give "moved from 2
    // to 1".
    std::string status = "moved from " + std::to_string(changes[0]->oldIndex + 1) + " to " +
                         std::to_string(changes[0]->newIndex + 1);
    // The move itself is taken off the count: three changes with the move first end in "and 2
    // other changes".
    if (changes.size() > 1) {
        status += " and " + Count(changes.size() - 1, "other change", "other changes");
    }
    return status;
}

// One picture per vibrator that differs between the readings (in pages where one alone is too
// tall), and the index that lists them; the vibrators that read the same get none. As plot's own
// folder, an earlier run's pictures go. One picture is drawn at a time.
int WriteCompareFolder(const std::string& output, const std::string& oldFile,
                       const std::string& newFile, const Comparison& comparison,
                       const std::string& warning, const CompareOptions& options,
                       const OutputGuard& guard) {
    // Counts every pair, the unchanged ones too: a picture's number is its pair's place in the
    // whole comparison. With five pairs of which the second and fifth differ, the entries are
    // numbered 2 and 5.
    const size_t pairCount = comparison.pairs.size();
    std::vector<CompareIndexEntry> entries;
    std::vector<std::string> firstPages;
    for (size_t i = 0; i < pairCount; ++i) {
        if (!PairChanged(comparison, i)) continue;
        const RecordPair& pair = comparison.pairs[i];
        entries.push_back({i + 1, pair.label, PairStatus(pair, comparison.ofPair[i]), {}});
        // Has to be built from the same arguments as the name of page 1 in the loop below, since
        // the folder is opened with these names before any picture is drawn.
        firstPages.push_back(PictureName(i + 1, pairCount, pair.label, 1));
    }
    PictureFolder folder;
    if (const int status = OpenPictureFolder(output, guard, firstPages, folder)) return status;
    for (CompareIndexEntry& entry : entries) {
        CompareOptions one = options;
        // Entries are numbered from 1, the pairs from 0. The list must hold something: an empty
        // one asks for every pair to be drawn.
        one.pairs = {entry.number - 1};
        const std::vector<std::string> pages =
                PlotCompareSvgPages(oldFile, newFile, comparison, warning, one);
        for (size_t page = 0; page < pages.size(); ++page) {
            const std::string name = PictureName(entry.number, pairCount, entry.label, page + 1);
            // A failed write ends the run at once, so the index is not written over an incomplete
            // set. A page is added to its entry only after it was written.
            if (const int status = WriteIntoFolder(folder, name, pages[page])) return status;
            entry.pages.push_back(name);
        }
    }
    // Last, because the index names the pages that the loop has put into the entries. With no pair
    // that differs the loop does nothing, and the index is written with no entries.
    return CloseWithIndex(
            folder, CompareIndexHtml(oldFile, newFile, entries, pairCount, warning, options.scale));
}

}  // namespace

// Runs before any real parsing, so it keeps to the parser's rule that "--" ends the options: in
// `plot -- --compare` the last word is a file. The "=" in the prefix keeps a longer option name
// that merely begins with --compare from matching.
bool IsPlotCompare(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (arg == "--compare" || arg.rfind("--compare=", 0) == 0) return true;
    }
    return false;
}

// Reads both files, compares them once, then draws that comparison either into a folder or as one
// picture. The result is the exit status: a reading that stopped early still gets its picture, yet
// ends in 1.
int RunPlotCompare(int argc, char** argv) {
    CLI::App app(
            "Draws what the library reads from two description files on the same charts: the "
            "old reading's waves under the new one's in another colour, changed waves framed; as "
            "one SVG picture, or as one picture per vibrator that differs with an index.html in "
            "a folder.",
            "vibdesc plot");
    std::vector<std::string> files;
    // Exactly two values are required, which is what lets files[0] and files[1] be read unchecked
    // once the arguments have parsed.
    app.add_option("--compare", files, "the description files before and after the change")
            ->expected(2)
            ->required()
            ->option_text("OLD NEW");
    std::string output;
    AddOutputOption(app, output,
                    "the SVG file to write; '-' for stdout (default: NEW with .compare.svg, "
                    "stdout where NEW is not a regular file); a folder (ending in '/' or "
                    "existing) for one SVG per vibrator that differs and an index.html");
    std::string type;
    // The option is kept, not only its text, so that its count tells a --type that was given from
    // one that was not, whatever the text holds.
    const CLI::Option* typeOption = AddTypeOption(app, type);
    double tolerance = 0;
    AddToleranceOption(app, tolerance, "samples and other real numbers");
    bool ignoreOrder = false;
    AddIgnoreOrderOption(app, ignoreOrder);
    AmplitudeScale scale = AmplitudeScale::kShared;
    AddScaleOption(app, scale,
                   "shared (default): every chart of a vibrator on one amplitude scale over both "
                   "readings; per-wave: each chart on the scale of its two waves");
    bool overwrite = false;
    AddOverwriteOption(app, overwrite, "OLD or NEW");
    app.footer(
            "A picture taller than " + std::to_string(static_cast<int>(kMaxPictureHeight)) +
            " pixels is more than SVG renderers take: such a\n"
            "pair of files is refused as one picture, and '-o DIR/' draws one picture per\n"
            "vibrator that differs (in pages where one alone is that tall), listed in\n"
            "DIR/index.html; a vibrator that reads the same gets no picture.\n"
            "\nExit status:\n"
            "  0  both files were read to their ends and drawn\n"
            "  1  a file is not well-formed XML or has no root element, the picture is too tall\n"
            "     for one SVG or would replace a file that vibdesc did not write, or a reading\n"
            "     stopped at a vibrator element without TYPE (the vibrators before it are still\n"
            "     drawn, with a banner)\n"
            "  2  wrong usage, a file that cannot be read (no such file, a directory, no\n"
            "     permission, empty, binary), a picture or index that could not be written\n"
            "     (none is left in part), or an earlier picture that could not be removed");
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;
    const std::string& oldFile = files[0];
    const std::string& newFile = files[1];
    // Can only be settled after parsing, since the default is named after NEW.
    if (output.empty()) output = OutputBeside(newFile, ".compare.svg");
    const OutputGuard guard = GuardFor(files, overwrite);

    SetLogLevel(LogLevel::kNone);
    // Holds the exit status of the worst failure and is looked at only after both reads, so one
    // run reports the trouble with OLD and with NEW. If one file is malformed (1) and the other
    // cannot be read (2 in the statuses above), the larger, 2, is returned.
    int failed = 0;
    std::string stopped;
    const auto readFile = [&](const std::string& file) {
        std::vector<KelVibratorDesc> records;
        const FileRead read = ReadDescriptionFile(file, records);
        SayReadTrouble("plot", DisplayName(file), read);
        if (!read.failure.empty()) {
            failed = std::max(failed, read.unreadable ? kUnreadableStatus : 1);
        }
        // A stop is no failure: the records before it are kept and compared. If both files stop,
        // both messages are joined with "; " into the one warning that the pictures carry.
        if (read.stopped) stopped += (stopped.empty() ? "" : "; ") + file + ": " + kStoppedMessage;
        return records;
    };
    // The comparison's pairs point to records, so both vectors have to stay alive and unchanged
    // until the last picture is drawn.
    const std::vector<KelVibratorDesc> oldRecords = readFile(oldFile);
    const std::vector<KelVibratorDesc> newRecords = readFile(newFile);
    if (failed != 0) return failed;

    const Comparison comparison = CompareReadings(
            oldRecords, newRecords, tolerance, ignoreOrder ? Order::kIgnored : Order::kCompared,
            typeOption->count() > 0 ? std::optional<std::string>(type) : std::nullopt);
    // Only a --type that matches nothing is an error. Two files without vibrators, compared
    // without --type, go on to a picture that says so.
    if (typeOption->count() > 0 && comparison.pairs.empty()) {
        std::fprintf(stderr, "vibdesc plot: neither %s nor %s has a vibrator of TYPE \"%s\"\n",
                     oldFile.c_str(), newFile.c_str(), type.c_str());
        return 1;
    }
    CompareOptions options;
    options.tolerance = tolerance;
    options.scale = scale;
    if (IsFolder(output)) {
        if (const int status = WriteCompareFolder(output, oldFile, newFile, comparison, stopped,
                                                  options, guard)) {
            return status;
        }
        return stopped.empty() ? 0 : 1;
    }
    // Laid out first: a picture too tall is refused before any of it is drawn.
    const std::optional<std::string> svg =
            PlotCompareSvgWithin(oldFile, newFile, comparison, stopped, options);
    // Nothing has been written at this point, so a picture already at the output path stays as it
    // was.
    if (!svg) {
        std::fprintf(stderr,
                     "vibdesc plot: the compared picture would be taller than the %d pixels that "
                     "SVG renderers take; draw one picture per vibrator that differs with "
                     "'-o DIR/' (or pick vibrators with --type)\n",
                     static_cast<int>(kMaxPictureHeight));
        return 1;
    }
    // Asked before WriteOutput touches the path. A refusal to replace a file ends in 1, a write
    // that fails in kWriteFailedStatus, so a caller can tell them apart.
    if (!MayWrite("plot", guard, output)) return 1;
    if (!WriteOutput("plot", output, *svg)) return kWriteFailedStatus;
    return stopped.empty() ? 0 : 1;
}

}  // namespace vibdesc
