// A file's bytes, its identity, its name in messages, and the wording of what cannot be read: what
// every command shares about a file, without the library's reading (read_file.cpp), so that lint
// and its tests need no log sink.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/read_file.h"

namespace vibdesc {
namespace {

// "cannot be read: permission denied": the system's reason in a message's words.
std::string CannotRead(int error) {
    std::string why = std::strerror(error);
    if (!why.empty()) why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
    return "cannot be read: " + why;
}

// Made again when a signal interrupts it: a FIFO's open waits for a writer, and a signal whose
// handler was set without SA_RESTART ends the wait with EINTR.
int OpenToRead(const char* path) {
    int fd = -1;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A NUL byte where XML in an 8-bit encoding has none. UTF-16 and UTF-32, with a byte order mark
// or starting "<" as libxml2 detects them, hold NULs and are text.
bool LooksBinary(const unsigned char* head, size_t size) {
    if (std::memchr(head, '\0', size) == nullptr) return false;
    if (size >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF)))
        return false;
    if (size >= 2 && ((head[0] == '<' && head[1] == 0) || (head[0] == 0 && head[1] == '<')))
        return false;
    if (size >= 4 && head[0] == 0 && head[1] == 0 && (head[2] == '<' || head[3] == '<'))
        return false;
    return true;
}

// A file's first bytes, read: why they are no description file, or "".
std::string WhyHeadUnreadable(const unsigned char* head, size_t size) {
    if (size == 0) return "is empty";
    if (LooksBinary(head, size)) return "is a binary file, not XML";
    return "";
}

// A socket on standard input (an editor's or a service's) cannot be opened by its /proc path, as
// the library and lint open standard input: its bytes are moved once into a memory file, which
// takes its place as descriptor 0. Standard input of any other kind is left as it is.
void MakeStandardInputOpenable() {
    static bool looked = false;
    if (looked) return;
    looked = true;
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) != 0 || !S_ISSOCK(info.st_mode)) return;
    const int memory = ::memfd_create("stdin", MFD_CLOEXEC);
    if (memory < 0) return;  // the open then says why the socket cannot be read
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(memory, buffer + written, static_cast<size_t>(n - written));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                ::close(memory);
                return;
            }
            written += w;
        }
    }
    (void)::dup2(memory, STDIN_FILENO);
    ::close(memory);
}

}  // namespace

const char* OpenedPath(const std::string& path) {
    if (path != "-") return path.c_str();
    MakeStandardInputOpenable();
    return kStdinPath;
}

std::string WhyUnreadable(const std::string& path) {
    struct stat info {};
    if (path == "-") {
        return ::fstat(STDIN_FILENO, &info) == 0 && S_ISDIR(info.st_mode) ? "is a directory" : "";
    }
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? "no such file" : CannotRead(errno);
    if (S_ISDIR(info.st_mode)) return "is a directory";
    // Only a regular file is looked into: a pipe or a terminal gives its bytes once.
    if (!S_ISREG(info.st_mode)) return "";
    const int fd = OpenToRead(path.c_str());
    if (fd < 0) return CannotRead(errno);
    unsigned char head[4096];
    ssize_t size = 0;
    do {
        size = ::read(fd, head, sizeof head);
    } while (size < 0 && errno == EINTR);
    const int readError = errno;
    ::close(fd);
    if (size < 0) return CannotRead(readError);
    return WhyHeadUnreadable(head, static_cast<size_t>(size));
}

std::string WhyBytesUnreadable(const std::string& bytes) {
    // A file is judged by its first read, of this many bytes at most.
    constexpr size_t kHead = 4096;
    return WhyHeadUnreadable(reinterpret_cast<const unsigned char*>(bytes.data()),
                             std::min(bytes.size(), kHead));
}

std::optional<FileId> IdentityOf(const std::string& path) {
    struct stat info {};
    const int result = path == "-" ? ::fstat(STDIN_FILENO, &info) : ::stat(path.c_str(), &info);
    if (result != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

std::string DisplayName(const std::string& path) {
    return path == "-" ? "<stdin>" : path;
}

bool StdinNamedTwice(const std::vector<std::string>& paths, const char* command) {
    std::size_t count = 0;
    for (const std::string& path : paths) count += path == "-" ? 1 : 0;
    if (count < 2) return false;
    std::fprintf(stderr,
                 "vibdesc %s: '-' (standard input) can be read only once\nRun 'vibdesc %s "
                 "--help' for more information.\n",
                 command, command);
    return true;
}

void SayFileTrouble(const char* command, const std::string& name, const std::string& why) {
    std::fprintf(stderr, "vibdesc %s: %s: %s\n", command, name.c_str(), why.c_str());
}

// A pipe or /dev/stdin gives its bytes only once, so they are read whole and then parsed from
// memory.
bool ReadFileBytes(const std::string& path, std::string& text, std::string& ioError) {
    const char* name = OpenedPath(path);
    struct stat status {};
    if (::stat(name, &status) != 0 || ::access(name, R_OK) != 0) {
        ioError = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        ioError = std::strerror(EISDIR);
        return false;
    }
    const int fd = OpenToRead(name);
    if (fd < 0) {
        ioError = std::strerror(errno);
        return false;
    }
    // A file's room taken at once: grown piece by piece, its bytes would be copied again and
    // again, and twice its size touched.
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_size > 0) {
        text.reserve(text.size() + static_cast<std::size_t>(opened.st_size) + 1);
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) ioError = std::strerror(errno);
            ::close(fd);
            return n == 0;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace vibdesc
