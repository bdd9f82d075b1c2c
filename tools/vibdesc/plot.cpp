// vibdesc plot: the records that the library's ParseSingleVibratorDesc gives for a file, drawn
// as one SVG picture, so that a wave's spike, clipped peak or wrong sign shows at a glance.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "kel_vibrator_desc.h"
#include "log_sink.h"
#include "plot_svg.h"
#include "read_file.h"

namespace vibdesc {
namespace {

// FILE with its extension replaced by ".svg", beside it. Never FILE itself.
std::string DefaultOutput(const std::string& file) {
    const size_t slash = file.rfind('/');
    const size_t nameBegin = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = file.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > nameBegin;
    std::string output = (hasExtension ? file.substr(0, dot) : file) + ".svg";
    if (output == file) output += ".svg";
    return output;
}

// Writes the whole text, or says why it could not.
bool WriteOutput(const std::string& output, const std::string& svg) {
    const bool toStdout = output == "-";
    std::FILE* out = toStdout ? stdout : std::fopen(output.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "vibdesc plot: cannot write %s: %s\n", output.c_str(),
                     std::strerror(errno));
        return false;
    }
    bool written = std::fwrite(svg.data(), 1, svg.size(), out) == svg.size();
    int error = written ? 0 : errno;
    const bool closed = toStdout ? std::fflush(out) == 0 : std::fclose(out) == 0;
    if (written && !closed) {
        written = false;
        error = errno;
    }
    if (!written) {
        std::fprintf(stderr, "vibdesc plot: cannot write %s: %s\n", output.c_str(),
                     std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace

int RunPlot(int argc, char** argv) {
    CLI::App app(
            "Draws the records that the library reads from a description file, every wave "
            "of its waveform tables included, as one SVG picture.",
            "vibdesc plot");
    std::string path;
    app.add_option("FILE", path, "the description file; '-' is standard input")->required();
    std::string output;
    app.add_option("-o,--output", output,
                   "the SVG file to write; '-' for stdout (default: FILE with .svg, stdout for "
                   "standard input)")
            ->type_name("OUT");
    std::string type;
    CLI::Option* typeOption =
            app.add_option("--type", type, "draw only the vibrators whose TYPE is NAME")
                    ->type_name("NAME");
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;
    if (output.empty()) output = path == "-" ? "-" : DefaultOutput(path);
    const std::string file = DisplayName(path);

    // The picture and this command's own messages say what went wrong; the library's progress
    // lines would only be noise here ('vibdesc dump --log-level' shows them).
    SetLogLevel(LogLevel::kNone);
    std::vector<KelVibratorDesc> descs;
    const FileRead read = ReadDescriptionFile(path, descs);
    if (read.failure != nullptr) {
        std::fprintf(stderr, "vibdesc plot: %s: %s\n", file.c_str(), read.failure);
        return 1;
    }
    // The records before the stop are still worth a look; the picture says what is missing.
    const bool stopped = read.stopped;
    const char* stoppedText = kStoppedMessage;

    if (typeOption->count() > 0) {
        std::vector<KelVibratorDesc> selected;
        std::string types;
        for (KelVibratorDesc& desc : descs) {
            types += (types.empty() ? "" : ", ") + desc.mType;
            if (desc.mType == type) selected.push_back(std::move(desc));
        }
        if (selected.empty()) {
            std::fprintf(stderr, "vibdesc plot: %s: no vibrator has TYPE \"%s\" (%s%s)\n",
                         file.c_str(), type.c_str(),
                         descs.empty() ? "it has no vibrators" : "its types: ", types.c_str());
            return 1;
        }
        descs = std::move(selected);
    }

    if (!WriteOutput(output, PlotSvg(file, descs, stopped ? stoppedText : ""))) return 1;
    if (stopped) {
        std::fprintf(stderr, "vibdesc plot: %s: %s ('vibdesc lint' shows where)\n", file.c_str(),
                     stoppedText);
        return 1;
    }
    return 0;
}

}  // namespace vibdesc
