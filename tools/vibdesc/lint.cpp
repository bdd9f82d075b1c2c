// vibdesc lint: what the library would read from each file differently from what its author
// evidently meant, as compiler-style diagnostics or JSON. The checks are in lint_checks.cpp.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "lint_check_list.h"
#include "lint_checks.h"

namespace vibdesc {
namespace {

enum class Format { kText, kJson };

const char* SeverityName(Severity severity) {
    return severity == Severity::kError ? "error" : "warning";
}

// Colour as compilers use it, and only for a person at a terminal: never into a pipe or file,
// never when NO_COLOR is set (whatever its value), never on a terminal that says it is dumb.
bool UseColour() {
    if (isatty(STDOUT_FILENO) == 0 || std::getenv("NO_COLOR") != nullptr) return false;
    const char* term = std::getenv("TERM");
    return term == nullptr || std::strcmp(term, "dumb") != 0;
}

// file:line:col: error: message [check]
void PrintText(const std::string& file, const Diagnostic& d, bool colour) {
    const char* bold = colour ? "\033[1m" : "";
    const char* reset = colour ? "\033[m" : "";
    const char* kind = !colour ? "" : d.severity == Severity::kError ? "\033[1;31m" : "\033[1;35m";
    std::printf("%s%s:%ld:%ld:%s %s%s:%s %s [%s%s%s]\n", bold, file.c_str(), d.where.line,
                d.where.column, reset, kind, SeverityName(d.severity), reset, d.message.c_str(),
                kind, d.check.c_str(), reset);
}

nlohmann::ordered_json JsonOf(const std::string& file, const Diagnostic& d) {
    return {{"file", file},
            {"line", d.where.line},
            {"column", d.where.column},
            {"severity", SeverityName(d.severity)},
            {"message", d.message},
            {"check", d.check}};
}

}  // namespace

int RunLint(int argc, char** argv) {
    CLI::App app(
            "Reports what the library would read from each description file differently "
            "from what it evidently means.",
            "vibdesc lint");
    bool werror = false;
    app.add_flag("--werror", werror, "exit with 1 on warnings too");
    Format format = Format::kText;
    app.add_option("--format", format,
                   "text (default): file:line:col: severity: message [check]; json: an array of "
                   "diagnostic objects")
            ->transform(CLI::CheckedTransformer(std::map<std::string, Format>{
                    {"text", Format::kText}, {"json", Format::kJson}}))
            ->option_text("text|json");
    std::vector<std::string> files;
    app.add_option("FILE", files, "description files, checked in order")->required();
    app.footer("Checks:\n" + CheckListText() +
               "\nExit status:\n"
               "  0  no error (and, with --werror, no warning)\n"
               "  1  an error, or a warning with --werror\n"
               "  2  wrong usage, or a file that cannot be read\n"
               "\nEnvironment:\n"
               "  NO_COLOR  when set, no colour even on a terminal (colour is never used when\n"
               "            stdout is not a terminal, or when TERM is dumb)");
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;

    const bool colour = format == Format::kText && UseColour();
    bool unreadable = false;
    bool failed = false;
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const std::string& file : files) {
        std::vector<Diagnostic> diagnostics;
        std::string ioError;
        if (!LintFile(file, diagnostics, ioError)) {
            std::fflush(stdout);
            std::fprintf(stderr, "vibdesc lint: %s: cannot read: %s\n", file.c_str(),
                         ioError.c_str());
            unreadable = true;
            continue;
        }
        for (const Diagnostic& d : diagnostics) {
            if (d.severity == Severity::kError || werror) failed = true;
            if (format == Format::kJson) {
                all.push_back(JsonOf(file, d));
            } else {
                PrintText(file, d, colour);
            }
        }
    }
    if (format == Format::kJson) {
        // Bytes that are not UTF-8 (in a file name, say) become U+FFFD rather than an exception.
        std::puts(
                all.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    }
    std::fflush(stdout);
    if (unreadable) return kUsageStatus;
    return failed ? 1 : 0;
}

}  // namespace vibdesc
