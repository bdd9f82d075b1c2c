#include <cstdio>
#include <cstring>

#include "commands.h"

namespace {

constexpr char kUsage[] =
        "Usage: vibdesc <command> [options] FILE...\n"
        "Reads, checks and draws vibrator description files with the library's own reading.\n"
        "\n"
        "Commands:\n"
        "  dump     print the records the library reads from each file (JSON or text)\n"
        "  lint     report what the library would read differently from what was meant\n"
        "  plot     draw the waveform tables of a file as SVG\n"
        "  diff     show what the library reads differently from two files\n"
        "  fmt      lay files out in one layout that reads to exactly the same records\n"
        "  lsp      serve lint, hover, completion and fmt to editors (Language Server Protocol)\n"
        "  schema   print the XML Schema of description files, for editors\n"
        "  version  print vibdesc's version (also --version)\n"
        "\n"
        "'vibdesc <command> --help' describes a command's options, its exit statuses and,\n"
        "for lint, its checks.\n"
        "\n"
        "Exit status:\n"
        "  0  success (diff: the two files read the same)\n"
        "  1  a file could not be read or was not read to its end, lint found an error,\n"
        "     diff found a difference, or fmt --check found a file not in its layout\n"
        "  2  wrong usage (lint and diff: also a file that cannot be read)\n"
        "\n"
        "Environment:\n"
        "  NO_COLOR  set and not empty: lint prints no colour (unless --color=always)\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2) {
        const char* command = argv[1];
        if (std::strcmp(command, "dump") == 0) return vibdesc::RunDump(argc - 1, argv + 1);
        if (std::strcmp(command, "lint") == 0) return vibdesc::RunLint(argc - 1, argv + 1);
        if (std::strcmp(command, "plot") == 0) return vibdesc::RunPlot(argc - 1, argv + 1);
        if (std::strcmp(command, "schema") == 0) return vibdesc::RunSchema(argc - 1, argv + 1);
        if (std::strcmp(command, "diff") == 0) return vibdesc::RunDiff(argc - 1, argv + 1);
        if (std::strcmp(command, "fmt") == 0) return vibdesc::RunFmt(argc - 1, argv + 1);
        if (std::strcmp(command, "lsp") == 0) return vibdesc::RunLsp(argc - 1, argv + 1);
        if (std::strcmp(command, "version") == 0 || std::strcmp(command, "--version") == 0) {
            if (argc >= 3 && std::strcmp(argv[2], "--help") == 0) {
                std::fputs(
                        "Prints the version of vibdesc and of the library it comes with.\n"
                        "Usage: vibdesc version\n",
                        stdout);
                return 0;
            }
            std::printf("vibdesc %s\n", KEL_VIBDESC_VERSION);
            return 0;
        }
        if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "vibdesc: unknown command '%s'\n", command);
    }
    std::fputs(kUsage, stderr);
    return 2;
}
