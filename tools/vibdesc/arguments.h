// Command-line parsing shared by the subcommands, on CLI11. Each subcommand describes its options
// on a CLI::App and lets ParseArguments settle the outcome the same way for all of them, in the
// tool's own words.
#ifndef VIBDESC_ARGUMENTS_H
#define VIBDESC_ARGUMENTS_H

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vibdesc {

// The exit status for wrong usage, whatever CLI11's own code for the fault is.
inline constexpr int kUsageStatus = 2;

// Says on stderr, for the command that `app` describes ("vibdesc lint"), what was wrong with its
// command line, and how to learn more.
inline void SayUsageError(const CLI::App& app, std::string what) {
    // CLI11 starts some sentences with a capital ("The following ...", "--compare: At least");
    // a name ("FILE") stays as it is.
    const size_t colon = what.rfind("--", 0) == 0 ? what.find(": ") : std::string::npos;
    const size_t first = colon == std::string::npos ? 0 : colon + 2;
    if (what.size() > first + 1 && std::islower(static_cast<unsigned char>(what[first + 1])) != 0) {
        what[first] = static_cast<char>(std::tolower(static_cast<unsigned char>(what[first])));
    }
    std::fprintf(stderr, "%s: %s\nRun '%s --help' for more information.\n", app.get_name().c_str(),
                 what.c_str(), app.get_name().c_str());
}

// Parses a subcommand's arguments (argv[0] is the subcommand's name). Returns nothing when the
// command should run; otherwise the status to exit with at once: 0 after --help (printed to
// stdout), kUsageStatus after wrong usage (said on stderr). CLI11 reports both through
// exceptions; they end here.
inline std::optional<int> ParseArguments(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) return app.exit(error);
        SayUsageError(app, error.what());
        return kUsageStatus;
    }
    return std::nullopt;
}

// An option whose value is one of `choices`' names, spelt out (no number stands for one), which
// stores the name's value in `value`; another text is refused as "--format: 'xml' is not one of
// json, text". The help shows the names as "json|text".
template <typename Value>
CLI::Option* AddChoice(CLI::App& app, const std::string& flags, Value& value,
                       std::vector<std::pair<std::string, Value>> choices,
                       const std::string& help) {
    std::string names;
    std::string listed;
    for (const auto& choice : choices) {
        names += (names.empty() ? "" : "|") + choice.first;
        listed += (listed.empty() ? "" : ", ") + choice.first;
    }
    const auto store = [&value, choices](const std::string& text) {
        for (const auto& choice : choices) {
            if (choice.first == text) value = choice.second;
        }
    };
    const auto check = [choices, listed](std::string& text) -> std::string {
        for (const auto& choice : choices) {
            if (choice.first == text) return "";
        }
        return "'" + text + "' is not one of " + listed;
    };
    return app.add_option_function<std::string>(flags, store, help)
            ->check(CLI::Validator(check, ""))
            ->option_text(names);
}

}  // namespace vibdesc

#endif  // VIBDESC_ARGUMENTS_H
