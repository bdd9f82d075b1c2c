// lint's text format: "file:line:col: severity: message [check]", one line each, in colour for a
// terminal.
#include "lint/formats.h"

namespace vibdesc {

std::string TextFormat(const std::vector<FileReport>& files, bool colour) {
    const char* bold = colour ? "\033[1m" : "";
    const char* reset = colour ? "\033[m" : "";
    std::string out;
    for (const FileReport& file : files) {
        const std::string name = OneLine(file.name);
        for (const Diagnostic& d : file.diagnostics) {
            const char* kind = !colour                          ? ""
                               : d.severity == Severity::kError ? "\033[1;31m"
                                                                : "\033[1;35m";
            out += bold + name + ":" + std::to_string(d.where.line) + ":" +
                   std::to_string(d.where.column) + ":" + reset + " " + kind +
                   SeverityName(d.severity) + ":" + reset + " " + OneLine(d.message) + " [" + kind +
                   d.check + reset + "]\n";
        }
    }
    return out;
}

}  // namespace vibdesc
