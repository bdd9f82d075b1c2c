#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace vibdesc {
namespace {

std::string Lowered(const char* text) {
    std::string out = text;
    if (!out.empty()) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
    return out;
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

}  // namespace

std::string WhyUnreadable(const std::string& path) {
    struct stat info {};
    if (path == "-") {
        return ::fstat(STDIN_FILENO, &info) == 0 && S_ISDIR(info.st_mode) ? "is a directory" : "";
    }
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? "no such file"
                               : "cannot be read: " + Lowered(std::strerror(errno));
    }
    if (S_ISDIR(info.st_mode)) return "is a directory";
    // Only a regular file is looked into: a pipe or a terminal gives its bytes once.
    if (!S_ISREG(info.st_mode)) return "";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "cannot be read: " + Lowered(std::strerror(errno));
    unsigned char head[4096];
    ssize_t size = 0;
    do {
        size = ::read(fd, head, sizeof head);
    } while (size < 0 && errno == EINTR);
    const int readError = errno;
    ::close(fd);
    if (size < 0) return "cannot be read: " + Lowered(std::strerror(readError));
    if (size == 0) return "is empty";
    if (LooksBinary(head, static_cast<size_t>(size))) return "is a binary file, not XML";
    return "";
}

}  // namespace vibdesc
