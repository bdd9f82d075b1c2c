// One description file read with the library's own ParseSingleVibratorDesc, and why it did not
// read to its end. The status alone says nothing of a file whose reading stopped at an element
// without "TYPE": only the loader's error line does, which the log sink keeps for us.
#ifndef VIBDESC_CORE_READ_FILE_H
#define VIBDESC_CORE_READ_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "kel_vibrator_desc.h"

namespace vibdesc {

struct FileRead {
    int32_t status = 0;
    const char* failure = nullptr;  // why the file gave no records at all, or null
    bool stopped = false;           // stopped at a vibrator element without "TYPE"
};

inline constexpr char kStoppedMessage[] =
        "reading stopped at a vibrator element without \"TYPE\"; the elements after it were not "
        "read";

// Appends the file's records to `descs`, as a caller of the library would receive them. "-" is
// standard input, which the library reads once, as any file.
FileRead ReadDescriptionFile(const std::string& path, std::vector<KelVibratorDesc>& descs);

// ReadDescriptionFile for a command that goes on with the records of a stopped file: says on stderr
// why the file gave no records ("vibdesc <command>: <path>: <why>") or that its reading stopped.
FileRead ReadDescriptionFileSaying(const std::string& path, std::vector<KelVibratorDesc>& descs,
                                   const char* command);

// What messages call the file: "<stdin>" for "-".
std::string DisplayName(const std::string& path);

// Wrong usage when "-" is named more than once: standard input gives its bytes only once. Says
// so on stderr for `command`.
bool StdinNamedTwice(const std::vector<std::string>& paths, const char* command);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_READ_FILE_H
