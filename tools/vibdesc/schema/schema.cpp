// vibdesc schema: the XML Schema of description files, for editors and validators.
#include "commands.h"
#include "core/arguments.h"
#include "core/standard_output.h"
#include "schema/schema_text.h"

namespace vibdesc {

int RunSchema(int argc, char** argv) {
    CLI::App app(
            "Prints the XML Schema (XSD 1.0) of description files: every attribute, section and "
            "slot that the library knows, with its meaning, type and default. Installed as "
            "share/kel_vibrator_desc/kel_vibrator_desc.xsd; the RELAX NG schema beside it, "
            "kel_vibrator_desc.rng, also takes the root and vibrator elements of any name, as "
            "the library does.",
            "vibdesc schema");
    bool relaxNg = false;
    app.add_flag("--relaxng", relaxNg,
                 "print the RELAX NG schema instead, which leaves the names of the root and the "
                 "vibrator elements free");
    app.footer(
            "Exit status:\n  0  the schema was printed\n"
            "  2  wrong usage, or the schema could not be written");
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;
    // A failed write is said, and ends in its status, where every command's output ends.
    Print(relaxNg ? kRelaxNgText : kSchemaText);
    return 0;
}

}  // namespace vibdesc
