// vibdesc fmt: each file in one layout that reads to exactly what the file read before, or,
// with --check, a unified diff towards it; with -i the file itself, replaced atomically.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "core/arguments.h"
#include "core/config.h"
#include "core/output.h"
#include "core/read_file.h"
#include "core/standard_output.h"
#include "core/text.h"
#include "fmt/format_file.h"
#include "fmt/line_diff.h"
#include "fmt/memory_text.h"
#include "lint/settings.h"
#include "lint/source.h"

namespace vibdesc {
namespace {

// A unified diff with three lines of context, as diff -u prints it, written as it is made.
void PrintUnifiedDiff(const std::string& name, const std::string& before,
                      const std::string& after) {
    // If the two header lines cannot be written, the hunks are not worked out either; RunFmt
    // notices the lost output after the file.
    if (!Print("--- " + name + "\n+++ " + name + " (formatted)\n")) return;
    WriteUnifiedHunks(before, after, Print);
}

}  // namespace

// Works in stages: the arguments are checked, then the style of every file is settled, and only
// then are the files handled one by one. Trouble with one file does not keep the next from being
// handled. Outcomes worth 1 go through std::max, so that they cannot lower an earlier 2.
int RunFmt(int argc, char** argv) {
    CLI::App app(
            "Prints each description file in one layout: one indentation step (4 spaces unless "
            "configured), a vibrator's attributes in the order of the attribute table with TYPE "
            "first (one per line past the width, 100 columns unless configured), number lists "
            "re-flowed to the width with \", \" between numbers, "
            "comments, processing instructions, the XML declaration and the document type as "
            "written, and every value as written. The new layout reads to exactly the same "
            "records and library log lines; an element whose reading depends on its layout is "
            "left as written, and named on stderr. A file that is not well-formed or not read "
            "to its end is refused and left untouched.",
            "vibdesc fmt");
    bool check = false;
    app.add_flag("--check", check,
                 "print a unified diff for each file that is not in the layout, and change "
                 "nothing");
    bool inPlace = false;
    app.add_flag("-i,--in-place", inPlace,
                 "rewrite each file that is not in the layout (a new file in its folder, with its "
                 "mode, renamed over it; a file with other hard links is written into, its old "
                 "text copied beside it until the new text is durable, so that every name of it "
                 "sees the new text)");
    bool verbose = false;
    app.add_flag("-v,--verbose", verbose,
                 "name the elements kept as written in every file, also in one already in the "
                 "layout (by default only where the file changes)");
    long width = kDefaultFmtWidth;
    // Kept so that its count can tell a width given on the command line from the default. An
    // explicit --width 100 must win over a configured 120, though 100 is also the value that
    // `width` starts with.
    const CLI::Option* widthOption =
            app.add_option("--width", width, "fill lines to N columns (20 to 1000; default 100)")
                    ->type_name("N")
                    ->check(CLI::Range(20L, 1000L));
    long indent = kDefaultFmtIndent;
    const CLI::Option* indentOption =
            app.add_option("--indent", indent, "indent each level by N spaces (1 to 16; default 4)")
                    ->type_name("N")
                    ->check(CLI::Range(1L, 16L));
    ConfigChoice configChoice;
    AddConfigOptions(app, configChoice);
    std::vector<std::string> files;
    app.add_option("FILE", files, "description files; '-' is standard input")->required();
    app.footer(
            "Configuration: each FILE's vibdesc.toml, the one in its folder or the nearest folder\n"
            "above (as for lint), sets the width and the indentation step under [fmt]: width = N,\n"
            "indent = N. --width and --indent replace them. A configuration with an unknown key\n"
            "or a wrong value is refused whole, and no file is touched.\n"
            "\n"
            "Exit status:\n"
            "  0  every file laid out (--check: every file in the layout)\n"
            "  1  a file refused (--check: or not in the layout)\n"
            "  2  wrong usage, a configuration that is refused, a file that cannot be read, or an\n"
            "     output that could not be written (standard output, or with -i the new file)");
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;
    // One promises to change nothing and the other rewrites, so the pair is refused before any
    // file is read.
    if (check && inPlace) {
        std::fprintf(stderr, "vibdesc fmt: --check and --in-place exclude each other\n");
        return kUsageStatus;
    }
    if (StdinNamedTwice(files, "fmt")) return kUsageStatus;
    // Looks through the whole list first, so that no file before the "-" has been rewritten when
    // the run is refused.
    if (inPlace) {
        for (const std::string& file : files) {
            if (file != "-") continue;
            std::fprintf(stderr, "vibdesc fmt: standard input cannot be rewritten in place\n");
            return kUsageStatus;
        }
    }

    // Every file's style before any file is touched: a configuration that is refused stops the
    // run, so that none is ever applied in part.
    ConfigFinder finder(configChoice, LintConfigWords());
    // Runs parallel to `files`: styles[i] belongs to files[i]. Each pass of the loop must
    // therefore add exactly one entry, even when the lookup gave errors.
    std::vector<LayoutStyle> styles;
    std::vector<std::string> refused;
    for (const std::string& path : files) {
        const ConfigLookup lookup = finder.For(path);
        for (const std::string& error : lookup.errors) {
            // Files that share a configuration bring the same errors, and each distinct one is
            // reported once.
            if (std::find(refused.begin(), refused.end(), error) == refused.end()) {
                refused.push_back(error);
            }
        }
        // Each of the two settings is chosen on its own: with only --indent given, the width still
        // comes from the file's configuration. The ranges checked on the options keep the casts
        // from meeting a negative number.
        styles.push_back({static_cast<std::size_t>(
                                  indentOption->count() != 0 ? indent : lookup.config.indent.value),
                          static_cast<std::size_t>(
                                  widthOption->count() != 0 ? width : lookup.config.width.value)});
    }
    // Every distinct error is printed before the run ends, so that all of them can be corrected in
    // one go.
    if (!refused.empty()) {
        for (const std::string& error : refused) {
            std::fprintf(stderr, "vibdesc fmt: %s\n", OneLine(error).c_str());
        }
        return kUsageStatus;
    }

    int status = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& path = files[i];
        const std::string name = DisplayName(path);
        const std::string unreadable = WhyUnreadable(path);
        // An empty string means that nothing speaks against reading the file.
        if (!unreadable.empty()) {
            SayFileTrouble("fmt", name, unreadable);
            status = kUnreadableStatus;
            continue;
        }
        ParsedFile file;
        std::string ioError;
        // Reading can still fail after the check above, and this is reported with its own reason
        // and the same status.
        if (!ParseDescriptionFile(path, file, ioError)) {
            std::fprintf(stderr, "vibdesc fmt: %s: cannot read: %s\n", name.c_str(),
                         ioError.c_str());
            status = kUnreadableStatus;
            continue;
        }
        // From here on only file.text is used from `file`: to tell whether anything changed, as
        // the old side of the diff and for rewriting in place.
        const Formatted formatted = FormatFileFreeingTree(file, styles[i]);
        // A refused file gives no output in any of the modes, neither text nor diff, and is not
        // written to.
        if (formatted.outcome != FmtOutcome::kFormatted) {
            std::fprintf(stderr, "vibdesc fmt: %s: %s; left untouched\n", name.c_str(),
                         formatted.why.c_str());
            status = std::max(status, 1);
            continue;
        }
        const std::string& text = formatted.layout.text;
        // The notes explain a change: a file already in the layout gets them only when asked, so
        // that a second run says nothing.
        const bool changes = text != file.text;
        for (const KeptAsWritten& kept : formatted.layout.kept) {
            // Neither condition depends on the note, so the first pass already decides for all of
            // them.
            if (!changes && !verbose) break;
            // Without a known position the message leaves out line and column.
            if (kept.where.offset == Location::kUnknown) {
                std::fprintf(stderr, "vibdesc fmt: %s: %s kept as written: %s\n", name.c_str(),
                             kept.what.c_str(), kept.why.c_str());
            } else {
                std::fprintf(stderr, "vibdesc fmt: %s:%ld:%ld: %s kept as written: %s\n",
                             name.c_str(), kept.where.line, kept.where.column, kept.what.c_str(),
                             kept.why.c_str());
            }
        }
        // Only a file that differs prints a diff and raises the status; one already in the layout
        // passes silently.
        if (check) {
            if (changes) {
                PrintUnifiedDiff(name, file.text, text);
                status = std::max(status, 1);
            }
        } else if (inPlace) {
            // Renaming a new file over one with other links would part them, the others keeping
            // the old text: such a file is written into, once its new text is proven.
            std::string error;
            // Only RewriteInPlace is handed this, as it writes into the file itself and may fail
            // partway. After a failed ReplaceFile it is still true, and the message says that the
            // file was left untouched.
            bool untouched = true;
            // A file already in the layout counts as done: nothing is written, and no error is
            // reported below.
            bool rewritten = !changes;
            if (changes && HasOtherLinks(path)) {
                rewritten = RewriteInPlace(path, file.text, text, error, untouched);
            } else if (changes) {
                rewritten = ReplaceFile(path, text, true, error);
            }
            if (!rewritten) {
                std::fprintf(stderr, "vibdesc fmt: %s: cannot rewrite: %s%s\n", name.c_str(),
                             error.c_str(), untouched ? "; left untouched" : "");
                status = kWriteFailedStatus;
            }
        } else {
            // Printed even when nothing changed, so that standard output holds the full text of
            // each file that was not refused, one after the other with nothing between them.
            Print(text);
        }
        // What the remaining files would print is lost too, so they are not read.
        if (OutputFailed()) break;
    }
    return status;
}

}  // namespace vibdesc
