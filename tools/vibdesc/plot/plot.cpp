// vibdesc plot: the records that the library's ParseSingleVibratorDesc gives for a file, drawn
// as one SVG picture, so that a wave's spike, clipped peak or wrong sign shows at a glance.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "core/arguments.h"
#include "core/log_sink.h"
#include "core/output.h"
#include "core/read_file.h"
#include "kel_vibrator_desc.h"
#include "plot/compare.h"
#include "plot/index_html.h"
#include "plot/options.h"
#include "plot/picture.h"

namespace vibdesc {
namespace {

// Whether OUT names a folder of pictures rather than one picture: it ends in '/' or is a folder.
bool IsFolder(const std::string& output) {
    std::error_code ignored;
    return !output.empty() &&
           (output.back() == '/' || std::filesystem::is_directory(output, ignored));
}

// One picture per vibrator, in pages where one is too tall, and the index.html that lists them.
bool WriteFolder(const std::string& folder, const std::string& file,
                 const std::vector<KelVibratorDesc>& descs, const std::vector<size_t>& numbers,
                 size_t fileCount, const std::string& warning, AmplitudeScale scale) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "vibdesc plot: cannot make the folder %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return false;
    }
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    std::vector<IndexEntry> entries;
    for (size_t i = 0; i < descs.size(); ++i) {
        PlotOptions options;
        options.scale = scale;
        options.numbers = {numbers[i]};
        options.fileCount = fileCount;
        const std::vector<std::string> pages = PlotSvgPages(file, {descs[i]}, warning, options);
        IndexEntry entry{&descs[i], numbers[i], {}};
        for (size_t page = 0; page < pages.size(); ++page) {
            entry.pages.push_back(PictureName(numbers[i], fileCount, descs[i].mType, page + 1));
            if (!WriteOutput("plot", prefix + entry.pages.back(), pages[page])) return false;
        }
        entries.push_back(std::move(entry));
    }
    return WriteOutput("plot", prefix + "index.html",
                       PlotIndexHtml(file, entries, fileCount, warning, scale));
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
                    "the SVG file to write; '-' for stdout (default: FILE with .svg, stdout for "
                    "standard input); a folder (ending in '/' or existing) for one SVG per "
                    "vibrator and an index.html");
    std::string type;
    const CLI::Option* typeOption = AddTypeOption(app, type);
    AmplitudeScale scale = AmplitudeScale::kShared;
    AddChoice<AmplitudeScale>(
            app, "--scale", scale,
            "shared (default): every wave of a vibrator on one amplitude scale; "
            "per-wave: each wave fills its own chart",
            {{"shared", AmplitudeScale::kShared}, {"per-wave", AmplitudeScale::kPerWave}});
    app.footer("A picture taller than " + std::to_string(static_cast<int>(kMaxPictureHeight)) +
               " pixels is more than SVG renderers take: such a file is refused as one\n"
               "picture, and '-o DIR/' draws it as one picture per vibrator (in pages where a\n"
               "vibrator alone is that tall), listed in DIR/index.html.\n"
               "\nExit status:\n"
               "  0  the file was read to its end and drawn\n"
               "  1  the file could not be read, its picture could not be written or is too tall\n"
               "     for one SVG, or its reading stopped at a vibrator element without TYPE (the\n"
               "     vibrators before it are still drawn, with a banner)\n"
               "  2  wrong usage\n"
               "\nvibdesc plot --compare OLD NEW [-o OUT] [--type NAME] [--tolerance ABS] draws "
               "both files' readings on the same charts (OUT: NEW with .compare.svg).\n");
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;
    if (output.empty()) output = path == "-" ? "-" : OutputBeside(path, ".svg");
    const std::string file = DisplayName(path);

    // The picture and this command's own messages say what went wrong; the library's progress
    // lines would only be noise here ('vibdesc dump --log-level' shows them).
    SetLogLevel(LogLevel::kNone);
    std::vector<KelVibratorDesc> descs;
    const FileRead read = ReadDescriptionFile(path, descs);
    if (read.failure != nullptr) {
        SayReadTrouble("plot", file, read);
        return 1;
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
        if (!WriteFolder(output, file, descs, numbers, fileCount, warning, scale)) return 1;
    } else {
        PlotOptions options;
        options.scale = scale;
        options.numbers = numbers;
        options.fileCount = fileCount;
        const std::vector<std::string> pages = PlotSvgPages(file, descs, warning, options);
        if (pages.size() > 1) {
            std::fprintf(stderr,
                         "vibdesc plot: %s: the picture of %zu %s would be taller than the %d "
                         "pixels that SVG renderers take; draw one picture per vibrator with "
                         "'-o DIR/' (or pick vibrators with --type)\n",
                         file.c_str(), descs.size(), descs.size() == 1 ? "vibrator" : "vibrators",
                         static_cast<int>(kMaxPictureHeight));
            return 1;
        }
        if (!WriteOutput("plot", output, pages[0])) return 1;
    }
    if (stopped) {
        SayReadTrouble("plot", file, read);
        return 1;
    }
    return 0;
}

}  // namespace vibdesc
