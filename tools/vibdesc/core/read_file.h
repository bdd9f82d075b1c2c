// Reading a description file, one way for every command: its records with the library's own
// ParseSingleVibratorDesc (read_file.cpp), or its bytes as the library reads them, for lint's own
// parse (read_bytes.cpp); and one wording for what cannot be read.
//
// The status alone says nothing of a file whose reading stopped at an element without "TYPE":
// only the loader's error line does, which the log sink keeps for us.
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

// Says on stderr why the file gave no records ("vibdesc <command>: <name>: <why>") or that its
// reading stopped; nothing for a file read to its end.
void SayReadTrouble(const char* command, const std::string& name, const FileRead& read);

// The file's bytes, read once and as the library reads them: straight from the file, with no
// decompression ("-": standard input). Returns false, with the system's reason in `ioError`,
// when the file cannot be read.
bool ReadFileBytes(const std::string& path, std::string& text, std::string& ioError);

// "vibdesc <command>: <name>: <what>" on stderr: what is wrong with the file.
void SayFileTrouble(const char* command, const std::string& name, const std::string& why);

// The path that the library, or open(), is given: for "-", standard input's own, which is there
// on every Linux, Android included.
const char* OpenedPath(const std::string& path);

// What messages call the file: "<stdin>" for "-".
std::string DisplayName(const std::string& path);

// Wrong usage when "-" is named more than once: standard input gives its bytes only once. Says
// so on stderr for `command`.
bool StdinNamedTwice(const std::vector<std::string>& paths, const char* command);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_READ_FILE_H
