// vibdesc lint: what the library would read from each file differently from what its author
// evidently meant, as compiler-style diagnostics, JSON, SARIF or GitHub workflow commands. The
// checks are in check_*.cpp, the formats in format_*.cpp.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "core/arguments.h"
#include "core/read_file.h"
#include "lint/checks.h"
#include "lint/output.h"

namespace vibdesc {
namespace {

enum class Colour { kAuto, kAlways, kNever };

// Colour as compilers use it: --color=always and never decide; auto gives colour only to a
// person at a terminal, never when NO_COLOR is set to anything but "", never on a dumb terminal.
bool UseColour(Colour choice) {
    if (choice != Colour::kAuto) return choice == Colour::kAlways;
    const char* noColour = std::getenv("NO_COLOR");
    if (isatty(STDOUT_FILENO) == 0 || (noColour != nullptr && noColour[0] != '\0')) return false;
    const char* term = std::getenv("TERM");
    return term == nullptr || std::strcmp(term, "dumb") != 0;
}

// --enable and --disable take check names, repeated or comma-separated.
bool AddChecks(const std::vector<std::string>& values, std::set<std::string>& checks) {
    for (const std::string& value : values) {
        std::size_t begin = 0;
        for (;;) {
            const std::size_t comma = value.find(',', begin);
            const std::string name = value.substr(begin, comma - begin);
            if (FindCheck(name) == nullptr) {
                std::fprintf(stderr,
                             "vibdesc lint: no check is named '%s' ('vibdesc lint --list-checks' "
                             "lists them)\n",
                             name.c_str());
                return false;
            }
            checks.insert(name);
            if (comma == std::string::npos) break;
            begin = comma + 1;
        }
    }
    return true;
}

// Every check on a line of its own: name, severity, what it reports. --list-checks prints them as
// they are; --help, and the manual page made from it, indents them.
std::string CheckLines(const char* indent) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < kCheckCount; ++i) {
        width = std::max(width, std::strlen(kChecks[i].name));
    }
    std::string text;
    for (std::size_t i = 0; i < kCheckCount; ++i) {
        const std::string name = kChecks[i].name;
        const std::string severity = SeverityName(kChecks[i].severity);
        text += indent + name + std::string(width - name.size() + 2, ' ') + severity +
                std::string(9 - severity.size(), ' ') + kChecks[i].description + "\n";
    }
    return text;
}

}  // namespace

int RunLint(int argc, char** argv) {
    CLI::App app(
            "Reports what the library would read from each description file differently "
            "from what it evidently means. Exit status: 0 clean (or warnings only), 1 an error "
            "(or a warning with --werror), 2 wrong usage or an unreadable file.",
            "vibdesc lint");
    bool werror = false;
    app.add_flag("--werror", werror, "exit with 1 on warnings too");
    LintFormat format = LintFormat::kText;
    AddChoice<LintFormat>(app, "--format", format,
                          "text (default): file:line:col: severity: message [check]; json: an "
                          "array of diagnostic objects; sarif: SARIF 2.1.0; github: GitHub "
                          "Actions workflow commands",
                          {{"text", LintFormat::kText},
                           {"json", LintFormat::kJson},
                           {"sarif", LintFormat::kSarif},
                           {"github", LintFormat::kGithub}});
    Colour colour = Colour::kAuto;
    AddChoice<Colour>(
            app, "--color", colour,
            "colour text output: auto (default: on a terminal, unless NO_COLOR is set "
            "and not empty or TERM is dumb), always or never",
            {{"auto", Colour::kAuto}, {"always", Colour::kAlways}, {"never", Colour::kNever}});
    std::vector<std::string> enable;
    app.add_option("--enable", enable, "report only these checks (repeatable, or comma-separated)")
            ->type_name("CHECK")
            ->type_size(1)
            ->allow_extra_args(false);
    std::vector<std::string> disable;
    app.add_option("--disable", disable,
                   "do not report these checks (repeatable, or "
                   "comma-separated)")
            ->type_name("CHECK")
            ->type_size(1)
            ->allow_extra_args(false);
    Severity minimum = Severity::kWarning;
    AddChoice<Severity>(app, "--min-severity", minimum,
                        "report only diagnostics of this severity or above: warning (default) or "
                        "error",
                        {{"warning", Severity::kWarning}, {"error", Severity::kError}});
    bool listChecks = false;
    app.add_flag("--list-checks", listChecks,
                 "print every check: its name, its severity and what it reports, then exit");
    std::vector<std::string> files;
    app.add_option("FILE", files,
                   "description files, checked in order, as the files of one device: a TYPE "
                   "may not repeat across them; '-' is standard input");
    app.footer(
            "A file turns checks off with a comment where the library reads nothing, before the\n"
            "root element or between vibrator elements:\n"
            "  <!-- vibdesc-lint: disable=CHECK,... -->       for the next vibrator element\n"
            "  <!-- vibdesc-lint: disable-file=CHECK,... -->  for the whole file\n"
            "\nChecks:\n" +
            CheckLines("  ") +
            "\nExit status:\n"
            "  0  no error (and, with --werror, no warning)\n"
            "  1  an error, or a warning with --werror\n"
            "  2  wrong usage, or a file that cannot be read\n"
            "\nEnvironment:\n"
            "  NO_COLOR  set and not empty: no colour with --color=auto, even on a terminal\n"
            "            (auto never colours when stdout is not a terminal or TERM is dumb)");
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;
    if (listChecks) {
        std::fputs(CheckLines("").c_str(), stdout);
        return 0;
    }
    if (files.empty()) {
        std::fprintf(stderr,
                     "vibdesc lint: FILE is required\nRun with --help for more "
                     "information.\n");
        return kUsageStatus;
    }
    if (StdinNamedTwice(files, "lint")) return kUsageStatus;
    std::set<std::string> enabled;
    std::set<std::string> disabled;
    if (!AddChecks(enable, enabled) || !AddChecks(disable, disabled)) return kUsageStatus;
    const auto shown = [&](const Diagnostic& d) {
        return d.severity >= minimum && (enabled.empty() || enabled.count(d.check) != 0) &&
               disabled.count(d.check) == 0;
    };

    bool unreadable = false;
    bool failed = false;
    LintRun run;
    std::vector<FileReport> reports;
    for (const std::string& file : files) {
        FileReport report;
        report.name = DisplayName(file);
        std::vector<Diagnostic> diagnostics;
        if (!LintFile(file, diagnostics, report.ioError, &run)) {
            SayFileTrouble("lint", report.name, "cannot read: " + report.ioError);
            report.read = false;
            unreadable = true;
        }
        for (Diagnostic& d : diagnostics) {
            if (!shown(d)) continue;
            if (d.severity == Severity::kError || werror) failed = true;
            report.diagnostics.push_back(std::move(d));
        }
        reports.push_back(std::move(report));
    }
    const std::string out =
            FormatDiagnostics(reports, format, format == LintFormat::kText && UseColour(colour));
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    if (unreadable) return kUsageStatus;
    return failed ? 1 : 0;
}

}  // namespace vibdesc
