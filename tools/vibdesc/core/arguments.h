// Command-line parsing shared by the commands, on CLI11. Each command describes its options on a
// CLI::App and lets ParseArguments settle the outcome the same way for all of them, in the tool's
// own words.
#ifndef VIBDESC_CORE_ARGUMENTS_H
#define VIBDESC_CORE_ARGUMENTS_H

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/config.h"

namespace vibdesc {

// The exit status for wrong usage, whatever CLI11's own code for the fault is.
inline constexpr int kUsageStatus = 2;

// Says on stderr, for the command that `app` describes ("vibdesc lint"), what was wrong with its
// command line ("vibdesc lint: --format: ..."), and how to learn more.
void SayUsageError(const CLI::App& app, std::string what);

// Parses a command's arguments (argv[0] is the command's name). Returns nothing when the command
// should run; otherwise the status to exit with at once: 0 after --help (printed to stdout,
// whose failure the tool's end reports), kUsageStatus after wrong usage (said on stderr by
// SayUsageError). CLI11 reports both through exceptions; they end here.
std::optional<int> ParseArguments(CLI::App& app, int argc, char** argv);

// Why `text` is none of `words` ("'xml' is not one of json, text"), or "".
std::string ChoiceTrouble(const std::string& text, const std::vector<std::string>& words);

// An option that takes one of a few words, each standing for a value, spelt out: no number
// stands for a word's place. Its help shows the words in the order of `choices` ("text|json").
template <typename Value>
CLI::Option* AddChoice(CLI::App& app, const std::string& name, Value& value,
                       const std::string& help,
                       const std::vector<std::pair<std::string, Value>>& choices) {
    std::string shown;
    std::vector<std::string> words;
    for (const auto& choice : choices) {
        shown += (shown.empty() ? "" : "|") + choice.first;
        words.push_back(choice.first);
    }
    const auto store = [&value, choices](const std::string& text) {
        for (const auto& choice : choices) {
            if (choice.first == text) value = choice.second;
        }
    };
    const auto check = [words](std::string& text) { return ChoiceTrouble(text, words); };
    return app.add_option_function<std::string>(name, store, help)
            ->check(CLI::Validator(check, ""))
            ->option_text(shown);
}

// Why a --tolerance text is refused, or "" for a finite number of at least 0.
std::string ToleranceTrouble(const std::string& text);

// --tolerance ABS: `what` ("numbers", "samples") that differ by at most ABS count as equal.
CLI::Option* AddToleranceOption(CLI::App& app, double& tolerance, const std::string& what);

// --ignore-order: the vibrators of two readings compared as a set, so that one moved to another
// place in its file is no change.
CLI::Option* AddIgnoreOrderOption(CLI::App& app, bool& ignoreOrder);

// --config FILE and --no-config, which exclude each other: where lint, fmt and lsp take their
// settings from.
void AddConfigOptions(CLI::App& app, ConfigChoice& choice);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_ARGUMENTS_H
