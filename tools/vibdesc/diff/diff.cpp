// vibdesc diff: what the library reads differently from two description files, record by record,
// so that a review sees the retuned values and not the reformatted lines.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "core/arguments.h"
#include "core/log_sink.h"
#include "core/read_file.h"
#include "core/record_diff.h"
#include "core/standard_output.h"
#include "diff/changes_format.h"
#include "kel_vibrator_desc.h"

namespace vibdesc {
namespace {

// Whether the locale that the user chose is UTF-8, read from the variables that choose it, as
// setlocale would, without leaving the tool's "C" locale for numbers.
bool Utf8Locale() {
    const char* chosen = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            chosen = value;
            break;
        }
    }
    if (chosen == nullptr) return false;
    std::string lowered;
    for (const char* p = chosen; *p != '\0'; ++p) {
        if (*p != '-') lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    return lowered.find("utf8") != std::string::npos;
}

// The text with its arrows and deltas in ASCII, for a terminal that shows no UTF-8.
std::string Ascii(std::string text) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\xE2\x86\x92", "->"},
                                   std::pair<std::string, std::string>{"\xCE\x94", "delta"}}) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
            text.replace(at, from.size(), to);
            at += to.size();
        }
    }
    return text;
}

}  // namespace

int RunDiff(int argc, char** argv) {
    CLI::App app(
            "Compares what the library reads from two description files: exit status 0 when the "
            "records are the same, 1 when they differ, 2 for wrong usage, an unreadable file or "
            "an output that could not be written.",
            "vibdesc diff");
    std::string oldFile;
    std::string newFile;
    app.add_option("OLD", oldFile, "the description file before the change")->required();
    app.add_option("NEW", newFile, "the description file after it")->required();
    std::string format = "text";
    AddChoice<std::string>(app, "--format", format,
                           "text (default): a line per change; json: an array",
                           {{"text", "text"}, {"json", "json"}});
    double tolerance = 0;
    AddToleranceOption(app, tolerance,
                       "real numbers (LRA parameters, boundary lists, frequencies, samples, "
                       "LENGTH)");
    bool ignoreOrder = false;
    AddIgnoreOrderOption(app, ignoreOrder);
    app.footer(R"(With --format json, an array with an object per change: "path", "vibrator",
"occurrence", "change" (changed, added, removed or moved), "old" and "new" for a value,
"numbers" for a list, "oldIndex" and "newIndex" for a moved vibrator (its record's index in
each file, from 0), and "text", the line that the text format prints.

Exit status:
  0  the two files read the same
  1  they read differently
  2  wrong usage, a file that cannot be read or is not a well-formed description, or
     standard output that could not be written)");
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;

    // Only the comparison and this command's own messages are shown.
    SetLogLevel(LogLevel::kNone);
    bool unreadable = false;
    // The records before a stop are what the device reads, and they are compared.
    const auto readFile = [&unreadable](const std::string& file) {
        std::vector<KelVibratorDesc> records;
        const FileRead read = ReadDescriptionFile(file, records);
        SayReadTrouble("diff", DisplayName(file), read);
        if (!read.failure.empty()) unreadable = true;
        return records;
    };
    const std::vector<KelVibratorDesc> oldRecords = readFile(oldFile);
    const std::vector<KelVibratorDesc> newRecords = readFile(newFile);
    if (unreadable) return kUnreadableStatus;

    const std::vector<Change> changes = DiffRecords(
            oldRecords, newRecords, tolerance, ignoreOrder ? Order::kIgnored : Order::kCompared);
    // JSON is Unicode whatever the terminal; the text follows the locale.
    const std::string out = format == "json" ? ChangesJson(changes)
                            : Utf8Locale()   ? ChangesText(changes)
                                             : Ascii(ChangesText(changes));
    Print(out);
    return changes.empty() ? 0 : 1;
}

}  // namespace vibdesc
