// vibdesc dump: the records that the library's ParseSingleVibratorDesc gives for each file, as a
// caller would receive them.
#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "dump_format.h"
#include "kel_vibrator_desc.h"
#include "log_sink.h"

namespace vibdesc {
namespace {

// The loader's error lines that tell why a read failed or was cut short. The status alone says
// nothing of a file whose reading stopped at an element without "TYPE": only this line does.
constexpr char kNoFileFormat[] = "%s path:%s,is invalid";
constexpr char kStoppedFormat[] = "%s parsing break, result may not complete";

bool Saw(const std::vector<std::string>& formats, const char* format) {
    for (const std::string& seen : formats) {
        if (seen == format) return true;
    }
    return false;
}

// Why a file did not read to its end, for the message that names it; null when it did.
const char* Trouble(int32_t status, const std::vector<std::string>& formats) {
    if (status == -14) return Saw(formats, kNoFileFormat) ? "no such file" : "no root element";
    if (status == -2) return "not a well-formed XML document, or not readable";
    if (status != 0) return "cannot be read";
    if (Saw(formats, kStoppedFormat)) {
        return "reading stopped at a vibrator element without \"TYPE\"; the elements after it "
               "were not read ('vibdesc lint' shows where)";
    }
    return nullptr;
}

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
    app.add_option("FILE", files, "description files, read in order")->required();
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;

    const bool json = format == "json";
    SetLogLevel(LevelNamed(level));
    int exitStatus = 0;
    bool firstRecord = true;
    if (json) std::fputs("[", stdout);
    for (const std::string& file : files) {
        std::vector<KelVibratorDesc> descs;
        TakeErrorFormats();
        const int32_t status = ParseSingleVibratorDesc(descs, file.c_str());
        const char* trouble = Trouble(status, TakeErrorFormats());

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
        if (trouble != nullptr) {
            std::fprintf(stderr, "vibdesc dump: %s: %s\n", file.c_str(), trouble);
            exitStatus = 1;
        }
    }
    if (json) std::fputs(firstRecord ? "]\n" : "\n]\n", stdout);
    return exitStatus;
}

}  // namespace vibdesc
