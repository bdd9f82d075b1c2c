// vibdesc dump: the records that the library's ParseSingleVibratorDesc gives for each file, as a
// caller would receive them.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "core/arguments.h"
#include "core/log_sink.h"
#include "core/read_file.h"
#include "core/standard_output.h"
#include "dump/record_format.h"
#include "kel_vibrator_desc.h"

namespace vibdesc {
int RunDump(int argc, char** argv) {
    CLI::App app("Prints the records that the library reads from each description file.",
                 "vibdesc dump");
    std::string format = "json";
    AddChoice<std::string>(app, "--format", format,
                           "json (default): an array of records; text: the records for people "
                           "and reviews, each wave's samples included (the file's name only with "
                           "several files)",
                           {{"json", "json"}, {"text", "text"}});
    LogLevel level = LogLevel::kError;
    AddChoice<LogLevel>(
            app, "--log-level", level,
            "the library's log lines shown on stderr: info (every value read), error (default: "
            "the problems) or none",
            {{"info", LogLevel::kInfo}, {"error", LogLevel::kError}, {"none", LogLevel::kNone}});
    std::vector<std::string> files;
    app.add_option("FILE", files, "description files, read in order; '-' is standard input")
            ->required();
    app.footer(
            "Exit status:\n"
            "  0  every file was read to its end\n"
            "  1  a file is not well-formed XML or has no root element, or its reading stopped at\n"
            "     a vibrator element without TYPE (the records before it are still printed)\n"
            "  2  wrong usage, a file that cannot be read (no such file, a directory, no\n"
            "     permission, empty, binary), or standard output that could not be written");
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;
    if (StdinNamedTwice(files, "dump")) return kUsageStatus;

    const bool json = format == "json";
    SetLogLevel(level);
    int exitStatus = 0;
    bool firstRecord = true;
    if (json) Print("[");
    for (const std::string& path : files) {
        // Once the output is lost, reading on would only cost time.
        if (OutputFailed()) break;
        std::vector<KelVibratorDesc> descs;
        const FileRead read = ReadDescriptionFile(path, descs);
        const std::string file = DisplayName(path);

        if (json) {
            for (const KelVibratorDesc& desc : descs) {
                Print(firstRecord ? "\n  " : ",\n  ");
                Print(RecordJson(file, desc, 2));
                firstRecord = false;
            }
        } else {
            // The text form is what a review diffs (git's textconv): what went wrong stands in it
            // too, and one file's summary does not name it, since git names a temporary copy.
            const std::string name = files.size() > 1 ? file + ": " : "";
            if (!read.failure.empty()) {
                Print(name + "not read: " + read.failure + "\n");
            } else {
                Print(name + std::to_string(descs.size()) +
                      (descs.size() == 1 ? " vibrator\n" : " vibrators\n"));
            }
            for (size_t i = 0; i < descs.size() && !OutputFailed(); ++i) {
                Print(RecordText(descs[i], i + 1));
            }
            if (read.stopped) Print(std::string("  ") + kStoppedMessage + "\n");
        }
        // Records and messages in file order, even where stdout and stderr are the same terminal.
        if (!FlushOutput()) break;
        if (!read.failure.empty() || read.stopped) {
            SayReadTrouble("dump", file, read);
            exitStatus = std::max(exitStatus, read.unreadable ? kUnreadableStatus : 1);
        }
    }
    if (json) Print(firstRecord ? "]\n" : "\n]\n");
    return exitStatus;
}

}  // namespace vibdesc
