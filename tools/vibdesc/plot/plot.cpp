// vibdesc plot: the records that the library's ParseSingleVibratorDesc gives for a file, drawn
// as one SVG picture, so that a wave's spike, clipped peak or wrong sign shows at a glance.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "core/arguments.h"
#include "core/log_sink.h"
#include "core/output.h"
#include "core/read_file.h"
#include "core/standard_output.h"
#include "kel_vibrator_desc.h"
#include "plot/compare.h"
#include "plot/folder.h"
#include "plot/index_html.h"
#include "plot/options.h"
#include "plot/picture.h"

namespace vibdesc {
namespace {

// One picture per vibrator, in pages where one is too tall, and the index.html that lists them.
// The pictures that an earlier run listed there and this one does not write again are removed;
// nothing else in the folder is touched.
int WriteFolder(const std::string& output, const std::string& file,
                const std::vector<KelVibratorDesc>& descs, const std::vector<size_t>& numbers,
                size_t fileCount, const std::string& warning, AmplitudeScale scale,
                const OutputGuard& guard) {
    // Every first page and the index are known before drawing: a folder that holds someone
    // else's file under one of those names is refused before anything in it changes.
    std::vector<std::string> firstPages;
    for (size_t i = 0; i < descs.size(); ++i) {
        firstPages.push_back(PictureName(numbers[i], fileCount, descs[i].mType, 1));
    }
    PictureFolder folder;
    if (const int status = OpenPictureFolder(output, guard, firstPages, folder)) return status;
    std::vector<IndexEntry> entries;
    for (size_t i = 0; i < descs.size(); ++i) {
        PlotOptions options;
        options.scale = scale;
        options.numbers = {numbers[i]};
        options.fileCount = fileCount;
        const std::vector<std::string> pages = PlotSvgPages(file, {descs[i]}, warning, options);
        IndexEntry entry{&descs[i], numbers[i], {}};
        for (size_t page = 0; page < pages.size(); ++page) {
            const std::string name = PictureName(numbers[i], fileCount, descs[i].mType, page + 1);
            if (const int status = WriteIntoFolder(folder, name, pages[page])) return status;
            entry.pages.push_back(name);
        }
        entries.push_back(std::move(entry));
    }
    return CloseWithIndex(folder, PlotIndexHtml(file, entries, fileCount, warning, scale));
}

}  // namespace

int RunPlot(int argc, char** argv) {
    // Two readings on the same charts take a command line of their own (compare.cpp).
    if (IsPlotCompare(argc, argv)) return RunPlotCompare(argc, argv);
    CLI::App app(
            "Draws the records that the library reads from a description file, every wave "
            "of its waveform tables included, as one SVG picture, or as one picture per "
            "vibrator with an index.html in a folder.",
            "vibdesc plot");
    std::string path;
    app.add_option("FILE", path, "the description file; '-' is standard input")->required();
    std::string output;
    AddOutputOption(app, output,
                    "the SVG file to write; '-' for stdout (default: FILE with .svg, stdout "
                    "where FILE is not a regular file, as '-'); a folder (ending in '/' or "
                    "existing) for one SVG per vibrator and an index.html");
    std::string type;
    const CLI::Option* typeOption = AddTypeOption(app, type);
    AmplitudeScale scale = AmplitudeScale::kShared;
    AddScaleOption(app, scale,
                   "shared (default): every wave of a vibrator on one amplitude scale; "
                   "per-wave: each wave fills its own chart");
    bool overwrite = false;
    AddOverwriteOption(app, overwrite, "FILE itself");
    // --compare takes a command line of its own (compare.cpp); it stands here for the help.
    std::vector<std::string> compared;
    app.add_option("--compare", compared,
                   "draw the readings of two files on the same charts instead ('vibdesc plot "
                   "--compare --help' tells its options)")
            ->expected(2)
            ->option_text("OLD NEW");
    // Tolerances belong to --compare; named here they get a message that says so.
    std::string tolerance;
    const CLI::Option* toleranceOption =
            app.add_option("--tolerance", tolerance,
                           "with --compare: samples that differ by at most ABS count as equal")
                    ->type_name("ABS");
    app.footer(
            "A picture taller than " + std::to_string(static_cast<int>(kMaxPictureHeight)) +
            " pixels is more than SVG renderers take: such a file is refused as one\n"
            "picture, and '-o DIR/' draws it as one picture per vibrator (in pages where a\n"
            "vibrator alone is that tall), listed in DIR/index.html.\n"
            "\nExit status:\n"
            "  0  the file was read to its end and drawn\n"
            "  1  the file is not well-formed XML or has no root element, its picture is too tall\n"
            "     for one SVG or would replace a file that vibdesc did not write, or its reading\n"
            "     stopped at a vibrator element without TYPE (the vibrators before it are still\n"
            "     drawn, with a banner)\n"
            "  2  wrong usage, a file that cannot be read (no such file, a directory, no\n"
            "     permission, empty, binary), a picture or index that could not be written\n"
            "     (none is left in part), or an earlier picture that could not be removed\n");
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;
    if (toleranceOption->count() > 0) {
        SayUsageError(app, "--tolerance compares two readings: use it with --compare OLD NEW");
        return kUsageStatus;
    }
    // Standard input, /dev/stdin or a shell's <(...) have no name to put a picture beside.
    if (output.empty()) output = OutputBeside(path, ".svg");
    const OutputGuard guard = GuardFor({path}, overwrite);
    const std::string file = DisplayName(path);

    // The picture and this command's own messages say what went wrong; the library's progress
    // lines would only be noise here ('vibdesc dump --log-level' shows them).
    SetLogLevel(LogLevel::kNone);
    std::vector<KelVibratorDesc> descs;
    const FileRead read = ReadDescriptionFile(path, descs);
    if (!read.failure.empty()) {
        SayReadTrouble("plot", file, read);
        return read.unreadable ? kUnreadableStatus : 1;
    }
    // The records before the stop are still worth a look; the picture says what is missing.
    const bool stopped = read.stopped;

    const size_t fileCount = descs.size();
    std::vector<size_t> numbers;
    for (size_t i = 0; i < descs.size(); ++i) numbers.push_back(i + 1);
    if (typeOption->count() > 0) {
        std::vector<KelVibratorDesc> selected;
        std::vector<size_t> selectedNumbers;
        std::string types;
        for (size_t i = 0; i < descs.size(); ++i) {
            types += (types.empty() ? "" : ", ") + descs[i].mType;
            if (descs[i].mType == type) {
                selected.push_back(std::move(descs[i]));
                selectedNumbers.push_back(i + 1);
            }
        }
        if (selected.empty()) {
            std::fprintf(stderr, "vibdesc plot: %s: no vibrator has TYPE \"%s\" (%s%s)\n",
                         file.c_str(), type.c_str(),
                         descs.empty() ? "it has no vibrators" : "its types: ", types.c_str());
            return 1;
        }
        descs = std::move(selected);
        numbers = std::move(selectedNumbers);
    }

    const std::string warning = stopped ? kStoppedMessage : "";
    if (IsFolder(output)) {
        if (const int status =
                    WriteFolder(output, file, descs, numbers, fileCount, warning, scale, guard)) {
            return status;
        }
    } else {
        PlotOptions options;
        options.scale = scale;
        options.numbers = numbers;
        options.fileCount = fileCount;
        // Decided from the layout's heights before anything is drawn: a file too tall costs
        // no more than laying it out.
        const std::optional<std::string> svg = PlotSvgWithin(file, descs, warning, options);
        if (!svg) {
            std::fprintf(stderr,
                         "vibdesc plot: %s: the picture of %zu %s would be taller than the %d "
                         "pixels that SVG renderers take; draw one picture per vibrator with "
                         "'-o DIR/' (or pick vibrators with --type)\n",
                         file.c_str(), descs.size(), descs.size() == 1 ? "vibrator" : "vibrators",
                         static_cast<int>(kMaxPictureHeight));
            return 1;
        }
        if (!MayWrite("plot", guard, output)) return 1;
        if (!WriteOutput("plot", output, *svg)) return kWriteFailedStatus;
    }
    if (stopped) {
        SayReadTrouble("plot", file, read);
        return 1;
    }
    return 0;
}

}  // namespace vibdesc
