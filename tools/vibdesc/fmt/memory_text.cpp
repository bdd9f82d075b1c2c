/*
 * Puts a text into an anonymous memory file and names it by its /proc/self/fd path, so that code
 * which opens files by name can read it while the MemoryText lives.
 */
#include "fmt/memory_text.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vibdesc {

MemoryText::MemoryText() : fd_(memfd_create("vibdesc-text", MFD_CLOEXEC)) {
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryText::~MemoryText() {
    if (fd_ >= 0) ::close(fd_);
}

bool MemoryText::Write(const std::string& text) {
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n =
                ::pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
        // A signal before any byte was written repeats the call at the same offset; a short write
        // only moves done on by n.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ParseDescriptionText(const std::string& text, const std::string& name, ParsedFile& file,
                          std::string& ioError) {
    MemoryText memory;
    if (!memory.Write(text)) {
        ioError = std::strerror(errno != 0 ? errno : ENOMEM);
        return false;
    }
    const bool parsed = ParseDescriptionFile(memory.path(), file, ioError);
    file.name = name;
    return parsed;
}

}  // namespace vibdesc
