/*
 * Lets CLI11 parse a command's arguments but settles the outcome and its wording here. The
 * validators return an empty text for a good value and a sentence for a bad one, as CLI11 expects;
 * a sentence makes app.parse throw, and ParseArguments turns the exception into SayUsageError's
 * message and status 2. The Add functions bind options to the caller's variables by reference, so
 * those must outlive the parse.
 */
#include "core/arguments.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/standard_output.h"

namespace vibdesc {

void SayUsageError(const CLI::App& app, std::string what) {
    // CLI11 starts some sentences with a capital ("The following ...", "--compare: At least");
    // a name ("FILE") stays as it is.
    const size_t colon = what.rfind("--", 0) == 0 ? what.find(": ") : std::string::npos;
    // In "--compare: At least" the colon is at 9, so the sentence begins at 11; with no option in
    // front it begins at 0.
    const size_t first = colon == std::string::npos ? 0 : colon + 2;
    // A lower-case second letter tells a word ("The") from a name ("FILE"); the size test keeps
    // that index inside the text.
    if (what.size() > first + 1 && std::islower(static_cast<unsigned char>(what[first + 1])) != 0) {
        what[first] = static_cast<char>(std::tolower(static_cast<unsigned char>(what[first])));
    }
    std::fprintf(stderr, "%s: %s\nRun '%s --help' for more information.\n", app.get_name().c_str(),
                 what.c_str(), app.get_name().c_str());
}

std::optional<int> ParseArguments(CLI::App& app, int argc, char** argv) {
    // A positional's help says what it is; CLI11's "TEXT" and "REQUIRED" say nothing more (the
    // usage line shows what is required).
    app.get_formatter()->label("REQUIRED", "");
    for (CLI::Option* option : app.get_options()) {
        if (option->get_positional()) option->type_name("");
    }
    // --help wins wherever it stands, also behind an option that wants values
    // ("plot --compare --help").
    for (int i = 1; i < argc; ++i) {
        // Behind "--" an argument is a positional, so a file named "--help" can still be given.
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            Print(app.help());
            return 0;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 also throws for requests that are no fault, with exit code 0; app.exit prints
        // their text and returns that code.
        if (error.get_exit_code() == 0) return app.exit(error);
        SayUsageError(app, error.what());
        return kUsageStatus;
    }
    return std::nullopt;
}

std::string ChoiceTrouble(const std::string& text, const std::vector<std::string>& words) {
    std::string listed;
    for (const std::string& word : words) {
        if (word == text) return "";
        listed += (listed.empty() ? "" : ", ") + word;
    }
    return "'" + text + "' is not one of " + listed;
}

std::string ToleranceTrouble(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // On an empty text strtod leaves `end` at the terminator, just as after a full match, hence
    // the separate test. "0.5x" stops at the x, and "nan" and "1e999" (infinity) fail isfinite.
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0) {
        return "'" + text + "' is not a finite number of at least 0";
    }
    return "";
}

CLI::Option* AddToleranceOption(CLI::App& app, double& tolerance, const std::string& what) {
    return app
            .add_option("--tolerance", tolerance,
                        what + " that differ by at most ABS count as equal (default 0); "
                               "integers, flags and texts always compare exactly")
            ->type_name("ABS")
            ->check(CLI::Validator(ToleranceTrouble, ""));
}

CLI::Option* AddIgnoreOrderOption(CLI::App& app, bool& ignoreOrder) {
    return app.add_flag("--ignore-order", ignoreOrder,
                        "compare the vibrators as a set: one that moved to another place in its "
                        "file is no change (by default it is one, since the library's caller "
                        "gets the records in file order)");
}

void AddConfigOptions(CLI::App& app, ConfigChoice& choice) {
    CLI::Option* file = app.add_option("--config", choice.file,
                                       "take the settings from FILE, for every file (by default "
                                       "each file's vibdesc.toml: the one in its folder or the "
                                       "nearest folder above)")
                                ->type_name("FILE");
    CLI::Option* none = app.add_flag("--no-config", choice.none,
                                     "read no vibdesc.toml: every setting is its default or the "
                                     "command line's");
    // CLI11 records an exclusion on both options, so one call covers either order.
    file->excludes(none);
}

}  // namespace vibdesc
