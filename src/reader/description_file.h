// A description file as the parser reads it: one descriptor, opened without waiting for a writer,
// read with its failures kept for the log, and checked for a change under the read.
#ifndef KEL_READER_DESCRIPTION_FILE_H
#define KEL_READER_DESCRIPTION_FILE_H

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

namespace kel {

// Far above any description file (the largest of the benchmarks has 43 MB): a larger regular file
// is refused from its size alone, and no other file is read past it.
inline constexpr uint64_t kMaxDescriptionFileBytes = uint64_t{256} << 20;

// Whether `now` shows the file as `opened` did: the same size, modification time and change time.
// The size counts on its own: where the file system's clock is coarse (a tick of milliseconds on
// many device kernels), a rewrite within one tick leaves both times as they were.
bool SameFileState(const struct stat& opened, const struct stat& now);

class DescriptionFile {
  public:
    enum class Failure { kNone, kSystem, kNotRegular, kTooLarge, kChanged };

    DescriptionFile() = default;
    ~DescriptionFile();
    DescriptionFile(const DescriptionFile&) = delete;
    DescriptionFile& operator=(const DescriptionFile&) = delete;

    // Opens `path` for reading. A FIFO without a writer opens at once and reads as empty; one
    // with a writer, and any other file, is then read as a blocking descriptor reads it. False,
    // with failure() set, when the file cannot be read at all: open or fstat failed, it is a
    // directory, or a regular file larger than kMaxDescriptionFileBytes.
    bool Open(const char* path);

    // libxml2's read callback (`file` is this object): the next bytes, retried on EINTR; -1 on a
    // failure of read, or once more than kMaxDescriptionFileBytes have been read.
    static int Read(void* file, char* buffer, int size);

    // Whether a regular file is no longer the one opened (its size, modification or change
    // time differ); sets failure() to kChanged when it is.
    bool Changed();

    // Back to the first byte, for a second reading after a change; false when that fails.
    bool Rewind();

    bool regular() const { return regular_; }
    Failure failure() const { return failure_; }
    // The errno of a kSystem failure.
    int error() const { return error_; }

    // The failure in words for the log: the errno's text, or what is wrong with the file.
    const char* Cause(char* buffer, size_t size) const;

  private:
    bool Fail(Failure failure, int error = 0);
    bool Stat(struct stat& status);

    int fd_ = -1;
    bool regular_ = false;
    struct stat opened_ {};
    uint64_t read_ = 0;
    Failure failure_ = Failure::kNone;
    int error_ = 0;
};

}  // namespace kel

#endif  // KEL_READER_DESCRIPTION_FILE_H
