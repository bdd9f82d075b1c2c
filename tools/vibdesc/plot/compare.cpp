// vibdesc plot --compare OLD NEW: what the library reads from two description files, drawn on the
// same charts, so that a retuned wave shows over the one it replaces.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/arguments.h"
#include "core/log_sink.h"
#include "core/output.h"
#include "core/read_file.h"
#include "kel_vibrator_desc.h"
#include "plot/compare.h"
#include "plot/compare_picture.h"
#include "plot/options.h"
#include "plot/picture.h"

namespace vibdesc {
namespace {

// Keeps the records whose TYPE is `type`.
std::vector<KelVibratorDesc> OfType(std::vector<KelVibratorDesc> records, const std::string& type) {
    std::vector<KelVibratorDesc> kept;
    for (KelVibratorDesc& record : records) {
        if (record.mType == type) kept.push_back(std::move(record));
    }
    return kept;
}

}  // namespace

bool IsPlotCompare(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (arg == "--compare" || arg.rfind("--compare=", 0) == 0) return true;
    }
    return false;
}

int RunPlotCompare(int argc, char** argv) {
    CLI::App app(
            "Draws what the library reads from two description files on the same charts: the "
            "old reading's waves under the new one's in another colour, changed waves framed.",
            "vibdesc plot");
    std::vector<std::string> files;
    app.add_option("--compare", files, "the description files before and after the change")
            ->expected(2)
            ->required()
            ->type_name("OLD NEW");
    std::string output;
    AddOutputOption(app, output,
                    "the SVG file to write; '-' for stdout (default: NEW with .compare.svg)");
    std::string type;
    const CLI::Option* typeOption = AddTypeOption(app, type);
    double tolerance = 0;
    AddToleranceOption(app, tolerance, "samples");
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;
    const std::string& oldFile = files[0];
    const std::string& newFile = files[1];
    if (output.empty()) output = OutputBeside(newFile, ".compare.svg");

    SetLogLevel(LogLevel::kNone);
    bool failed = false;
    std::string stopped;
    const auto readFile = [&](const std::string& file) {
        std::vector<KelVibratorDesc> records;
        const FileRead read = ReadDescriptionFile(file, records);
        SayReadTrouble("plot", file, read);
        if (read.failure != nullptr) failed = true;
        if (read.stopped) stopped += (stopped.empty() ? "" : "; ") + file + ": " + kStoppedMessage;
        return records;
    };
    std::vector<KelVibratorDesc> oldRecords = readFile(oldFile);
    std::vector<KelVibratorDesc> newRecords = readFile(newFile);
    if (failed) return 1;

    if (typeOption->count() > 0) {
        oldRecords = OfType(std::move(oldRecords), type);
        newRecords = OfType(std::move(newRecords), type);
        if (oldRecords.empty() && newRecords.empty()) {
            std::fprintf(stderr, "vibdesc plot: neither %s nor %s has a vibrator of TYPE \"%s\"\n",
                         oldFile.c_str(), newFile.c_str(), type.c_str());
            return 1;
        }
    }
    const std::string svg =
            PlotCompareSvg(oldFile, oldRecords, newFile, newRecords, tolerance, stopped);
    // The bound of plot's own pictures: a taller one is more than SVG renderers take.
    const size_t svgTag = svg.find("<svg ");
    const size_t heightAt = svg.find(" height=\"", svgTag);
    if (svgTag != std::string::npos && heightAt != std::string::npos &&
        std::strtod(svg.c_str() + heightAt + 9, nullptr) > kMaxPictureHeight) {
        std::fprintf(stderr,
                     "vibdesc plot: the compared picture would be taller than the %d pixels that "
                     "SVG renderers take; pick vibrators with --type\n",
                     static_cast<int>(kMaxPictureHeight));
        return 1;
    }
    if (!WriteOutput("plot", output, svg)) return 1;
    return stopped.empty() ? 0 : 1;
}

}  // namespace vibdesc
