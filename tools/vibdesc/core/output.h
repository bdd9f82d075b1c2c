// Where a command's output goes: a file beside the input, a named file, or stdout.
#ifndef VIBDESC_CORE_OUTPUT_H
#define VIBDESC_CORE_OUTPUT_H

#include <string>

namespace vibdesc {

// FILE with its extension replaced by `suffix` (".svg", ".compare.svg"), beside it; never FILE
// itself.
std::string OutputBeside(const std::string& file, const std::string& suffix);

// Writes the whole text to `output` ("-": stdout), or says on stderr why it could not
// ("vibdesc <command>: cannot write <output>: <why>").
bool WriteOutput(const char* command, const std::string& output, const std::string& text);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_OUTPUT_H
