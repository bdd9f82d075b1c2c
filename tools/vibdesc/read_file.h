// One description file read with the library's own ParseSingleVibratorDesc, and why it did not
// read to its end. The status alone says nothing of a file whose reading stopped at an element
// without "TYPE": only the loader's error line does, which the log sink keeps for us.
#ifndef VIBDESC_READ_FILE_H
#define VIBDESC_READ_FILE_H

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input_file.h"
#include "kel_vibrator_desc.h"

namespace vibdesc {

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

#endif  // VIBDESC_READ_FILE_H
