// vibdesc diff: what the library reads differently from two description files, record by record,
// so that a review sees the retuned values and not the reformatted lines.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "core/arguments.h"
#include "core/log_sink.h"
#include "core/read_file.h"
#include "core/record_diff.h"
#include "diff/changes_format.h"
#include "kel_vibrator_desc.h"

namespace vibdesc {
namespace {

// The exit status when a file cannot be read: 1 already means "they differ".
constexpr int kUnreadableStatus = 2;

}  // namespace

int RunDiff(int argc, char** argv) {
    CLI::App app(
            "Compares what the library reads from two description files: exit status 0 when the "
            "records are the same, 1 when they differ, 2 for wrong usage or an unreadable file.",
            "vibdesc diff");
    std::string oldFile;
    std::string newFile;
    app.add_option("OLD", oldFile, "the description file before the change")->required();
    app.add_option("NEW", newFile, "the description file after it")->required();
    std::string format = "text";
    app.add_option("--format", format, "text (default): a line per change; json: an array")
            ->check(CLI::IsMember({"text", "json"}));
    double tolerance = 0;
    AddToleranceOption(app, tolerance, "numbers");
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;

    // Only the comparison and this command's own messages are shown.
    SetLogLevel(LogLevel::kNone);
    bool unreadable = false;
    // The records before a stop are what the device reads, and they are compared.
    const auto readFile = [&unreadable](const std::string& file) {
        std::vector<KelVibratorDesc> records;
        const FileRead read = ReadDescriptionFile(file, records);
        SayReadTrouble("diff", file, read);
        if (read.failure != nullptr) unreadable = true;
        return records;
    };
    const std::vector<KelVibratorDesc> oldRecords = readFile(oldFile);
    const std::vector<KelVibratorDesc> newRecords = readFile(newFile);
    if (unreadable) return kUnreadableStatus;

    const std::vector<Change> changes = DiffRecords(oldRecords, newRecords, tolerance);
    const std::string out = format == "json" ? ChangesJson(changes) : ChangesText(changes);
    std::fputs(out.c_str(), stdout);
    return changes.empty() ? 0 : 1;
}

}  // namespace vibdesc
