// A fuzz input in a file of its own, which the code under test opens by path; no trace stays on
// disk.
#ifndef KEL_FUZZ_MEMORY_FILE_H
#define KEL_FUZZ_MEMORY_FILE_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace kel_fuzz {

class MemoryFile {
  public:
    MemoryFile(const uint8_t* data, size_t size) : fd_(memfd_create("fuzz-input", MFD_CLOEXEC)) {
        size_t done = 0;
        while (fd_ >= 0 && done < size) {
            const ssize_t n = write(fd_, data + done, size - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        written_ = fd_ >= 0 && done == size;
        std::snprintf(path_, sizeof path_, "/proc/self/fd/%d", fd_);
    }
    ~MemoryFile() {
        if (fd_ >= 0) close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool written() const { return written_; }
    const char* path() const { return path_; }

  private:
    int fd_;
    bool written_ = false;
    char path_[64];
};

}  // namespace kel_fuzz

#endif  // KEL_FUZZ_MEMORY_FILE_H
