#include <cstdio>
#include <cstring>

#include "commands.h"

namespace {

constexpr char kUsage[] =
        "usage: vibdesc <command> [options] FILE...\n"
        "\n"
        "commands:\n"
        "  dump   print the records the library reads from each file (JSON or text)\n"
        "  lint   report what the library would read differently from what was meant\n"
        "  plot   draw the waveform tables of a file as SVG\n"
        "  schema print the XML Schema of description files, for editors\n"
        "\n"
        "'vibdesc <command> --help' describes a command's options.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2) {
        const char* command = argv[1];
        if (std::strcmp(command, "dump") == 0) return vibdesc::RunDump(argc - 1, argv + 1);
        if (std::strcmp(command, "lint") == 0) return vibdesc::RunLint(argc - 1, argv + 1);
        if (std::strcmp(command, "plot") == 0) return vibdesc::RunPlot(argc - 1, argv + 1);
        if (std::strcmp(command, "schema") == 0) return vibdesc::RunSchema(argc - 1, argv + 1);
        if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "vibdesc: unknown command '%s'\n", command);
    }
    std::fputs(kUsage, stderr);
    return 2;
}
