// vibdesc lint: what the library would read from each file differently from what its author
// evidently meant, as compiler-style diagnostics, JSON, SARIF or GitHub workflow commands. The
// checks are in check_*.cpp, the formats in format_*.cpp.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "core/arguments.h"
#include "core/config.h"
#include "core/read_file.h"
#include "core/standard_output.h"
#include "lint/checks.h"
#include "lint/links.h"
#include "lint/output.h"
#include "lint/rules.h"
#include "lint/settings.h"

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

// --enable and --disable take check names, repeated or comma-separated. A name that is no check
// is refused with the checks it was evidently meant as, or, where it names a file, with the
// reason: the option took the file as its value.
bool AddChecks(const CLI::App& app, const char* option, const std::vector<std::string>& values,
               std::set<std::string>& checks) {
    std::vector<const char*> known;
    for (std::size_t i = 0; i < kCheckCount; ++i) known.push_back(kChecks[i].name);
    for (const std::string& value : values) {
        std::size_t begin = 0;
        for (;;) {
            const std::size_t comma = value.find(',', begin);
            const std::string name = value.substr(begin, comma - begin);
            if (FindCheck(name) == nullptr) {
                bool caseOnly = false;
                const std::vector<const char*> meant = MeantNames(name.c_str(), known, caseOnly);
                const bool file = ::access(name.c_str(), F_OK) == 0;
                SayUsageError(
                        app,
                        std::string(option) + ": no check is named '" + OneLine(name) + "'" +
                                (file ? ", and it is a file: " + std::string(option) +
                                                 " takes the check after it (" + option +
                                                 "=CHECK keeps the two apart)"
                                 : meant.empty() ? " ('vibdesc lint --list-checks' lists them)"
                                                 : "; did you mean " + Alternatives(meant) + "?"));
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

// --explain CHECK: what the check reports, why it matters to the device, how to fix it, and
// where README says the same, when a README is there.
std::string Explanation(const CheckInfo& check) {
    const CheckExplanation& explanation = ExplanationOf(CheckIndex(check.name));
    const std::string more = ExplanationUri(check.name);
    return std::string(check.name) + " (" + SeverityName(check.severity) +
           "): " + check.description + "\n\nWhy it matters: " + explanation.why +
           "\nHow to fix it: " + explanation.fix + "\n" +
           (more.empty() ? "" : "\nMore: " + more + "\n");
}

// Lint's usage line, with FILE... required as it is.
class RequiredFilesFormatter : public CLI::Formatter {
  public:
    std::string make_usage(const CLI::App* /*app*/, std::string name) const override {
        return "Usage: " + name + " [OPTIONS] FILE...\n";
    }
};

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
    const CLI::Option* formatOption =
            AddChoice<LintFormat>(app, "--format", format,
                                  "text (default): file:line:col: severity: message [check]; "
                                  "json: an array of diagnostic objects; sarif: SARIF 2.1.0; "
                                  "github: GitHub Actions workflow commands",
                                  LintFormats());
    Colour colour = Colour::kAuto;
    AddChoice<Colour>(
            app, "--color", colour,
            "colour text output: auto (default: on a terminal, unless NO_COLOR is set "
            "and not empty or TERM is dumb), always or never",
            {{"auto", Colour::kAuto}, {"always", Colour::kAlways}, {"never", Colour::kNever}});
    std::vector<std::string> enable;
    const CLI::Option* enableOption =
            app.add_option("--enable", enable,
                           "report only these checks (repeatable, or comma-separated)")
                    ->type_name("CHECK")
                    ->type_size(1)
                    ->allow_extra_args(false);
    std::vector<std::string> disable;
    const CLI::Option* disableOption = app.add_option("--disable", disable,
                                                      "do not report these checks (repeatable, or "
                                                      "comma-separated)")
                                               ->type_name("CHECK")
                                               ->type_size(1)
                                               ->allow_extra_args(false);
    Severity minimum = Severity::kWarning;
    const CLI::Option* minimumOption = AddChoice<Severity>(
            app, "--min-severity", minimum,
            "report only diagnostics of this severity or above: warning (default) or error",
            SeverityWords());
    bool showSource = false;
    app.add_flag("--show-source", showSource,
                 "text: show each diagnostic's line of the file with a caret under its column");
    std::string explain;
    app.add_option("--explain", explain,
                   "print what CHECK reports, why it matters to the device and how to fix it, "
                   "then exit")
            ->type_name("CHECK");
    bool listChecks = false;
    app.add_flag("--list-checks", listChecks,
                 "print every check: its name, its severity and what it reports, then exit");
    bool device = false;
    app.add_flag("--device", device,
                 "the files are those of one device, which the batch entry reads together: a "
                 "TYPE may not repeat across them (within a file it never may)");
    ConfigChoice configChoice;
    AddConfigOptions(app, configChoice);
    bool showSettings = false;
    app.add_flag("--show-settings", showSettings,
                 "print every setting that applies to FILE, and where each came from (the "
                 "default, a line of a vibdesc.toml, the command line), then exit");
    std::vector<std::string> files;
    app.add_option("FILE", files,
                   "description files, checked in order, each once however often it is named; "
                   "'-' is standard input");
    // FILE is required, but said so only after --enable and --disable are looked at: a file
    // that one of them took as its check is the likelier fault.
    app.formatter(std::make_shared<RequiredFilesFormatter>());
    app.footer(
            "A file turns checks off with a comment where the library reads nothing, before the\n"
            "root element or between vibrator elements; a reason may follow a lone '-'.\n"
            "\n"
            "  <!-- vibdesc-lint: disable=CHECK,... - reason -->  the next vibrator element\n"
            "\n"
            "  <!-- vibdesc-lint: disable-file=CHECK,... -->  the whole file\n"
            "\n"
            "Configuration: each FILE's vibdesc.toml, the one in its folder or the nearest folder\n"
            "above (--config names one for every FILE, --no-config reads none), sets under [lint]\n"
            "enable, disable, min-severity and format as the options do, exclude (patterns of\n"
            "files left out), severity (a check's own: trailing-text = \"error\") and devices\n"
            "(name = [patterns]: the files of one device, read together as --device reads them).\n"
            "An option given on the command line replaces the setting of its name. A\n"
            "configuration with an unknown key or a wrong value is refused whole.\n"
            "\nChecks:\n" +
            CheckLines("  ") +
            "\nExit status:\n"
            "  0  no error (and, with --werror, no warning)\n"
            "  1  an error, or a warning with --werror\n"
            "  2  wrong usage, a configuration that is refused, a file that cannot be read, or\n"
            "     standard output that could not be written\n"
            "\nEnvironment:\n"
            "  NO_COLOR  set and not empty: no colour with --color=auto, even on a terminal\n"
            "            (auto never colours when stdout is not a terminal or TERM is dumb)");
    // --list-checks and --explain need no FILE, which every other use of lint does.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--list-checks") == 0) listChecks = true;
        const bool explainNext = std::strcmp(argv[i], "--explain") == 0 && i + 1 < argc;
        if (explainNext || std::strncmp(argv[i], "--explain=", 10) == 0) {
            std::set<std::string> named;
            const std::vector<std::string> value = {explainNext ? argv[i + 1] : argv[i] + 10};
            if (!AddChecks(app, "--explain", value, named)) return kUsageStatus;
            for (const std::string& name : named) {
                Print(Explanation(*FindCheck(name)));
            }
            return 0;
        }
    }
    if (listChecks) {
        Print(CheckLines(""));
        return 0;
    }
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;
    std::set<std::string> enabled;
    std::set<std::string> disabled;
    if (!AddChecks(app, "--enable", enable, enabled) ||
        !AddChecks(app, "--disable", disable, disabled)) {
        return kUsageStatus;
    }
    if (files.empty()) {
        SayUsageError(app, "FILE is required");
        return kUsageStatus;
    }
    if (showSettings && files.size() != 1) {
        SayUsageError(app, "--show-settings takes one FILE");
        return kUsageStatus;
    }
    if (StdinNamedTwice(files, "lint")) return kUsageStatus;

    // Every file's settings before any file is linted: a configuration that is refused stops the
    // run, so that none is ever applied in part.
    const Origin commandLine{"", 0, true};
    ConfigFinder finder(configChoice, LintConfigWords());
    std::vector<Config> configs;
    std::vector<std::string> refused;
    for (const std::string& file : files) {
        ConfigLookup lookup = finder.For(file);
        for (const std::string& error : lookup.errors) {
            if (std::find(refused.begin(), refused.end(), error) == refused.end()) {
                refused.push_back(error);
            }
        }
        Config& config = configs.emplace_back(std::move(lookup.config));
        if (enableOption->count() != 0) {
            config.enable = {{enabled.begin(), enabled.end()}, commandLine};
        }
        if (disableOption->count() != 0) {
            config.disable = {{disabled.begin(), disabled.end()}, commandLine};
        }
        if (minimumOption->count() != 0) config.minSeverity = {SeverityName(minimum), commandLine};
        for (const auto& [word, value] : LintFormats()) {
            if (formatOption->count() != 0 && value == format) config.format = {word, commandLine};
        }
    }
    if (showSettings && refused.empty()) {
        Print(ShowSettings(configs[0], files[0]));
        return 0;
    }
    std::vector<std::string> groups(files.size());
    for (std::size_t i = 0; i < files.size() && refused.empty(); ++i) {
        std::string error;
        if (ExcludedBy(configs[i], files[i]).empty() &&
            !DeviceGroupOf(configs[i], files[i], groups[i], error)) {
            refused.push_back(DisplayName(files[i]) + ": " + error);
        }
    }
    // The format is the whole output's: the configurations that set it must agree.
    const Config* formatFrom = nullptr;
    for (std::size_t i = 0; i < files.size() && refused.empty() && formatOption->count() == 0;
         ++i) {
        const Setting<std::string>& chosen = configs[i].format;
        if (chosen.from.file.empty()) continue;
        if (formatFrom == nullptr) {
            formatFrom = &configs[i];
            format = FormatNamed(chosen.value);
        } else if (chosen.value != formatFrom->format.value) {
            refused.push_back("the configurations ask for two formats, \"" +
                              formatFrom->format.value + "\" (" + Said(formatFrom->format.from) +
                              ") and \"" + chosen.value + "\" (" + Said(chosen.from) +
                              "): --format chooses one");
        }
    }
    if (!refused.empty()) {
        for (const std::string& error : refused) {
            std::fprintf(stderr, "vibdesc lint: %s\n", OneLine(error).c_str());
        }
        return kUsageStatus;
    }

    bool unreadable = false;
    bool failed = false;
    LintRun run;
    std::map<std::string, LintRun> groupRuns;  // by configuration and group
    std::vector<FileReport> reports;
    std::vector<FileId> seen;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        if (!ExcludedBy(configs[i], file).empty()) continue;
        // A file named twice, by any of its names, is one file: its TYPEs are not duplicates.
        const std::optional<FileId> id = IdentityOf(file);
        if (id && std::find(seen.begin(), seen.end(), *id) != seen.end()) continue;
        if (id) seen.push_back(*id);
        FileReport report;
        report.name = DisplayName(file);
        std::vector<Diagnostic> diagnostics;
        LintRun* shared = device              ? &run
                          : groups[i].empty() ? nullptr
                                              : &groupRuns[configs[i].path + '\n' + groups[i]];
        if (!LintFile(file, diagnostics, report.ioError, shared,
                      showSource ? &report.text : nullptr)) {
            SayFileTrouble("lint", report.name, report.ioError);
            report.read = false;
            unreadable = true;
        }
        const DiagnosticFilter filter = FilterOf(configs[i]);
        for (Diagnostic& d : diagnostics) {
            // A file that the library cannot read to its end fails, shown or not.
            if (FindCheck(d.check)->breaksReading) failed = true;
            if (!Configure(filter, d) || d.suppressed) continue;
            if (d.severity == Severity::kError || werror) failed = true;
            report.diagnostics.push_back(std::move(d));
        }
        reports.push_back(std::move(report));
    }
    const std::string out = FormatDiagnostics(
            reports, format, format == LintFormat::kText && UseColour(colour), showSource);
    const bool written = Print(out) && FlushOutput();
    // The sum, as compilers end, where a person reads text; a clean run says nothing, and a run
    // whose diagnostics were lost sums up none.
    if (format == LintFormat::kText && !out.empty() && written) {
        std::fputs(CountLine(reports).c_str(), stderr);
    }
    if (unreadable) return kUnreadableStatus;
    return failed ? 1 : 0;
}

}  // namespace vibdesc
