// vibdesc schema: the XML Schema of description files, for editors and validators.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "core/arguments.h"
#include "schema/schema_text.h"

namespace vibdesc {

int RunSchema(int argc, char** argv) {
    CLI::App app(
            "Prints the XML Schema (XSD 1.0) of description files: every attribute, section and "
            "slot that the library knows, with its meaning, type and default. Installed as "
            "share/kel_vibrator_desc/kel_vibrator_desc.xsd.",
            "vibdesc schema");
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;
    const std::size_t size = std::strlen(kSchemaText);
    if (std::fwrite(kSchemaText, 1, size, stdout) != size || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "vibdesc schema: cannot write the schema\n");
        return 1;
    }
    return 0;
}

}  // namespace vibdesc
