// What every command says of an input that cannot be read as a description file at all, before
// any parse: one wording and one exit status for each command.
#ifndef VIBDESC_INPUT_FILE_H
#define VIBDESC_INPUT_FILE_H

#include <string>

namespace vibdesc {

// The exit status of every command for such an input (1 already means "differ" for diff).
inline constexpr int kUnreadableStatus = 2;

// Why `path` cannot be read as a description file: "no such file", "is a directory", "cannot be
// read: permission denied", "is empty", "is a binary file, not XML"; "" when it can be tried.
// Standard input ("-") is looked at without taking a byte from it: only a folder is refused.
std::string WhyUnreadable(const std::string& path);

}  // namespace vibdesc

#endif  // VIBDESC_INPUT_FILE_H
