// vibdesc schema: the XML Schema of description files, for editors and validators.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "core/arguments.h"
#include "schema/schema_text.h"

namespace vibdesc {

// Picks one of two built-in texts and writes it to stdout whole; the return value is the command's
// exit status.
int RunSchema(int argc, char** argv) {
    CLI::App app(
            "Prints the XML Schema (XSD 1.0) of description files: every attribute, section and "
            "slot that the library knows, with its meaning, type and default. Installed as "
            "share/kel_vibrator_desc/kel_vibrator_desc.xsd; the RELAX NG schema beside it, "
            "kel_vibrator_desc.rng, also takes the root and vibrator elements of any name, as "
            "the library does.",
            "vibdesc schema");
    bool relaxNg = false;
    // The flag is bound by reference, so relaxNg gets its value during ParseArguments and may be
    // read only after it.
    app.add_flag("--relaxng", relaxNg,
                 "print the RELAX NG schema instead, which leaves the names of the root and the "
                 "vibrator elements free");
    app.footer(
            "Exit status:\n  0  the schema was printed\n  1  it could not be written\n"
            "  2  wrong usage");
    // A status here means that the run ends now, before anything of the schema is printed.
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;
    const char* text = relaxNg ? kRelaxNgText : kSchemaText;
    const std::size_t size = std::strlen(text);
    // The flush belongs to the test: fwrite may only fill the buffer, and a full disk would
    // otherwise still end in status 0.
    if (std::fwrite(text, 1, size, stdout) != size || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "vibdesc schema: cannot write the schema\n");
        return 1;
    }
    return 0;
}

}  // namespace vibdesc
