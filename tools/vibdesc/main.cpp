// vibdesc: the table of commands, and the dispatch to them. Each command lives in its own folder
// (dump/, lint/, plot/, diff/, fmt/, lsp/, schema/, view/) over core/, which they share.
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "core/near_names.h"
#include "core/standard_output.h"
#include "core/text.h"
#include "core/xml_errors.h"

namespace {

// libxml2 prints its complaints about a file, with the file's own bytes, on stderr by default.
// Each command says in its own words what it could not read; lint makes diagnostics of them.
void Quiet(void* /*context*/, const char* /*format*/, ...) {}

int RunVersion(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        vibdesc::Print(
                "Prints the version of vibdesc, which is that of the library it comes with: the\n"
                "two are built and released together.\n"
                "Usage: vibdesc version\n"
                "\n"
                "Exit status:\n"
                "  0  the version was printed\n"
                "  2  it could not be written\n");
        return 0;
    }
    vibdesc::Print("vibdesc " KEL_VIBDESC_VERSION "\n");
    return 0;
}

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);  // argv[0] is the command's name
    const char* summary;                // its line in the usage
};

constexpr Command kCommands[] = {
        {"dump", vibdesc::RunDump,
         "print the records the library reads from each file (JSON or text)"},
        {"lint", vibdesc::RunLint,
         "report what the library would read differently from what was meant"},
        {"plot", vibdesc::RunPlot, "draw the waveform tables of a file as SVG"},
        {"diff", vibdesc::RunDiff, "show what the library reads differently from two files"},
        {"view", vibdesc::RunView,
         "write a page in which every wave zooms down to its samples (or --serve it)"},
        {"fmt", vibdesc::RunFmt,
         "lay files out in one layout that reads to exactly the same records"},
        {"lsp", vibdesc::RunLsp,
         "serve lint, hover, completion and fmt to editors (Language Server Protocol)"},
        {"schema", vibdesc::RunSchema, "print the XML Schema of description files, for editors"},
        {"version", RunVersion, "print vibdesc's version (also --version)"},
};

std::string Usage() {
    std::string text =
            "Usage: vibdesc <command> [options] FILE...\n"
            "Reads, checks and draws vibrator description files with the library's own reading.\n"
            "\n"
            "Commands:\n";
    for (const Command& command : kCommands) {
        text += "  " + std::string(command.name) + std::string(9 - std::strlen(command.name), ' ') +
                command.summary + "\n";
    }
    return text +
           "\n"
           "'vibdesc <command> --help' describes a command's options, its exit statuses and,\n"
           "for lint, its checks.\n"
           "\n"
           "Exit status:\n"
           "  0  success (diff: the two files read the same)\n"
           "  1  a file is not a well-formed description or was not read to its end, lint found\n"
           "     an error, diff found a difference, or fmt --check found a file not in its\n"
           "     layout\n"
           "  2  wrong usage, a file that cannot be read (no such file, a directory, no\n"
           "     permission, empty, binary): the same words from every command; or an output\n"
           "     that could not be written (a full disk, standard output closed)\n"
           "\n"
           "Environment:\n"
           "  NO_COLOR  set and not empty: lint prints no colour (unless --color=always)\n";
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that goes away (`| head`) then shows as a failed write, which ends the command
    // quietly, and not as a signal that kills it. vibdesc starts no other program that would
    // inherit the disposition.
    std::signal(SIGPIPE, SIG_IGN);
    xmlSetGenericErrorFunc(nullptr, Quiet);
    xmlSetStructuredErrorFunc(nullptr, vibdesc::DropXmlError);
    if (argc >= 2) {
        const char* name = std::strcmp(argv[1], "--version") == 0 ? "version" : argv[1];
        for (const Command& command : kCommands) {
            if (std::strcmp(name, command.name) == 0) {
                // "vibdesc --version" speaks as the tool, "vibdesc version" as the command.
                const std::string who =
                        name == argv[1] ? std::string("vibdesc ") + command.name : "vibdesc";
                return vibdesc::FinishOutput(who.c_str(), command.run(argc - 1, argv + 1));
            }
        }
        if (std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0) {
            vibdesc::Print(Usage());
            return vibdesc::FinishOutput("vibdesc", 0);
        }
        // A mistyped command gets the one it was evidently meant as, not the whole usage, which
        // would bury it.
        std::vector<const char*> names;
        std::string listed;
        for (const Command& command : kCommands) {
            names.push_back(command.name);
            listed += (listed.empty() ? "" : ", ") + std::string(command.name);
        }
        bool caseOnly = false;
        const std::vector<const char*> meant = vibdesc::MeantNames(name, names, caseOnly);
        const std::string hint = meant.empty()
                                         ? " (the commands: " + listed + ")"
                                         : "; did you mean " + vibdesc::Alternatives(meant) + "?";
        std::fprintf(stderr,
                     "vibdesc: unknown command '%s'%s\nRun 'vibdesc --help' for more "
                     "information.\n",
                     vibdesc::OneLine(name).c_str(), hint.c_str());
        return 2;
    }
    std::fputs(Usage().c_str(), stderr);
    return 2;
}
