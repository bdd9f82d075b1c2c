// Reading a description file, one way for every command: its records with the library's own
// ParseSingleVibratorDesc (read_file.cpp), or its bytes as the library reads them, for lint's own
// parse (read_bytes.cpp); and one wording for what cannot be read.
//
// The status alone says nothing of a file whose reading stopped at an element without "TYPE":
// only the loader's error line does, which the log sink keeps for us.
#ifndef VIBDESC_CORE_READ_FILE_H
#define VIBDESC_CORE_READ_FILE_H

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kel_vibrator_desc.h"

namespace vibdesc {

// The exit status of every command for a file that cannot be read (1 already means "differ" for
// diff).
inline constexpr int kUnreadableStatus = 2;

// The path that the library, or open(), is given for standard input.
inline constexpr char kStdinPath[] = "/proc/self/fd/0";

struct FileRead {
    int32_t status = 0;
    std::string failure;      // why the file gave no records at all, or empty
    bool unreadable = false;  // the failure is WhyUnreadable's: exit with kUnreadableStatus
    bool stopped = false;     // stopped at a vibrator element without "TYPE"
};

inline constexpr char kStoppedMessage[] =
        "reading stopped at a vibrator element without \"TYPE\"; the elements after it were not "
        "read";

// Appends the file's records to `descs`, as a caller of the library would receive them. "-" is
// standard input, which the library reads once, as any file. A file that WhyUnreadable refuses
// is not handed to the library.
FileRead ReadDescriptionFile(const std::string& path, std::vector<KelVibratorDesc>& descs);

// Says on stderr why the file gave no records ("vibdesc <command>: <name>: <why>") or that its
// reading stopped; nothing for a file read to its end.
void SayReadTrouble(const char* command, const std::string& name, const FileRead& read);

// Why `path` cannot be read as a description file at all, in the words of every command: "no
// such file", "is a directory", "cannot be read: permission denied", "is empty", "is a binary
// file, not XML"; "" when it can be tried. Standard input ("-") is looked at without taking a
// byte from it: only a folder is refused.
std::string WhyUnreadable(const std::string& path);

// WhyUnreadable of a regular file that holds `bytes`: "is empty", "is a binary file, not XML",
// or "".
std::string WhyBytesUnreadable(const std::string& bytes);

// A file by its device and inode, which every name of it shares (links, "./", symbolic links).
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId& other) const {
        return device == other.device && inode == other.inode;
    }
};

// The identity of `path` ("-": standard input), or none when it cannot be looked at.
std::optional<FileId> IdentityOf(const std::string& path);

// The file's bytes, read once and as the library reads them: straight from the file, with no
// decompression ("-": standard input). Returns false, with the system's reason in `ioError`,
// when the file cannot be read (WhyUnreadable, asked first, words the usual reasons).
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
