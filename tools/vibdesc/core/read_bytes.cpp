// A file's bytes, its name in messages, and the wording of what cannot be read: what every
// command shares about a file, without the library's reading (read_file.cpp), so that lint and
// its tests need no log sink.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/read_file.h"

namespace vibdesc {

const char* OpenedPath(const std::string& path) {
    return path == "-" ? "/proc/self/fd/0" : path.c_str();
}

std::string DisplayName(const std::string& path) {
    return path == "-" ? "<stdin>" : path;
}

bool StdinNamedTwice(const std::vector<std::string>& paths, const char* command) {
    std::size_t count = 0;
    for (const std::string& path : paths) count += path == "-" ? 1 : 0;
    if (count < 2) return false;
    std::fprintf(stderr, "vibdesc %s: '-' (standard input) can be read only once\n", command);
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
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ioError = std::strerror(errno);
        return false;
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
