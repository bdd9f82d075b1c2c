#include "description_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kel {
namespace {

// strerror_r is the GNU one where C++ is compiled with _GNU_SOURCE (glibc), the POSIX one
// elsewhere (bionic); either way the text is thread-safe.
[[maybe_unused]] const char* ErrorText(int /*posixResult*/, const char* buffer) {
    return buffer;
}
[[maybe_unused]] const char* ErrorText(const char* gnuResult, const char* /*buffer*/) {
    return gnuResult;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

bool SameFileState(const struct stat& opened, const struct stat& now) {
    return now.st_size == opened.st_size && SameTime(now.st_mtim, opened.st_mtim) &&
           SameTime(now.st_ctim, opened.st_ctim);
}

DescriptionFile::~DescriptionFile() {
    // Not retried on EINTR: Linux has closed the descriptor whatever close returns.
    if (fd_ >= 0) (void)close(fd_);
}

bool DescriptionFile::Fail(Failure failure, int error) {
    failure_ = failure;
    error_ = error;
    return false;
}

bool DescriptionFile::Stat(struct stat& status) {
    if (fstat(fd_, &status) == 0) return true;
    return Fail(Failure::kSystem, errno);
}

bool DescriptionFile::Open(const char* path) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer, forever if none comes.
    do {
        fd_ = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return Fail(Failure::kSystem, errno);
    if (!Stat(opened_)) return false;
    if (S_ISDIR(opened_.st_mode)) return Fail(Failure::kNotRegular);
    regular_ = S_ISREG(opened_.st_mode);
    if (regular_ && static_cast<uint64_t>(opened_.st_size) > kMaxDescriptionFileBytes) {
        return Fail(Failure::kTooLarge);
    }
    // Reads block as they always did: a FIFO without a writer reads as empty at once, one with a
    // writer gives what the writer writes.
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        return Fail(Failure::kSystem, errno);
    }
    return true;
}

int DescriptionFile::Read(void* file, char* buffer, int size) {
    auto* self = static_cast<DescriptionFile*>(file);
    if (self->failure_ != Failure::kNone || size < 0) return -1;
    // One byte past the bound is enough to know that the file is too large.
    const uint64_t room = kMaxDescriptionFileBytes + 1 - self->read_;
    const size_t wanted = room < static_cast<uint64_t>(size) ? static_cast<size_t>(room)
                                                             : static_cast<size_t>(size);
    ssize_t got;
    do {
        got = read(self->fd_, buffer, wanted);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return self->Fail(Failure::kSystem, errno), -1;
    self->read_ += static_cast<uint64_t>(got);
    if (self->read_ > kMaxDescriptionFileBytes) return self->Fail(Failure::kTooLarge), -1;
    return static_cast<int>(got);
}

bool DescriptionFile::Changed() {
    if (!regular_ || failure_ != Failure::kNone) return false;
    struct stat now {};
    if (!Stat(now)) return false;
    if (SameFileState(opened_, now)) return false;
    Fail(Failure::kChanged);
    return true;
}

bool DescriptionFile::Rewind() {
    failure_ = Failure::kNone;
    error_ = 0;
    read_ = 0;
    if (lseek(fd_, 0, SEEK_SET) != 0) return Fail(Failure::kSystem, errno);
    if (!Stat(opened_)) return false;
    if (static_cast<uint64_t>(opened_.st_size) > kMaxDescriptionFileBytes) {
        return Fail(Failure::kTooLarge);
    }
    return true;
}

const char* DescriptionFile::Cause(char* buffer, size_t size) const {
    switch (failure_) {
        case Failure::kSystem:
            buffer[0] = '\0';
            return ErrorText(strerror_r(error_, buffer, size), buffer);
        case Failure::kNotRegular:
            return "not a regular file";
        case Failure::kTooLarge:
            return "larger than 268435456 bytes";
        case Failure::kChanged:
            return "changed while it was read";
        case Failure::kNone:
            break;
    }
    return "";
}

static_assert(kMaxDescriptionFileBytes == 268435456, "the bound as the log line states it");

}  // namespace kel
