// vibdesc view: the records that the library reads from a file, or from two files compared as
// diff compares them, as one self-contained HTML page in which every wave can be zoomed down to
// its single samples, each read off with its index, value and time; or that page served on
// 127.0.0.1 and made again whenever a file changes (--serve).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "core/arguments.h"
#include "core/log_sink.h"
#include "core/output.h"
#include "core/read_file.h"
#include "core/record_diff.h"
#include "core/standard_output.h"
#include "kel_vibrator_desc.h"
#include "view/page.h"
#include "view/page_data.h"
#include "view/serve.h"

namespace vibdesc {
namespace {

// The files read now, as the page shows them.
struct Readings {
    // One list per file, in the order of the command line. The entries of `pages` point into these
    // lists, so the outer vector must not grow or be copied away from them once `pages` is filled;
    // moving the whole struct keeps the addresses.
    std::vector<std::vector<KelVibratorDesc>> descs;
    std::vector<FileRead> reads;
    std::vector<PageReading> pages;
};

// Reads each file once and pairs index i of the three vectors with `files[i]`. A failed reading
// still gets its page entry, with `failure` set and `descs` pointing to its list, so that a served
// page can say what went wrong.
Readings ReadAll(const std::vector<std::string>& files) {
    Readings readings;
    // Sized before the loops: adding lists one by one could reallocate the vector and move the
    // elements whose addresses are taken below.
    readings.descs.resize(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        readings.reads.push_back(ReadDescriptionFile(files[i], readings.descs[i]));
    }
    for (size_t i = 0; i < files.size(); ++i) {
        PageReading page;
        page.name = DisplayName(files[i]);
        page.descs = &readings.descs[i];
        page.failure = readings.reads[i].failure;
        page.stopped = readings.reads[i].stopped;
        readings.pages.push_back(page);
    }
    return readings;
}

// Needs at least one name. Two files give "old.xml → new.xml" (the escaped bytes are the arrow in
// UTF-8), one gives its name alone.
std::string Title(const std::vector<std::string>& files) {
    return files.size() == 2 ? DisplayName(files[0]) + " \xE2\x86\x92 " + DisplayName(files[1])
                             : DisplayName(files[0]);
}

// Reads the files afresh at each call, which is how a served page picks up an edit. The readings
// are local, so the JSON text has to be complete before this returns. A generation marks the page
// as a served one, and the last argument of ViewPageHtml follows from it.
std::string MakePage(const std::vector<std::string>& files,
                     const std::optional<PageComparison>& comparison,
                     std::optional<uint64_t> generation) {
    const Readings readings = ReadAll(files);
    return ViewPageHtml(Title(files), PageDataJson(readings.pages, comparison, generation),
                        generation.has_value());
}

}  // namespace

int RunView(int argc, char** argv) {
    CLI::App app(
            "Writes what the library reads from a description file as one self-contained HTML "
            "page: a card per vibrator with its header, LRA and BOUNDARY tables and every wave "
            "of every strength slot, which zoom down to single samples and read off each "
            "sample's index, value and time. With OLD NEW, both readings overlaid, the samples "
            "that differ marked as diff finds them, and the list of diff's changes.",
            "vibdesc view");
    std::vector<std::string> files;
    app.add_option("FILE", files,
                   "the description file ('-' is standard input), or OLD NEW to compare two")
            ->required()
            ->expected(1, 2);
    std::string output;
    app.add_option("-o,--output", output,
                   "the page to write; '-' for stdout (default: FILE, or NEW, with .html, or "
                   ".compare.html for two files; stdout where that is not a regular file, as "
                   "'-')")
            ->type_name("PAGE");
    bool overwrite = false;
    app.add_flag("--overwrite", overwrite,
                 "replace an existing file that vibdesc did not write (never FILE, OLD or NEW)");
    bool serve = false;
    app.add_flag("--serve", serve,
                 "serve the page on 127.0.0.1 instead (a port of the system's choosing, printed "
                 "as a URL) and reload it in the browser whenever a file changes; Ctrl-C ends it");
    double tolerance = 0;
    // The option is kept because the value cannot tell whether it was given: `--tolerance 0`
    // leaves the same 0 as no option at all.
    const CLI::Option* toleranceOption =
            AddToleranceOption(app, tolerance, "with OLD NEW: samples and other real numbers");
    bool ignoreOrder = false;
    const CLI::Option* ignoreOrderOption = AddIgnoreOrderOption(app, ignoreOrder);
    app.footer(
            "The page loads nothing from anywhere and works offline. In it: +/- or the wheel\n"
            "zoom, a drag pans (Shift and a drag zooms into the range), arrows pan, Shift and\n"
            "an arrow moves the cursor by a sample, 0 resets; the address #TYPE/SLOT/WAVE\n"
            "(#LRA_MAIN/Fs48/2) opens the page at one wave.\n"
            "\nExit status:\n"
            "  0  the files were read to their end and the page written (--serve: ended by\n"
            "     Ctrl-C)\n"
            "  1  a file is not well-formed XML or has no root element, its reading stopped at a\n"
            "     vibrator element without TYPE (the page still shows the vibrators before it,\n"
            "     with a banner), or the page would replace a file that vibdesc did not write\n"
            "  2  wrong usage, a file that cannot be read (no such file, a directory, no\n"
            "     permission, empty, binary), a page that could not be written (none is left in\n"
            "     part), or a server that could not start\n");
    // A status here ends the command. Past this point `files` holds one or two names, which the
    // indexing in Title and the call of `files.back()` rely on.
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;
    if (files.size() < 2 && (toleranceOption->count() > 0 || ignoreOrderOption->count() > 0)) {
        SayUsageError(app, "--tolerance and --ignore-order compare two readings: name OLD NEW");
        return kUsageStatus;
    }
    if (StdinNamedTwice(files, "view")) return kUsageStatus;
    if (serve) {
        if (!output.empty()) {
            SayUsageError(app, "--serve writes no file: leave out -o");
            return kUsageStatus;
        }
        // Either of two files may be the '-', so both are looked at, before anything is read.
        for (const std::string& file : files) {
            if (file == "-") {
                SayUsageError(app,
                              "--serve reads its files again when they change: standard "
                              "input cannot be read twice");
                return kUsageStatus;
            }
        }
    }
    // Stays empty for a single file. With two, the order of the arguments decides the roles: the
    // first is old, the second new.
    std::optional<PageComparison> comparison;
    if (files.size() == 2) {
        comparison = PageComparison{tolerance, ignoreOrder ? Order::kIgnored : Order::kCompared};
    }
    // The page and this command's own messages say what went wrong; the library's lines would
    // only be noise here ('vibdesc dump --log-level' shows them).
    SetLogLevel(LogLevel::kNone);

    if (serve) {
        // A vibdesc without the server says so before anything else, whatever the files.
        if (!kServeBuiltIn) return ServePage(files, {});
        // A file that cannot be read at all is refused at once; one that is not well-formed
        // is served, its page saying so, as it is likely being edited.
        for (const std::string& file : files) {
            // An empty answer means that the file can be read. This is asked only before serving
            // starts; a reading that fails later shows up in the page through `failure`.
            const std::string why = WhyUnreadable(file);
            if (!why.empty()) {
                SayFileTrouble("view", DisplayName(file), why);
                return kUnreadableStatus;
            }
        }
        // Capturing the locals by reference holds because ServePage calls this on its own thread
        // and returns only when serving has ended.
        return ServePage(files, [&files, &comparison](uint64_t generation) {
            return MakePage(files, comparison, generation);
        });
    }

    // Read once: the checks, the page and the closing messages all use this same reading, so they
    // agree even if a file changes meanwhile.
    const Readings readings = ReadAll(files);
    // The first file that failed ends the command before an output is chosen, so an existing page
    // stays as it was. Text cut off as in `<vibrators><v TYPE="A">` gives 1, a file that does not
    // exist kUnreadableStatus.
    for (size_t i = 0; i < files.size(); ++i) {
        const FileRead& read = readings.reads[i];
        if (!read.failure.empty()) {
            SayReadTrouble("view", DisplayName(files[i]), read);
            return read.unreadable ? kUnreadableStatus : 1;
        }
    }
    // The last name is FILE or NEW: device.xml alone leads to device.html beside it, and as the
    // second of two files to device.compare.html.
    if (output.empty())
        output = OutputBeside(files.back(), files.size() == 2 ? ".compare.html" : ".html");
    // The guard knows the inputs as well as the flag, as `--overwrite` does not permit writing
    // over a file that is being read.
    const OutputGuard guard = GuardFor(files, overwrite);
    if (!MayWrite("view", guard, output, false, "page")) return 1;
    // No generation and `false`: a written page has no server to ask about changes.
    const std::string page = ViewPageHtml(
            Title(files), PageDataJson(readings.pages, comparison, std::nullopt), false);
    if (!WriteOutput("view", output, page)) return kWriteFailedStatus;
    // A stopped reading is not a failure: its page is written first, with the vibrators before the
    // stop, and only then is the trouble said and the status set to 1. The loop goes on after the
    // first, so that with two files both are reported. If the write fails, its own status is
    // returned instead.
    int status = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (readings.reads[i].stopped) {
            SayReadTrouble("view", DisplayName(files[i]), readings.reads[i]);
            status = 1;
        }
    }
    return status;
}

}  // namespace vibdesc
