// Command-line parsing shared by the commands, on CLI11. Each command describes its options on a
// CLI::App and lets ParseArguments settle the outcome the same way for all of them.
#ifndef VIBDESC_CORE_ARGUMENTS_H
#define VIBDESC_CORE_ARGUMENTS_H

#include <CLI/CLI.hpp>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vibdesc {

// The exit status for wrong usage, whatever CLI11's own code for the fault is.
inline constexpr int kUsageStatus = 2;

// Parses a command's arguments (argv[0] is the command's name). Returns nothing when the command
// should run; otherwise the status to exit with at once: 0 after --help (printed to stdout),
// kUsageStatus after wrong usage (the message and a hint printed to stderr). CLI11 reports both
// through exceptions; they end here.
std::optional<int> ParseArguments(CLI::App& app, int argc, char** argv);

// An option that takes one of a few words, each standing for a value; its help shows the words
// in the order of `choices` ("text|json").
template <typename Value>
CLI::Option* AddChoice(CLI::App& app, const std::string& name, Value& value,
                       const std::string& help,
                       const std::vector<std::pair<std::string, Value>>& choices) {
    std::string words;
    for (const auto& choice : choices) words += (words.empty() ? "" : "|") + choice.first;
    return app.add_option(name, value, help)
            ->transform(CLI::CheckedTransformer(
                    std::map<std::string, Value>(choices.begin(), choices.end())))
            ->option_text(words);
}

// Why a --tolerance text is refused, or "" for a finite number of at least 0.
std::string ToleranceTrouble(const std::string& text);

// --tolerance ABS: `what` ("numbers", "samples") that differ by at most ABS count as equal.
CLI::Option* AddToleranceOption(CLI::App& app, double& tolerance, const std::string& what);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_ARGUMENTS_H
