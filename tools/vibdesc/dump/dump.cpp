// vibdesc dump: the records that the library's ParseSingleVibratorDesc gives for each file, as a
// caller would receive them.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "core/arguments.h"
#include "core/log_sink.h"
#include "core/read_file.h"
#include "dump/record_format.h"
#include "kel_vibrator_desc.h"

namespace vibdesc {
namespace {

// One of the names that --log-level accepts.
LogLevel LevelNamed(const std::string& name) {
    if (name == "info") return LogLevel::kInfo;
    if (name == "error") return LogLevel::kError;
    return LogLevel::kNone;
}

}  // namespace

int RunDump(int argc, char** argv) {
    CLI::App app("Prints the records that the library reads from each description file.",
                 "vibdesc dump");
    std::string format = "json";
    app.add_option("--format", format, "json (default): an array of records; text: a summary")
            ->check(CLI::IsMember({"json", "text"}));
    std::string level = "error";
    app.add_option("--log-level", level,
                   "the library's log lines shown on stderr: info, error (default) or none")
            ->check(CLI::IsMember({"info", "error", "none"}));
    std::vector<std::string> files;
    app.add_option("FILE", files, "description files, read in order; '-' is standard input")
            ->required();
    app.footer(
            "Exit status:\n"
            "  0  every file was read to its end\n"
            "  1  a file could not be read (no such file, not well-formed XML, no root element),\n"
            "     or its reading stopped at a vibrator element without TYPE (the records before\n"
            "     it are still printed)\n"
            "  2  wrong usage");
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;
    if (StdinNamedTwice(files, "dump")) return kUsageStatus;

    const bool json = format == "json";
    SetLogLevel(LevelNamed(level));
    int exitStatus = 0;
    bool firstRecord = true;
    if (json) std::fputs("[", stdout);
    for (const std::string& path : files) {
        std::vector<KelVibratorDesc> descs;
        const FileRead read = ReadDescriptionFile(path, descs);
        const std::string file = DisplayName(path);
        const int32_t status = read.status;

        if (json) {
            for (const KelVibratorDesc& desc : descs) {
                std::fputs(firstRecord ? "\n  " : ",\n  ", stdout);
                std::fputs(RecordJson(file, desc, 2).c_str(), stdout);
                firstRecord = false;
            }
        } else if (status == 0) {
            std::printf("%s: %zu %s\n", file.c_str(), descs.size(),
                        descs.size() == 1 ? "vibrator" : "vibrators");
            for (size_t i = 0; i < descs.size(); ++i) {
                std::fputs(RecordText(descs[i], i + 1).c_str(), stdout);
            }
        }
        // Records and messages in file order, even where stdout and stderr are the same terminal.
        std::fflush(stdout);
        if (read.failure != nullptr || read.stopped) {
            SayReadTrouble("dump", file, read);
            exitStatus = 1;
        }
    }
    if (json) std::fputs(firstRecord ? "]\n" : "\n]\n", stdout);
    return exitStatus;
}

}  // namespace vibdesc
