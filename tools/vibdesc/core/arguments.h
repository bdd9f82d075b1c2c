// Command-line parsing shared by the subcommands, on CLI11. Each subcommand describes its options
// on a CLI::App and lets ParseArguments settle the outcome the same way for all of them.
#ifndef VIBDESC_CORE_ARGUMENTS_H
#define VIBDESC_CORE_ARGUMENTS_H

#include <CLI/CLI.hpp>

#include <optional>

namespace vibdesc {

// The exit status for wrong usage, whatever CLI11's own code for the fault is.
inline constexpr int kUsageStatus = 2;

// Parses a subcommand's arguments (argv[0] is the subcommand's name). Returns nothing when the
// command should run; otherwise the status to exit with at once: 0 after --help (printed to
// stdout), kUsageStatus after wrong usage (the message and a hint printed to stderr). CLI11
// reports both through exceptions; they end here.
inline std::optional<int> ParseArguments(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? 0 : kUsageStatus;
    }
    return std::nullopt;
}

}  // namespace vibdesc

#endif  // VIBDESC_CORE_ARGUMENTS_H
